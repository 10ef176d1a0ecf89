/*
 * Exercises an attribute list that forms and resolves its qualified names through a namespaces
 * map: adding, finding, replacing and removing, copying between lists of different maps, and
 * reading values as numbers or booleans. Attributes go in by namespace URI and local name or by
 * qualified name, and both ways must lead to the same entry. The constant map below is shared,
 * while every test builds its own lists. Removals shift the later indexes down, so the numbers a
 * test expects depend on the calls before them.
 */
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

using Korv::CUnicodeString;

namespace
{
const CXMLNamespace g_pairs[] = {{u"w", u"v"}, {u"r", u"urn:r"}};
// The count must match the table. The default namespace u never applies to unprefixed attributes,
// which belong to no namespace.
const CXMLNamespacesMap g_map(u"u", g_pairs, 2);

// Checks the code as well as the type, since check exceptions with other codes exist.
bool IsXmlError(const Korv::CCheckException& e)
{
    return e.Is(ERR_XML_ERROR);
}
} // namespace

TEST(XmlAttributes, SetFindAndRemoveByQualifiedName)
{
    CXMLAttributes a(&g_map);
    a.AddAttribute(u"v", u"val", u"1");
    a.AddAttribute(u"", u"plain", u"2");
    a.AddAttribute(u"urn:r", u"id", u"3");
    a.AddAttribute(u"urn:unknown", u"x", u"4");
    EXPECT_EQ(a.GetName(0), CUnicodeString(u"w:val"));
    EXPECT_EQ(a.GetName(3), CUnicodeString()); // a namespace the map does not hold
    a.SetAttribute(u"plain", u"changed");      // keeps its place
    a.SetAttribute(u"w:new", u"5");            // appended in w's namespace
    EXPECT_EQ(a.GetValue(1), CUnicodeString(u"changed"));
    // Four attributes were added at 0 to 3 and setting plain added none, so w:new landed at 4.
    EXPECT_EQ(a.GetNamespaceUri(4), CUnicodeString(u"v"));
    // Removing the only attribute of a namespace drops its name from the list; the rest still answer.
    a.RemoveAttribute(u"r:id");
    a.RemoveAttribute(u"r:id"); // absent: nothing happens
    ASSERT_EQ(a.GetCount(), 4);
    // Index 2 was freed, so urn:unknown moved from 3 to 2 and w:new from 4 to 3.
    EXPECT_EQ(a.GetNamespaceUri(2), CUnicodeString(u"urn:unknown"));
    EXPECT_EQ(a.GetNamespaceUri(3), CUnicodeString(u"v"));
    EXPECT_EQ(a.GetValueOrDefault(u"w:val", u"d"), CUnicodeString(u"1"));
    EXPECT_EQ(a.GetValueOrDefault(u"val", u"d"), CUnicodeString(u"d")); // unprefixed means no namespace
    // Valid indexes now run from 0 to 3; an index equal to the count is refused.
    EXPECT_THROW(a.GetValue(4), Korv::CInternalError);
    // A prefix missing from the map is an internal error, not an attribute that was not found.
    EXPECT_THROW(a.FindIndex(u"q:x"), Korv::CInternalError);
    CXMLAttributes copy(a);
    EXPECT_EQ(copy.GetRequiredValue(u"w:new"), CUnicodeString(u"5"));
    EXPECT_THROW(CXMLAttributes(nullptr) = CXMLAttributes(nullptr), Korv::CInternalError);
}

