// The text object: five maps of named values for the host.
//
// Archive: the int map, the string map, then (unless an enclosing document archive is of version
// 23 or below) the object, data and array maps. Each map is an int32 count and its entries, each
// the name then the value: an int32; a string; an object by registered name, written whole at
// every place (not shared); an int32 array; an int32 count and that many objects.
#pragma once

#include <text/textobject.h>

#include <korv/archive.h>

namespace Text
{
class TEXT_API CTextObject : public virtual ITextObject
{
public:
    int GetInt(const Korv::CUnicodeString& name) override { return m_ints.Get(name); }
    void SetInt(const Korv::CUnicodeString& name, int value) override;
    const Korv::CArray<int>& GetData(const Korv::CUnicodeString& name) override { return m_data.Get(name); }
    void SetData(const Korv::CUnicodeString& name, const Korv::CArray<int>& values) override;
    Korv::CUnicodeString GetString(const Korv::CUnicodeString& name) override { return m_strings.Get(name); }
    void SetString(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value) override;
    Korv::IObject* GetObject(const Korv::CUnicodeString& name) override { return m_objects.Get(name).Get(); }
    void SetObject(const Korv::CUnicodeString& name, Korv::CPtr<Korv::IObject> object) override;
    const Korv::CArray<Korv::CPtr<Korv::IObject>>& GetArray(const Korv::CUnicodeString& name) override
    {
        return m_arrays.Get(name);
    }
    void SetArray(const Korv::CUnicodeString& name,
                  const Korv::CArray<Korv::CPtr<Korv::IObject>>& objects) override;

    // Loading fills fresh maps and replaces the object's only when every one was read.
    void Serialize(Korv::CArchive& ar) override;

private:
    template <class V> using CMap = Korv::CHashMap<Korv::CUnicodeString, V>;

    CMap<int> m_ints;
    CMap<Korv::CArray<int>> m_data;
    CMap<Korv::CUnicodeString> m_strings;
    CMap<Korv::CPtr<Korv::IObject>> m_objects;
    CMap<Korv::CArray<Korv::CPtr<Korv::IObject>>> m_arrays;
};
} // namespace Text
