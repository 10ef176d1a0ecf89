/*
 * Checks element handles: selecting by path, moving between siblings and parents, inserting,
 * removing, and working with attributes and text. Paths and names use the prefixes of the
 * document's map, so a file that writes q:r is searched as w:r. Find calls answer absence with an
 * empty element or false, while Get calls throw. Several tests compare the serialized element,
 * since that also shows where text and comments ended up.
 */
#include "xmltestsupport.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <gtest/gtest.h>

using namespace XmlTest;

namespace
{
const CXMLNamespace g_pairs[] = {{u"w", u"v"}};
const CXMLNamespacesMap g_map(u"u", g_pairs, 1);

// Lists each element as name(id) in array order, so one string shows what was selected and in
// which order.
std::string Names(const Korv::CArray<CXMLElement>& elements)
{
    std::string s;
    for (const CXMLElement& e : elements)
        s += S(e.GetName()) + "(" + S(e.GetValueOrDefault(u"id", u"")) + ") ";
    return s;
}
} // namespace

TEST(XmlElement, SelectsByQualifiedNamesWhateverTheFilesPrefixes)
{
    CXMLMemoryDocument doc(&g_map);
    CXMLElement root = doc.LoadXml(U("<doc xmlns='u' xmlns:q='v'><p id='1'><q:r id='2'><p id='3'/></q:r></p>"
                                     "<p id='4'/><x xmlns='urn:other'><p id='5'/></x></doc>"));
    EXPECT_EQ(root.MakeXPath(u"p/w:r"), CUnicodeString(u"def:p/w:r"));
    // The only attribute of that element is its id, hence index 0.
    EXPECT_EQ(root.FindChild(u"p/w:r").GetValue(0), CUnicodeString(u"2"));
    Korv::CArray<CXMLElement> found;
    // Only direct children in namespace u count: p 3 lies deeper, and p 5 is inside x, whose
    // default namespace is urn:other.
    root.FindChildren(u"p", found);
    root.FindChildren(u"p", found); // appended, not replaced
    EXPECT_EQ(Names(found), "p(1) p(4) p(1) p(4) ");
    found.RemoveAll();
    root.FindChild(u"p").FindDescendants(u"p", found);
    EXPECT_EQ(Names(found), "p(3) "); // never the element itself
    EXPECT_TRUE(root.FindChild(u"w:none").IsEmpty());
    EXPECT_THROW(root.GetChild(u"w:none"), Korv::CCheckException);
    EXPECT_EQ(root.GetChildRequiredAttribute(u"p/w:r", u"id"), CUnicodeString(u"2"));
    CUnicodeString value;
    // The file's id has no prefix and so no namespace; w:id asks for one in v.
    EXPECT_FALSE(root.FindChildAttribute(u"p/w:r", u"w:id", value));
    int number = 0;
    EXPECT_TRUE(root.FindChildIntAttribute(u"p", u"id", number));
    // Two children match the path, and the first in document order supplies the value.
    EXPECT_EQ(number, 1);
    EXPECT_EQ(root.GetLastChildElement().GetName(), CUnicodeString()); // unknown namespace
    EXPECT_EQ(root.GetLastChildElement().GetLocalName(), CUnicodeString(u"x"));

    // Without a default namespace the path is used as it is.
    CXMLMemoryDocument plain(&DefaultNamespacesMap());
    CXMLElement r = plain.LoadXml(u"<r><a><b/></a></r>");
    EXPECT_EQ(r.MakeXPath(u"a/b"), CUnicodeString(u"a/b"));
    EXPECT_FALSE(r.FindChild(u"a/b").IsEmpty());
}

