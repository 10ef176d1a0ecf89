// A format module's fixed table of XML namespaces and the qualified names formed through it.
//
// Names that the system reads or writes carry the map's prefixes, never those of a file. A name
// whose namespace the map does not hold has no qualified name: it is empty.
#pragma once

#include <korv/containers.h>
#include <korv/string.h>
#include <xmlplatform/events.h>

#include <string_view>

// The namespace names fixed by the Namespaces in XML recommendation.
inline constexpr const char16_t* XmlNamespaceUri = XmlPlatform::xmlNamespaceUri;
inline constexpr const char16_t* XmlnsNamespaceUri = XmlPlatform::xmlnsNamespaceUri;

struct CXMLNamespace
{
    Korv::CUnicodeString prefix;
    Korv::CUnicodeString uri;
};

class CXMLNamespacesMap
{
public:
    // count 0 needs a null array; otherwise count > 0 and a non-null array.
    CXMLNamespacesMap(const Korv::CUnicodeString& defaultNamespaceUri, const CXMLNamespace* pairs, int count);
    CXMLNamespacesMap(const CXMLNamespacesMap&) = delete;
    CXMLNamespacesMap& operator=(const CXMLNamespacesMap&) = delete;

    const Korv::CUnicodeString& GetDefaultNamespaceUri() const { return m_defaultNamespaceUri; }
    // "xml" and "xmlns" first, then the given pairs in their order.
    const Korv::CArray<CXMLNamespace>& GetNamespaces() const { return m_namespaces; }

    bool IsKnownNamespace(const Korv::CUnicodeString& uri) const;
    // The place of the namespace name in GetNamespaces(), or -1.
    int FindNamespaceIndex(const Korv::CUnicodeString& uri) const;
    Korv::CUnicodeString GetElementName(const Korv::CUnicodeString& localName,
                                        const Korv::CUnicodeString& uri) const;
    Korv::CUnicodeString GetAttributeName(const Korv::CUnicodeString& localName,
                                          const Korv::CUnicodeString& uri) const;
    // An unknown prefix is an internal error.
    const Korv::CUnicodeString& GetNamespaceUri(const Korv::CUnicodeString& prefix) const;
    Korv::CUnicodeString GetElementNamespaceUri(const Korv::CUnicodeString& qualifiedName) const;
    Korv::CUnicodeString GetAttributeNamespaceUri(const Korv::CUnicodeString& qualifiedName) const;
    // The namespace name and the local name of an attribute's qualified name, as views into the
    // map and the name given, for look-ups that copy neither. An unknown prefix is an internal
    // error.
    void SplitAttributeName(std::u16string_view qualifiedName, std::u16string_view& uri,
                            std::u16string_view& localName) const;
    // The same for an element: one without a prefix is in the default namespace.
    void SplitElementName(std::u16string_view qualifiedName, std::u16string_view& uri,
                          std::u16string_view& localName) const;
    // GetAttributeName into a string the caller keeps, so that its room is reused; false (and
    // the string empty) where that answers empty.
    bool FormAttributeName(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                           Korv::CUnicodeString& name) const;

private:
    void AddNamespace(const CXMLNamespace& pair);
    // The registered pair of a namespace name, or null.
    const CXMLNamespace* FindByUri(const Korv::CUnicodeString& uri) const;
    void SplitName(std::u16string_view qualifiedName, std::u16string_view noPrefixUri,
                   std::u16string_view& uri, std::u16string_view& localName) const;

    Korv::CUnicodeString m_defaultNamespaceUri;
    Korv::CArray<CXMLNamespace> m_namespaces;
};

// The library's own map: no default namespace, only "xml" and "xmlns". Elements without a
// namespace are known under their local names.
const CXMLNamespacesMap& DefaultNamespacesMap();

// The part before the first ':', or empty.
Korv::CUnicodeString GetXmlPrefix(const Korv::CUnicodeString& qualifiedName);
// The part after the first ':', or the whole name.
Korv::CUnicodeString GetXmlLocalName(const Korv::CUnicodeString& qualifiedName);
