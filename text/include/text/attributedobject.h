// The named attribute bag of text objects: a name, stored as passed, to an object value.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API IAttributedObject : public virtual Korv::IObject
{
public:
    // The value stored under the name, or null. No reference is added.
    virtual Korv::IObject* GetAttribute(const Korv::CUnicodeString& name) const = 0;
    // Stores, replaces or (with null) removes the value under the name.
    virtual void SetAttribute(const Korv::CUnicodeString& name, Korv::IObject* value) = 0;
};
} // namespace Text
