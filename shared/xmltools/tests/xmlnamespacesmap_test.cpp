/*
 * Checks the map that ties prefixes to namespace URIs and has one optional default namespace. It
 * forms qualified names from a URI and a local name, and resolves them back, with different rules
 * for elements and attributes. Some operations exist twice, once returning new strings and once
 * working in place or into a kept string; the later tests hold both forms to the same answers.
 * Broken tables are refused on construction, so the lookups need not deal with them.
 */
#include <xmltools/xmlnamespacesmap.h>

#include <gtest/gtest.h>

using Korv::CUnicodeString;

namespace
{
const CXMLNamespace g_pairs[] = {{u"w", u"v"}};
const CXMLNamespacesMap g_map(u"u", g_pairs, 1);
} // namespace

TEST(XmlNamespacesMap, FormsQualifiedNames)
{
    struct Case
    {
        const char16_t* local;
        const char16_t* uri;
        const char16_t* element;
        const char16_t* attribute;
    } cases[] = {
        {u"p", u"v", u"w:p", u"w:p"},
        {u"p", u"u", u"p", u""}, // an unprefixed attribute has no namespace
        {u"p", u"", u"", u"p"},
        {u"p", u"other", u"", u""},
        {u"lang", XmlNamespaceUri, u"xml:lang", u"xml:lang"},
    };
    // An empty expected name means that none can be formed. An element in u is plain p, but an
    // attribute in u gets nothing, because plain p would put it in no namespace.
    for (const Case& c : cases)
    {
        EXPECT_EQ(g_map.GetElementName(c.local, c.uri), CUnicodeString(c.element))
            << CUnicodeString(c.uri).ToUtf8();
        EXPECT_EQ(g_map.GetAttributeName(c.local, c.uri), CUnicodeString(c.attribute))
            << CUnicodeString(c.uri).ToUtf8();
    }
    EXPECT_EQ(g_map.GetElementNamespaceUri(u"p"), CUnicodeString(u"u"));
    EXPECT_EQ(g_map.GetElementNamespaceUri(u"w:p"), CUnicodeString(u"v"));
    EXPECT_EQ(g_map.GetAttributeNamespaceUri(u"val"), CUnicodeString());
    // An undeclared prefix throws, whereas an unknown URI above just gives an empty name.
    EXPECT_THROW(g_map.GetElementNamespaceUri(u"x:p"), Korv::CInternalError);
    EXPECT_TRUE(g_map.IsKnownNamespace(u"u"));
    EXPECT_FALSE(g_map.IsKnownNamespace(u"other"));
    EXPECT_EQ(GetXmlPrefix(u"a:b"), CUnicodeString(u"a"));
    EXPECT_EQ(GetXmlLocalName(u"a:b"), CUnicodeString(u"b"));
    EXPECT_EQ(GetXmlPrefix(u"b"), CUnicodeString());
    EXPECT_EQ(GetXmlLocalName(u"b"), CUnicodeString(u"b"));
}

TEST(XmlNamespacesMap, DefaultMapKnowsOnlyUnqualifiedNames)
{
    const CXMLNamespacesMap& map = DefaultNamespacesMap();
    // Even the default map holds the two built-in namespaces, xml and xmlns.
    EXPECT_EQ(map.GetNamespaces().GetSize(), 2);
    EXPECT_EQ(map.GetElementName(u"root", u""), CUnicodeString(u"root"));
    EXPECT_EQ(map.GetElementName(u"root", u"v"), CUnicodeString());
}

TEST(XmlNamespacesMap, RefusesBrokenTables)
{
    struct Case
    {
        CXMLNamespace pair;
    } cases[] = {
        {{u"def", u"urn:a"}}, {{u"", u"urn:a"}},    {{u"a", u""}},  {{u"a\"", u"urn:a"}},
        {{u"a", u"urn:\""}},  {{u"xml", u"urn:a"}}, {{u"a", u"u"}}, {{u"a", XmlnsNamespaceUri}},
    };
    // Each row breaks one rule: the reserved prefixes def and xml, an empty prefix or URI, a
    // quotation mark in either, the default namespace listed again under a prefix, and the URI
    // reserved for declarations.
    for (const Case& c : cases)
        EXPECT_THROW(CXMLNamespacesMap(u"u", &c.pair, 1), Korv::CInternalError) << c.pair.prefix.ToUtf8();
    const CXMLNamespace twice[] = {{u"a", u"urn:a"}, {u"a", u"urn:b"}};
    // One prefix with two URIs would leave a:p without a clear meaning.
    EXPECT_THROW(CXMLNamespacesMap(u"", twice, 2), Korv::CInternalError);
    // Pointer and count must agree: a table with count 0 is refused, and so is null with count 1.
    EXPECT_THROW(CXMLNamespacesMap(u"", g_pairs, 0), Korv::CInternalError);
    EXPECT_THROW(CXMLNamespacesMap(u"", nullptr, 1), Korv::CInternalError);
}

TEST(XmlNamespacesMap, SplitsQualifiedNamesAsTheCopyingCallsDo)
{
    // Each name split in place must answer what GetXmlLocalName and the namespace calls answer.
    const char16_t* names[] = {u"w:p", u"p", u":p", u"w:", u"xml:lang", u"w:a:b", u""};
    // The odd names matter most: a colon at either end, two colons, and the empty name must be cut
    // at the same place by both forms.
    for (const char16_t* name : names)
    {
        // Views own no text; the names and the map must outlive them.
        std::u16string_view uri, local;
        g_map.SplitAttributeName(name, uri, local);
        EXPECT_EQ(CUnicodeString(uri), g_map.GetAttributeNamespaceUri(name)) << CUnicodeString(name).ToUtf8();
        EXPECT_EQ(CUnicodeString(local), GetXmlLocalName(name)) << CUnicodeString(name).ToUtf8();
        g_map.SplitElementName(name, uri, local);
        EXPECT_EQ(CUnicodeString(uri), g_map.GetElementNamespaceUri(name)) << CUnicodeString(name).ToUtf8();
        EXPECT_EQ(CUnicodeString(local), GetXmlLocalName(name)) << CUnicodeString(name).ToUtf8();
    }
    std::u16string_view uri, local;
    EXPECT_THROW(g_map.SplitAttributeName(u"x:p", uri, local), Korv::CInternalError);
    EXPECT_THROW(g_map.SplitElementName(u"x:p", uri, local), Korv::CInternalError);
}

TEST(XmlNamespacesMap, FormsAttributeNamesIntoAKeptString)
{
    const char16_t* const uris[] = {u"v", u"u", u"", u"other", XmlNamespaceUri};
    // Starts with old text to show that a call that forms no name clears the string instead of
    // leaving it.
    CUnicodeString name(u"left over from an earlier name");
    for (const char16_t* uri : uris)
    {
        const CUnicodeString expected = g_map.GetAttributeName(u"p", uri);
        // The result says whether a name was formed: true for v, the empty URI and the xml
        // namespace, false for u and other.
        EXPECT_EQ(g_map.FormAttributeName(u"p", uri, name), !expected.IsEmpty())
            << CUnicodeString(uri).ToUtf8();
        EXPECT_EQ(name, expected) << CUnicodeString(uri).ToUtf8();
    }
    // Without a local name there is nothing to form, even in no namespace.
    EXPECT_FALSE(g_map.FormAttributeName(u"", u"", name));
}
