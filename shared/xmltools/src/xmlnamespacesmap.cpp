/*
 * Translates between qualified names such as "a:b" and pairs of namespace URI and local name,
 * using a list of prefix and URI pairs plus one default namespace. The constructor fills the list
 * through AddNamespace, whose assertions demand unique prefixes and URIs, so a lookup from either
 * side has at most one answer. An element name without a prefix belongs to the default namespace,
 * an attribute name without one to no namespace, hence the separate element and attribute methods.
 * A URI the map doesn't know yields an empty name, while an unknown prefix is an internal error.
 */
#include <xmltools/xmlnamespacesmap.h>

#include <korv/base.h>

CXMLNamespacesMap::CXMLNamespacesMap(const Korv::CUnicodeString& defaultNamespaceUri,
                                     const CXMLNamespace* pairs, int count)
    : m_defaultNamespaceUri(defaultNamespaceUri)
{
    KORV_ASSERT(count == 0 ? pairs == nullptr : count > 0 && pairs != nullptr);
    // The two reserved prefixes go in first, so they take indexes 0 and 1, and a caller's pair
    // that repeats one of them fails the checks in AddNamespace.
    AddNamespace({u"xml", XmlNamespaceUri});
    AddNamespace({u"xmlns", XmlnsNamespaceUri});
    for (int i = 0; i < count; ++i)
        AddNamespace(pairs[i]);
}

void CXMLNamespacesMap::AddNamespace(const CXMLNamespace& pair)
{
    KORV_ASSERT(!pair.prefix.IsEmpty() && !pair.uri.IsEmpty());
    KORV_ASSERT(pair.prefix.Find(u'"') < 0 && pair.uri.Find(u'"') < 0);
    KORV_ASSERT(!(pair.prefix == u"def"));
    for (const CXMLNamespace& ns : m_namespaces)
        KORV_ASSERT(!(ns.prefix == pair.prefix));
    // GetElementName tries the prefixes before the default namespace, so a URI that was both would
    // never get its bare element name.
    KORV_ASSERT(!FindByUri(pair.uri) && !(pair.uri == m_defaultNamespaceUri));
    m_namespaces.Add(pair);
}

// The result points into m_namespaces, so it is good only while that entry stays in place. The
// default namespace has no entry and gives null.
const CXMLNamespace* CXMLNamespacesMap::FindByUri(const Korv::CUnicodeString& uri) const
{
    for (const CXMLNamespace& ns : m_namespaces)
        if (ns.uri == uri)
            return &ns;
    return nullptr;
}

int CXMLNamespacesMap::FindNamespaceIndex(const Korv::CUnicodeString& uri) const
{
    for (int i = 0; i < m_namespaces.GetSize(); ++i)
        if (m_namespaces[i].uri == uri)
            return i;
    return -1;
}

bool CXMLNamespacesMap::IsKnownNamespace(const Korv::CUnicodeString& uri) const
{
    return FindByUri(uri) || uri == m_defaultNamespaceUri;
}

Korv::CUnicodeString CXMLNamespacesMap::GetElementName(const Korv::CUnicodeString& localName,
                                                       const Korv::CUnicodeString& uri) const
{
    if (const CXMLNamespace* ns = FindByUri(uri))
        return ns->prefix + u":" + localName;
    // Reached by an empty URI too: it matches when the map has no default namespace, and the
    // element keeps its bare name.
    if (uri == m_defaultNamespaceUri)
        return localName;
    return {};
}

// The default namespace is not consulted: an attribute in it gets an empty result, since its bare
// name would read back as being in no namespace.
Korv::CUnicodeString CXMLNamespacesMap::GetAttributeName(const Korv::CUnicodeString& localName,
                                                         const Korv::CUnicodeString& uri) const
{
    if (uri.IsEmpty())
        return localName;
    if (const CXMLNamespace* ns = FindByUri(uri))
        return ns->prefix + u":" + localName;
    return {};
}