TEST(XmlElement, NavigationAndInsertionKeepOtherNodesInPlace)
{
    CXMLMemoryDocument doc(&g_map);
    CXMLElement root = doc.LoadXml(u"<doc xmlns='u'>lead<a/><!--c--><b/>tail</doc>");
    EXPECT_TRUE(root.GetParent().IsEmpty());
    CXMLElement a = root.GetFirstChildElement();
    // The comment between a and b is skipped, as only elements count here.
    EXPECT_EQ(a.GetNextSiblingElement().GetName(), CUnicodeString(u"b"));
    EXPECT_EQ(a.GetNextSiblingElement().GetPreviousSiblingElement(), a);
    EXPECT_EQ(a.GetParent(), root);
    // Goes before the first child element, not the first node, so the text "lead" stays in front.
    root.CreateFirstChild(u"first");
    // Lands just before the next sibling element, b, which leaves the comment next to a.
    a.CreateAfter(u"w:afterA");
    // Goes behind all nodes, the text "tail" included.
    root.AddChild(u"last");
    EXPECT_EQ(S(root.GetXml()),
              "<doc xmlns=\"u\">lead<first/><a/><!--c--><w:afterA xmlns:w=\"v\"/><b/>tail<last/></doc>");
    // A sibling of the root would give the document two roots; the root cannot be removed either.
    EXPECT_THROW(root.InsertAfter(root.CreateElement(u"x")), Korv::CInternalError);
    EXPECT_THROW(root.Remove(), Korv::CInternalError);
    EXPECT_THROW(root.CreateElement(u"q:x"), Korv::CInternalError);
    EXPECT_THROW(CXMLElement().GetName(), Korv::CInternalError);

    root.RemoveChild(u"b");
    root.RemoveChildren(u"w:afterA");
    a.Remove();
    EXPECT_EQ(S(root.GetXml()), "<doc xmlns=\"u\">lead<first/><!--c-->tail<last/></doc>");
    EXPECT_EQ(a.GetLocalName(), CUnicodeString(u"a")); // a removed element stays usable
    // Takes the text and the comment too, not just the elements.
    root.RemoveAllChildren();
    EXPECT_EQ(S(root.GetXml()), "<doc xmlns=\"u\"/>");
}

TEST(XmlElement, AttributesAndTextAcrossNamespaces)
{
    CXMLMemoryDocument doc(&g_map);
    CXMLElement root = doc.LoadXml(u"<doc xmlns='u' xmlns:q='v' q:val='1' plain='2'/>");
    // Two declarations, q:val and plain.
    EXPECT_EQ(root.GetCount(), 4); // declarations count among the attributes
    EXPECT_EQ(root.GetName(0), CUnicodeString(u"xmlns:xmlns"));
    EXPECT_EQ(root.GetRequiredValue(u"w:val"), CUnicodeString(u"1"));
    // The vertical tab is not allowed in XML 1.0. The next call replaces this value, so w:new
    // counts once: 4 + w:new + xml:space = 6.
    root.SetAttribute(u"w:new", u"a\u000Bb");
    root.SetAttribute(u"w:new", u"second");
    root.SetAttribute(u"xml:space", u"preserve");
    EXPECT_EQ(root.GetCount(), 6);
    EXPECT_EQ(root.GetRequiredValue(u"w:new"), CUnicodeString(u"second"));
    root.SetText(u"x\u000By\U0001F600");
    EXPECT_EQ(root.GetText(), CUnicodeString(u"xy\U0001F600"));
    root.RemoveAttribute(u"plain");
    // Removing an absent attribute does nothing, so the copy below has 6 - 1 = 5.
    root.RemoveAttribute(u"plain");
    CXMLAttributes copy = root.GetAttributes();
    EXPECT_EQ(copy.GetCount(), 5);
    EXPECT_EQ(copy.GetValueOrDefault(u"xml:space", u""), CUnicodeString(u"preserve"));

    // Parsing the output again shows that the prefixes added by SetAttribute were declared in it.
    CXMLMemoryDocument reread(&g_map);
    CXMLElement r = reread.LoadXml(root.GetXml());
    EXPECT_EQ(r.GetRequiredValue(u"w:new"), CUnicodeString(u"second"));
    EXPECT_EQ(r.GetText(), CUnicodeString(u"xy\U0001F600"));
}

TEST(XmlElement, ElementsOfAnotherDocumentAreCopiedIn)
{
    CXMLMemoryDocument a(&g_map), b(&g_map);
    CXMLElement target = a.LoadXml(u"<doc xmlns='u'/>");
    CXMLElement source = b.LoadXml(u"<other xmlns:z='v'><z:k>t</z:k></other>").GetFirstChildElement();
    // The returned handle is the copy inside the target, named through the target's map; the
    // source keeps its own element.
    CXMLElement inserted = target.AppendChild(source);
    EXPECT_EQ(inserted.GetName(), CUnicodeString(u"w:k"));
    EXPECT_FALSE(b.GetRoot().GetFirstChildElement().IsEmpty());
    EXPECT_EQ(target.FindChild(u"w:k").GetText(), CUnicodeString(u"t"));
}
