// Document properties under a fixed vocabulary of keys ("title", "creator", ...), as text values.
#pragma once

#include <quillex/api.h>

#include <korv/containers.h>
#include <korv/object.h>

namespace Quillex
{
class QUILLEX_API IMetadataInfo : public virtual Korv::IObject
{
public:
    virtual void SetValue(const Korv::CUnicodeString& key, const Korv::CUnicodeString& value) = 0;
    // False, with the value untouched, when the key is absent.
    virtual bool GetValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value) const = 0;
    // Empties the array first; no order is promised.
    virtual void GetKeys(Korv::CArray<Korv::CUnicodeString>& keys) const = 0;
    // The text of the key's display message; false for a key outside the vocabulary.
    virtual bool GetKeyDisplayName(const Korv::CUnicodeString& key, Korv::CUnicodeString& name) const = 0;
    virtual bool RemoveValue(const Korv::CUnicodeString& key) = 0;
    virtual void RemoveAll() = 0;
};
} // namespace Quillex
