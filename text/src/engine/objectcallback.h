// What a pattern asks of the place its object values are laid onto: whether to take a value of
// a name at all, and which object to take in its place.
#pragma once

#include <text/api.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class TEXT_API IObjectCallback : public virtual Korv::IObject
{
public:
    // Default: every value is taken.
    virtual bool AcceptsAttribute(const Korv::CUnicodeString& name, Korv::IObject* value);
    // Default: the object itself; null drops the value.
    virtual Korv::IObject* TranslateObject(Korv::IObject* value, int begin, int end);
};
} // namespace Text
