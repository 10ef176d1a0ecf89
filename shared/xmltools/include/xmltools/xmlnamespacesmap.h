// A format module's fixed table of XML namespaces and the qualified names formed through it.
//
// Names that the system reads or writes carry the map's prefixes, never those of a file. A name
// whose namespace the map does not hold has no qualified name: it is empty.
#pragma once

#include <korv/containers.h>
#include <korv/string.h>
#include <xmlplatform/events.h>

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
    Korv::CUnicodeString GetElementName(const Korv::CUnicodeString& localName,
                                        const Korv::CUnicodeString& uri) const;
    Korv::CUnicodeString GetAttributeName(const Korv::CUnicodeString& localName,
                                          const Korv::CUnicodeString& uri) const;
    // An unknown prefix is an internal error.
    const Korv::CUnicodeString& GetNamespaceUri(const Korv::CUnicodeString& prefix) const;
    Korv::CUnicodeString GetElementNamespaceUri(const Korv::CUnicodeString& qualifiedName) const;
    Korv::CUnicodeString GetAttributeNamespaceUri(const Korv::CUnicodeString& qualifiedName) const;

private:
    void AddNamespace(const CXMLNamespace& pair);
    // The registered pair of a namespace name, or null.
    const CXMLNamespace* FindByUri(const Korv::CUnicodeString& uri) const;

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
