/*
 * Checks XML documents kept in files or in memory: opening, creating, changing, saving and
 * refusing them. A document is tied to a namespaces map, which gives the names used on its
 * elements whatever prefixes the file has. Changes made through element objects reach the file
 * only with Save, so the tests save and then open the file again to see the result.
 */
#include "xmltestsupport.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

using namespace XmlTest;

namespace
{
const CXMLNamespace g_pairs[] = {{u"w", u"v"}};
const CXMLNamespacesMap g_map(u"u", g_pairs, 1);

// False means that nothing was thrown or the code was another one. Exceptions of other types pass
// through and fail the calling test.
template <class F> bool RaisesXmlError(F&& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        return e.Is(ERR_XML_ERROR);
    }
    return false;
}
} // namespace

TEST(XmlDocument, MissingFileIsAnErrorUnlessAllowed)
{
    CTempFolder folder;
    CUnicodeString path = folder.Path("deep/er/part.xml");
    try
    {
        CXMLFileDocument doc(path, &g_map, false);
        ADD_FAILURE() << "no exception";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
        EXPECT_EQ(e.FileName(), path);
    }
    CXMLFileDocument doc(path, &g_map, true);
    // A missing file that is allowed gives a document without a root; CreateRoot has to come
    // before any content.
    EXPECT_TRUE(doc.GetRoot().IsEmpty());
    doc.CreateRoot(u"w:document").AddChild(u"body").SetText(u"caf\u00E9 \U0001F600");
    doc.Save();
    ExpectXmllintAccepts(folder.path / "deep/er/part.xml");
    CXMLFileDocument again(path, &g_map, false);
    EXPECT_EQ(again.GetRoot().GetName(), CUnicodeString(u"w:document"));
    EXPECT_EQ(again.GetRoot().GetChild(u"body").GetText(), CUnicodeString(u"caf\u00E9 \U0001F600"));
}

TEST(XmlDocument, LoadChangeSaveRoundTrip)
{
    CTempFolder folder;
    const std::string original =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<doc xmlns=\"u\" xmlns:q=\"v\">\n  <p q:id=\"1\">one</p>\n  <p q:id=\"2\">two</p>\n</doc>\n";
    folder.Write("part.xml", original);
    CUnicodeString path = folder.Path("part.xml");
    {
        // The inner block destroys the document before the file is read back.
        CXMLFileDocument doc(path, &g_map, false);
        doc.Save(); // unchanged: the same text, whitespace and all
    }
    EXPECT_EQ(ReadFile(folder.path / "part.xml"), original);
    {
        CXMLFileDocument doc(path, &g_map, false);
        Korv::CArray<CXMLElement> ps;
        doc.GetRoot().FindChildren(u"p", ps);
        ASSERT_EQ(ps.GetSize(), 2);
        // The array holds handles to the document's own elements, so changes made through them are
        // saved.
        ps[1].SetText(u"deux");
        // w:id and the file's q:id are one attribute, as both prefixes stand for v. The ampersand
        // has to be escaped when saved.
        ps[0].SetAttribute(u"w:id", u"x&y");
        doc.Save();
    }
    ExpectXmllintAccepts(folder.path / "part.xml");
    CXMLFileDocument doc(path, &g_map, false);
    EXPECT_EQ(doc.GetRoot().GetChildRequiredAttribute(u"p", u"w:id"), CUnicodeString(u"x&y"));
    EXPECT_EQ(doc.GetRoot().GetLastChildElement().GetText(), CUnicodeString(u"deux"));
}

TEST(XmlDocument, MalformedContentIsAnXmlError)
{
    CTempFolder folder;
    folder.Write("bad.xml", "<doc><p></doc>");
    // Passing true excuses only an absent file, not a broken one.
    EXPECT_TRUE(RaisesXmlError([&] { CXMLFileDocument doc(folder.Path("bad.xml"), &g_map, true); }));
    CXMLMemoryDocument memory(&g_map);
    // The last text is well-formed by the XML standard, yet a document declaring its own entity is
    // refused.
    const CUnicodeString texts[] = {u"", u"<!-- no element -->", u"<a>", u"<a/><b/>",
                                    u"<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>"};
    // One document takes all the failed loads and must still accept the good text afterwards.
    for (const CUnicodeString& text : texts)
        EXPECT_TRUE(RaisesXmlError([&] { memory.LoadXml(text); })) << S(text);
    // Text loaded from a string is UTF-16 whatever its declaration says.
    EXPECT_EQ(memory.LoadXml(u"<?xml version='1.0' encoding='windows-1252'?><a>\u20AC</a>").GetText(),
              CUnicodeString(u"\u20AC"));
}

TEST(XmlDocument, SelectionKnowsTheMapsDefaultNamespace)
{
    CXMLMemoryDocument withMap(&g_map);
    EXPECT_FALSE(withMap.LoadXml(u"<doc xmlns='u'><p/></doc>").FindChild(u"p").IsEmpty());
    auto dom = CreateXmlDomDocument(nullptr);
    EXPECT_TRUE(dom->GetSelectionNamespaces().empty());
    auto mapped = CreateXmlDomDocument(&g_map);
    // One entry for the default namespace and one for w. In XPath 1.0 an unprefixed name means no
    // namespace, so the default needs a prefix of its own, def.
    ASSERT_EQ(mapped->GetSelectionNamespaces().size(), 2u);
    EXPECT_EQ(mapped->GetSelectionNamespaces()[0].prefix, CUnicodeString(u"def"));
}