const Korv::CUnicodeString& CXMLNamespacesMap::GetNamespaceUri(const Korv::CUnicodeString& prefix) const
{
    for (const CXMLNamespace& ns : m_namespaces)
        if (ns.prefix == prefix)
            return ns.uri;
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString
CXMLNamespacesMap::GetElementNamespaceUri(const Korv::CUnicodeString& qualifiedName) const
{
    Korv::CUnicodeString prefix = GetXmlPrefix(qualifiedName);
    return prefix.IsEmpty() ? m_defaultNamespaceUri : GetNamespaceUri(prefix);
}

Korv::CUnicodeString
CXMLNamespacesMap::GetAttributeNamespaceUri(const Korv::CUnicodeString& qualifiedName) const
{
    Korv::CUnicodeString prefix = GetXmlPrefix(qualifiedName);
    return prefix.IsEmpty() ? Korv::CUnicodeString() : GetNamespaceUri(prefix);
}

// Works on views without copying: localName points into qualifiedName, and uri into the map or
// noPrefixUri, so these must outlive the results. The first colon splits, so "a:b:c" gives prefix
// "a" and local name "b:c".
void CXMLNamespacesMap::SplitName(std::u16string_view qualifiedName, std::u16string_view noPrefixUri,
                                  std::u16string_view& uri, std::u16string_view& localName) const
{
    const size_t colon = qualifiedName.find(u':');
    const std::u16string_view prefix =
        colon == std::u16string_view::npos ? std::u16string_view() : qualifiedName.substr(0, colon);
    localName = colon == std::u16string_view::npos ? qualifiedName : qualifiedName.substr(colon + 1);
    uri = noPrefixUri;
    if (prefix.empty())
        return;
    for (const CXMLNamespace& ns : m_namespaces)
        if (ns.prefix.Std() == prefix)
        {
            uri = ns.uri.Std();
            return;
        }
    KORV_INTERNAL_ERROR();
}

void CXMLNamespacesMap::SplitAttributeName(std::u16string_view qualifiedName, std::u16string_view& uri,
                                           std::u16string_view& localName) const
{
    SplitName(qualifiedName, {}, uri, localName);
}

void CXMLNamespacesMap::SplitElementName(std::u16string_view qualifiedName, std::u16string_view& uri,
                                         std::u16string_view& localName) const
{
    SplitName(qualifiedName, m_defaultNamespaceUri.Std(), uri, localName);
}

// Follows the rule of GetAttributeName but writes into the caller's string, whose room can then be
// reused. On false, name is left empty.
bool CXMLNamespacesMap::FormAttributeName(const Korv::CUnicodeString& localName,
                                          const Korv::CUnicodeString& uri, Korv::CUnicodeString& name) const
{
    std::u16string& out = name.Std();
    if (uri.IsEmpty())
    {
        out = localName.Std();
        return !out.empty();
    }
    const CXMLNamespace* ns = FindByUri(uri);
    if (!ns)
    {
        out.clear();
        return false;
    }
    // The prefix overwrites name before localName is read, so the two must not be the same string.
    out = ns->prefix.Std();
    out += u':';
    out += localName.Std();
    return true;
}

// This map holds just xml and xmlns and has an empty default, so elements in no namespace get
// their bare names and those of other namespaces are unknown.
const CXMLNamespacesMap& DefaultNamespacesMap()
{
    // Made on first use, so that no start-up order can reach it before it exists.
    static const CXMLNamespacesMap map(Korv::CUnicodeString(), nullptr, 0);
    return map;
}

Korv::CUnicodeString GetXmlPrefix(const Korv::CUnicodeString& qualifiedName)
{
    int colon = qualifiedName.Find(u':');
    return colon < 0 ? Korv::CUnicodeString() : qualifiedName.Left(colon);
}

Korv::CUnicodeString GetXmlLocalName(const Korv::CUnicodeString& qualifiedName)
{
    int colon = qualifiedName.Find(u':');
    return colon < 0 ? qualifiedName : qualifiedName.Mid(colon + 1);
}
