// Read and write access to the attributes of one element, by index or by qualified name, shared
// by the parser's attribute lists and the DOM element handles.
#pragma once

#include <korv/containers.h>
#include <korv/string.h>
#include <xmltools/xmlnamespacesmap.h>

class CXMLAttributesBase
{
public:
    virtual ~CXMLAttributesBase() = default;

    virtual int GetCount() const = 0;
    // The qualified name through the object's map: empty for a namespace the map does not hold.
    virtual Korv::CUnicodeString GetName(int index) const = 0;
    virtual Korv::CUnicodeString GetNamespaceUri(int index) const = 0;
    virtual Korv::CUnicodeString GetLocalName(int index) const = 0;
    virtual Korv::CUnicodeString GetValue(int index) const = 0;
    virtual void RemoveAttribute(const Korv::CUnicodeString& qualifiedName) = 0;
    virtual void RemoveAttributeAt(int index) = 0;
    virtual bool FindAttribute(const Korv::CUnicodeString& qualifiedName,
                               Korv::CUnicodeString& value) const = 0;
    virtual void SetAttribute(const Korv::CUnicodeString& qualifiedName,
                              const Korv::CUnicodeString& value) = 0;

    // ERR_XML_ERROR when missing.
    Korv::CUnicodeString GetRequiredValue(const Korv::CUnicodeString& qualifiedName) const;
    Korv::CUnicodeString GetValueOrDefault(const Korv::CUnicodeString& qualifiedName,
                                           const Korv::CUnicodeString& defaultValue) const;
    // Decimal; ERR_XML_ERROR when missing or not a number.
    int GetRequiredIntAttribute(const Korv::CUnicodeString& qualifiedName) const;
    long long GetRequiredInt64Attribute(const Korv::CUnicodeString& qualifiedName) const;
    bool FindIntAttribute(const Korv::CUnicodeString& qualifiedName, int& value) const;
    int GetIntAttribute(const Korv::CUnicodeString& qualifiedName, int defaultValue) const;
    bool GetBoolAttribute(const Korv::CUnicodeString& qualifiedName, bool defaultValue) const;
    void SetAttribute(const Korv::CUnicodeString& qualifiedName, const char16_t* value);
};

// An attribute list held in memory over a namespaces map.
class CXMLAttributes : public CXMLAttributesBase
{
public:
    explicit CXMLAttributes(const CXMLNamespacesMap* map);
    CXMLAttributes(const CXMLAttributes& other);
    CXMLAttributes& operator=(const CXMLAttributes& other);

    // Appends without looking for an attribute of the same name.
    void AddAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                      const Korv::CUnicodeString& value);
    void AddAttribute(const Korv::CUnicodeString& uri, Korv::CUnicodeString&& localName,
                      Korv::CUnicodeString&& value);
    void CopyFrom(const CXMLAttributesBase& source);
    void RemoveAll();
    // Room for that many attributes, for a list filled from a start tag of a known count.
    void Reserve(int count);
    // The index of the first attribute of that name, or -1.
    int FindIndex(const Korv::CUnicodeString& qualifiedName) const;
    const CXMLNamespacesMap* GetNamespacesMap() const { return m_map; }
    // The parts of an attribute without a copy, for readers that walk every attribute.
    const Korv::CUnicodeString& NamespaceUriAt(int index) const;
    const Korv::CUnicodeString& LocalNameAt(int index) const;
    const Korv::CUnicodeString& ValueAt(int index) const;
    // The place in the map's namespaces of the attribute's namespace name, or -1.
    int KnownNamespaceAt(int index) const;

    int GetCount() const override { return m_localNames.GetSize(); }
    Korv::CUnicodeString GetName(int index) const override;
    Korv::CUnicodeString GetNamespaceUri(int index) const override;
    Korv::CUnicodeString GetLocalName(int index) const override;
    Korv::CUnicodeString GetValue(int index) const override;
    void RemoveAttribute(const Korv::CUnicodeString& qualifiedName) override;
    void RemoveAttributeAt(int index) override;
    bool FindAttribute(const Korv::CUnicodeString& qualifiedName, Korv::CUnicodeString& value) const override;
    void SetAttribute(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& value) override;
    using CXMLAttributesBase::SetAttribute;

private:
    void CheckIndex(int index) const;
    int IndexOf(std::u16string_view uri, std::u16string_view localName) const;
    int UriIndexOf(const Korv::CUnicodeString& uri);
    const Korv::CUnicodeString& UriOf(int uriIndex) const;

    const CXMLNamespacesMap* m_map;
    Korv::CArray<Korv::CUnicodeString> m_localNames;
    // A namespace name the map holds is the map's own string, not a copy: at or above 0 an index
    // into m_uris, below 0 -1 - an index into the map's namespaces.
    Korv::CArray<int> m_uriIndexes;
    Korv::CArray<Korv::CUnicodeString> m_values;
    Korv::CArray<Korv::CUnicodeString> m_uris; // the distinct namespace names in use that the map lacks
};