TEST(XmlAttributes, CopyFromAnotherListKeepsOrderNamesAndNamespaces)
{
    CXMLAttributes source(&g_map);
    source.AddAttribute(u"v", u"a", u"1");
    source.AddAttribute(u"urn:r", u"b", u"2");
    source.AddAttribute(u"v", u"c", u"3");
    source.RemoveAttribute(u"w:a"); // v stays in use by c
    const CXMLNamespace otherPairs[] = {{u"q", u"v"}};
    const CXMLNamespacesMap otherMap(u"", otherPairs, 1);
    CXMLAttributes target(&otherMap);
    // CopyFrom must replace this entry, which is why the count afterwards is 2 and not 3.
    target.AddAttribute(u"urn:x", u"gone", u"0");
    target.CopyFrom(source);
    ASSERT_EQ(target.GetCount(), 2);
    EXPECT_EQ(target.GetNamespacesMap(), &otherMap); // names are formed through the target's map
    // The same attribute is w:c in the source, because g_map binds v to w and otherMap binds it to
    // q.
    EXPECT_EQ(target.GetName(1), CUnicodeString(u"q:c"));
    EXPECT_EQ(target.GetNamespaceUri(0), CUnicodeString(u"urn:r"));
    EXPECT_EQ(target.LocalNameAt(0), CUnicodeString(u"b"));
    EXPECT_EQ(target.ValueAt(1), CUnicodeString(u"3"));
    // Changing the copy leaves the source as it was.
    target.SetAttribute(u"q:c", u"changed");
    target.RemoveAttributeAt(0);
    EXPECT_EQ(source.GetValueOrDefault(u"w:c", u""), CUnicodeString(u"3"));
    EXPECT_EQ(source.GetCount(), 2);
    // A list of the same map, with a namespace the map lacks among those it holds.
    source.AddAttribute(u"urn:unknown", u"d", u"4");
    CXMLAttributes same(&g_map);
    same.CopyFrom(source);
    ASSERT_EQ(same.GetCount(), 3);
    EXPECT_EQ(same.GetName(0), CUnicodeString(u"r:b"));
    EXPECT_EQ(same.GetName(1), CUnicodeString(u"w:c"));
    EXPECT_EQ(same.GetNamespaceUri(2), CUnicodeString(u"urn:unknown"));
    EXPECT_EQ(same.KnownNamespaceAt(1), 2); // "xml" and "xmlns" come first
    // The map has no entry for this URI, so there is no index to give.
    EXPECT_EQ(same.KnownNamespaceAt(2), -1);
    // This takes away the only user of urn:r; the entries after it must still find their own
    // namespaces.
    same.RemoveAttribute(u"r:b");
    EXPECT_EQ(same.GetNamespaceUri(1), CUnicodeString(u"urn:unknown"));
    EXPECT_EQ(same.GetValueOrDefault(u"w:c", u""), CUnicodeString(u"3"));
}

TEST(XmlAttributes, TypedReadingOfValues)
{
    CXMLAttributes a(&g_map);
    a.SetAttribute(u"n", u"12");
    a.SetAttribute(u"px", u"12px");
    // Above 2,147,483,647, so it fits 64 bits but not an int.
    a.SetAttribute(u"big", u"9000000000");
    a.SetAttribute(u"b", u"True");
    a.SetAttribute(u"t", u"1");
    EXPECT_EQ(a.GetRequiredIntAttribute(u"n"), 12);
    EXPECT_EQ(a.GetRequiredInt64Attribute(u"big"), 9000000000LL);
    // The lambda hands back the exception it caught so that its code can be tested. If nothing is
    // thrown it returns one with another code, and the check fails.
    EXPECT_PRED1(IsXmlError,
                 [&]
                 {
                     try
                     {
                         a.GetRequiredIntAttribute(u"px");
                     }
                     catch (const Korv::CCheckException& e)
                     {
                         return e;
                     }
                     return Korv::CCheckException(Korv::ERR_BAD_ARCHIVE);
                 }());
    EXPECT_THROW(a.GetRequiredIntAttribute(u"missing"), Korv::CCheckException);
    EXPECT_THROW(a.GetRequiredIntAttribute(u"big"), Korv::CCheckException); // overflows an int
    int value = 7;
    EXPECT_FALSE(a.FindIntAttribute(u"px", value));
    EXPECT_EQ(a.GetIntAttribute(u"px", -1), -1);
    // Boolean text is case-sensitive, so True does not parse and the default comes back.
    EXPECT_FALSE(a.GetBoolAttribute(u"b", false));
    EXPECT_TRUE(a.GetBoolAttribute(u"t", false));
    EXPECT_TRUE(a.GetBoolAttribute(u"missing", true));
}
