// A typed property bag for the host: five independent maps from names (exact, case-sensitive) to
// integers, integer arrays, strings, objects and object arrays. A getter needs its name present
// in its map (internal error otherwise).
#pragma once

#include <text/api.h>

#include <korv/containers.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
inline constexpr const char16_t* textObjectClassName = u"ZVK.Text.TextObject";

class TEXT_API ITextObject : public virtual Korv::IObject
{
public:
    virtual int GetInt(const Korv::CUnicodeString& name) = 0;
    virtual void SetInt(const Korv::CUnicodeString& name, int value) = 0;
    // Valid until the entry is replaced or the object destroyed.
    virtual const Korv::CArray<int>& GetData(const Korv::CUnicodeString& name) = 0;
    virtual void SetData(const Korv::CUnicodeString& name, const Korv::CArray<int>& values) = 0;
    virtual Korv::CUnicodeString GetString(const Korv::CUnicodeString& name) = 0;
    virtual void SetString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value) = 0;
    // No reference is added; may be null.
    virtual Korv::IObject* GetObject(const Korv::CUnicodeString& name) = 0;
    virtual void SetObject(const Korv::CUnicodeString& name, Korv::CPtr<Korv::IObject> object) = 0;
    virtual const Korv::CArray<Korv::CPtr<Korv::IObject>>& GetArray(const Korv::CUnicodeString& name) = 0;
    virtual void SetArray(const Korv::CUnicodeString& name,
                          const Korv::CArray<Korv::CPtr<Korv::IObject>>& objects) = 0;
};
} // namespace Text
