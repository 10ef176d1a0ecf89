/*
 * Exercises the document tree through CDomDocument, CDomElement and CDomBuilder, above all the
 * rule that a name keeps its namespace however its element is moved, copied, removed or built.
 * Many tests change a tree, save it, load the saved text into a second document and look names up
 * there, so a namespace that is right in memory but wrong in the output still fails. Load and Xml
 * are the shared helpers for getting text in and one element out. The tests share no documents, so
 * they can run in any order.
 */
#include <xmlplatform/dom.h>
#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <testsupport/nestedxml.h>

#include <gtest/gtest.h>

#include <string>

using namespace XmlPlatform;
using Korv::CPtr;
using Korv::CUnicodeString;

namespace
{
// Passes false for the last argument of CDomDocument::Load, so an encoding named in the XML
// declaration is honoured. A CSyntaxError passes through to the calling test.
CPtr<CDomDocument> Load(const std::string& xml)
{
    CPtr<CDomDocument> doc(new CDomDocument());
    doc->Load(xml.data(), xml.size(), false);
    return doc;
}

// The text stands on its own: declarations the element relies on from its ancestors are written on
// it, as the q:s element expected in ChildNamePathsFindWhatXPathFinds shows with its added
// xmlns:q.
std::string Xml(const CDomElement& e)
{
    return e.GetXml().ToUtf8();
}

using TestSupport::NestedXml;
} // namespace

TEST(Dom, LoadKeepsWhitespaceAndSavesUtf8)
{
    // The saved form differs from the input in known ways: double quotes, an added encoding, a
    // final newline, and the character reference turned into the four UTF-8 bytes F0 9F 98 80. The
    // line breaks and indents inside r are text and must come back unchanged.
    CPtr<CDomDocument> doc =
        Load("<?xml version='1.0' standalone='yes'?>\n<r>\n  <a x='&#x1F600;'>\xC3\xA9</a>\n</r>");
    std::string saved = doc->Save();
    EXPECT_EQ(saved, "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<r>\n  <a x=\"\xF0\x9F\x98\x80\">\xC3\xA9</a>\n</r>\n");
}

TEST(Dom, LoadRefusesWhatTheReaderRefuses)
{
    // In order: an unclosed element, empty input, a reference to an entity declared in the DTD, an
    // undeclared prefix, nesting one level past the limit and nesting far past it.
    const std::string cases[] = {
        "<a>",         "", "<!DOCTYPE a [<!ENTITY e 'x'>]><a>&e;</a>", "<w:a/>", NestedXml(maxNestingDepth + 1),
        NestedXml(10000),
    };
    for (const std::string& xml : cases)
    {
        // A fresh document for each case keeps a refused load from influencing the next one. The
        // failure message shows only the first 40 bytes because the nested inputs are very long.
        CPtr<CDomDocument> doc(new CDomDocument());
        EXPECT_THROW(doc->Load(xml.data(), xml.size(), false), CSyntaxError) << xml.substr(0, 40);
    }
    // Exactly maxNestingDepth levels must still load; with the maxNestingDepth + 1 case above this
    // pins the limit from both sides.
    CPtr<CDomDocument> doc(new CDomDocument());
    std::string ok = NestedXml(maxNestingDepth);
    EXPECT_NO_THROW(doc->Load(ok.data(), ok.size(), false));
}

TEST(Dom, IgnoringTheDeclaredEncodingReadsUtf8)
{
    // The declaration says UTF-16 but the bytes are UTF-8. With true as the last argument the
    // declaration is ignored, and C3 A9 reads as the single character U+00E9.
    std::string xml = "<?xml version='1.0' encoding='UTF-16'?><a>\xC3\xA9</a>";
    CPtr<CDomDocument> doc(new CDomDocument());
    doc->Load(xml.data(), xml.size(), true);
    EXPECT_EQ(doc->GetRoot().GetText(), CUnicodeString(u"\u00E9"));
}

TEST(Dom, AChangedLoadLeavesLaterLoadsOfTheSameTextAlone)
{
    const std::string xml = "<w:rPr xmlns:w='v'><w:b/></w:rPr>";
    const std::string expected = "<w:rPr xmlns:w=\"v\"><w:b/></w:rPr>";
    CPtr<CDomDocument> first = Load(xml);
    // SetAttribute takes namespace URI, local name, prefix and value, so this adds w:x with the
    // value 1. If documents loaded from equal text shared their nodes, this change and the removal
    // below would show up in the next load.
    first->GetRoot().SetAttribute(u"v", u"x", u"w", u"1");
    first->GetRoot().RemoveAllChildren();
    EXPECT_EQ(Xml(Load(xml)->GetRoot()), expected);
    // Loading the same text into the changed document must also replace its content completely,
    // with no trace of w:x.
    first->Load(xml.data(), xml.size(), false);
    EXPECT_EQ(Xml(first->GetRoot()), expected);
}

TEST(Dom, MovedElementsKeepTheirNamespaces)
{
    // InsertChild places the element before its second argument; a null CDomElement there means at
    // the end.
    CPtr<CDomDocument> doc = Load("<r xmlns='u' xmlns:w='v'><w:p w:a='1'><q/></w:p><s xmlns:w='other'/></r>");
    CDomElement root = doc->GetRoot();
    CDomElement p = root.GetFirstChildElement();
    CDomElement s = p.GetNextSiblingElement();
    // Into a scope where w means something else, and then out of the document's tree altogether.
    s.InsertChild(p, CDomElement());
    // The prefix w now resolves to 'other' at s, so looking the prefix up again at the new place
    // would give the wrong answer.
    EXPECT_EQ(p.GetNamespaceUri(), CUnicodeString(u"v"));
    CPtr<CDomDocument> other(new CDomDocument());
    // A root has no ancestors to borrow from, so the copy must itself carry the declaration of v
    // and also the default namespace u that q used to get from r.
    CDomElement copy = p.CopyAsRootOf(*other);
    CPtr<CDomDocument> reread = Load(other->Save());
    CDomElement rp = reread->GetRoot();
    EXPECT_EQ(rp.GetNamespaceUri(), CUnicodeString(u"v"));
    // FindAttribute gives an index for GetAttribute, or -1 when there is no such attribute.
    EXPECT_EQ(rp.GetAttribute(rp.FindAttribute(u"v", u"a")).value, CUnicodeString(u"1"));
    EXPECT_EQ(rp.GetFirstChildElement().GetNamespaceUri(), CUnicodeString(u"u"));
    // Back under the root: the declarations that repeat the root's are dropped.
    root.InsertChild(p, root.GetFirstChildElement());
    // With p gone from it, s was the first child element, so p went in before s and the original
    // order is restored. The s element is empty again but keeps its own declaration, since that
    // one differs from the root's.
    EXPECT_EQ(Xml(root), "<r xmlns=\"u\" xmlns:w=\"v\"><w:p w:a=\"1\"><q/></w:p><s xmlns:w=\"other\"/></r>");
}

TEST(Dom, MovedNamesNeverTakeAPrefixThatMeansAnotherNamespace)
{
    // Under b, urn:r is reachable only as r, while the attribute's r (v) is hidden by b's r.
    CPtr<CDomDocument> doc =
        Load("<o xmlns:r='v'><m xmlns:w='urn:r'><w:a r:z='2'/></m><b xmlns:r='urn:r'/></o>");
    // Moves w:a from m to the end of b, where w is not declared.
    CDomElement m = doc->GetRoot().GetFirstChildElement();
    m.GetNextSiblingElement().InsertChild(m.GetFirstChildElement(), CDomElement());
    // On the moved element r can stand for urn:r or for v, but not both. Only reading the saved
    // text again shows whether the element and its attribute ended up with distinct, correctly
    // bound prefixes.
    CPtr<CDomDocument> reread = Load(doc->Save());
    CDomElement a = reread->GetRoot().GetLastChildElement().GetFirstChildElement();
    // Stops the test here if the element was lost, because the checks below would otherwise work
    // on a null element.
    ASSERT_FALSE(a.IsNull()) << doc->Save();
    EXPECT_EQ(a.GetNamespaceUri(), CUnicodeString(u"urn:r")) << doc->Save();
    EXPECT_GE(a.FindAttribute(u"v", u"z"), 0) << doc->Save();
}

TEST(Dom, ElementsWithoutANamespaceStayWithoutOneWhereADefaultIsInScope)
{
    // Each way an element without a namespace can land under xmlns='u'; saved and read again, it
    // must still have no namespace.
    CPtr<CDomDocument> doc = Load("<r xmlns='u'><k/></r>");
    CDomElement root = doc->GetRoot();
    // First way: created with an empty URI and appended, so it comes after k.
    root.InsertChild(doc->CreateElement(u"created", u""), CDomElement());
    CPtr<CDomDocument> other = Load("<o><copied><inner/></copied></o>");
    // Second way: copied from another document and put before k. Its child inner has no namespace
    // either and must be covered too.
    root.InsertChild(other->GetRoot().GetFirstChildElement(), root.GetFirstChildElement());
    // Third way: built detached from the tree, where no default namespace is in scope yet, and
    // only then moved under r.
    CDomBuilder builder(*doc, CDomBuilder::detached);
    CStartTag tag;
    tag.localName = tag.qualifiedName = u"wrapper";
    builder.StartElement(tag);
    tag.localName = tag.qualifiedName = u"built";
    builder.StartElement(tag);
    builder.EndElement(u"", u"built", u"built");
    builder.EndElement(u"", u"wrapper", u"wrapper");
    CDomElement wrapper = builder.GetTop();
    // Moves only the children, so built lands at the end of r and wrapper never appears in the
    // saved text.
    wrapper.MoveChildrenTo(root);

    CPtr<CDomDocument> reread = Load(doc->Save());
    std::string found;
    for (CDomElement e = reread->GetRoot().GetFirstChildElement(); !e.IsNull(); e = e.GetNextSiblingElement())
    {
        found += e.GetLocalName().ToUtf8() + "{" + e.GetNamespaceUri().ToUtf8() + "} ";
        if (!e.GetFirstChildElement().IsNull())
            found += e.GetFirstChildElement().GetLocalName().ToUtf8() + "{" +
                     e.GetFirstChildElement().GetNamespaceUri().ToUtf8() + "} ";
    }
    // Each entry is a local name with its URI in braces. Only k, which was parsed under the
    // default namespace, may show u; inner is listed right after its parent.
    EXPECT_EQ(found, "copied{} inner{} k{u} created{} built{} ");
}

TEST(Dom, ElementsOfAnotherDocumentAreCopiedIn)
{
    // Both documents know the namespace v, but under different prefixes, x here and y in the
    // source. The checks go by URI and leave the choice of prefix open.
    CPtr<CDomDocument> a = Load("<r xmlns:x='v'/>");
    CPtr<CDomDocument> b = Load("<o xmlns:y='v'><y:k>t</y:k></o>");
    CDomElement k = b->GetRoot().GetFirstChildElement();
    // An element of another document is copied, so k still refers to the one in b. Code that wants
    // to go on with the new element must use the returned handle.
    CDomElement inserted = a->GetRoot().InsertChild(k, CDomElement());
    EXPECT_FALSE(inserted == k);
    EXPECT_EQ(inserted.Document(), a.Get());
    EXPECT_EQ(inserted.GetNamespaceUri(), CUnicodeString(u"v"));
    EXPECT_FALSE(b->GetRoot().GetFirstChildElement().IsNull()); // the source keeps its element
    CPtr<CDomDocument> reread = Load(a->Save());
    EXPECT_EQ(reread->GetRoot().GetFirstChildElement().GetNamespaceUri(), CUnicodeString(u"v"));
}

TEST(Dom, HandlesOutliveRemovalAndReplacement)
{
    CPtr<CDomDocument> doc = Load("<r><a><b/></a>text</r>");
    CDomElement a = doc->GetRoot().GetFirstChildElement();
    CDomElement b = a.GetFirstChildElement();
    // Detaches a with its whole subtree; b stays its child, which the GetParent check below relies
    // on.
    doc->GetRoot().RemoveAllChildren();
    a.Remove(); // already detached: harmless
    EXPECT_EQ(b.GetParent(), a);
    std::string again = "<z/>";
    doc->Load(again.data(), again.size(), false);
    EXPECT_EQ(a.GetLocalName(), CUnicodeString(u"a")); // still readable after the content changed
    EXPECT_EQ(doc->GetRoot().GetLocalName(), CUnicodeString(u"z"));
    // CreateElement takes the qualified name first and the URI second, the reverse of
    // SetAttribute. The new element belongs to the document but has no place in the tree until it
    // is inserted.
    CDomElement created = doc->CreateElement(u"n:c", u"urn:n");
    EXPECT_EQ(created.GetParentKind(), CDomElement::noParent);
}

TEST(Dom, RemovedElementsKeepTheirNamespacesWhenTheirOldScopeChanges)
{
    // The declaration of w on x repeats the one on r, and y depends on the nearer one, that of x.
    CPtr<CDomDocument> doc = Load("<r xmlns:w='v'><o><w:x xmlns:w='v'><w:y/></w:x></o></r>");
    CDomElement x = doc->GetRoot().GetFirstChildElement().GetFirstChildElement();
    CDomElement y = x.GetFirstChildElement();
    // From here on y is outside x, so it must not depend on a declaration that x is about to lose.
    y.Remove();
    doc->GetRoot().InsertChild(x, CDomElement()); // x's declaration repeats r's and is dropped
    EXPECT_EQ(Xml(doc->GetRoot()), "<r xmlns:w=\"v\"><o/><w:x/></r>");
    EXPECT_EQ(y.GetNamespaceUri(), CUnicodeString(u"v"));
    // Detached, y has no ancestor that declares w, so its own text must.
    EXPECT_EQ(Xml(y), "<w:y xmlns:w=\"v\"/>");
}

TEST(Dom, InsertingAnElementIntoItselfIsRefused)
{
    CPtr<CDomDocument> doc = Load("<r><a><b/></a></r>");
    CDomElement a = doc->GetRoot().GetFirstChildElement();
    // Either insertion would make an element its own ancestor, a cycle that no walk up or down the
    // tree could leave.
    EXPECT_THROW(a.GetFirstChildElement().InsertChild(a, CDomElement()), Korv::CInternalError);
    EXPECT_THROW(a.InsertChild(a, CDomElement()), Korv::CInternalError);
}

TEST(Dom, SelectUsesTheSelectionNamespaces)
{
    CPtr<CDomDocument> doc = Load("<r xmlns='u' xmlns:q='v' a='1'><p><q:s/></p><p/><x xmlns='w'/></r>");
    // Prefixes in a path are resolved against this list and not against the document: w:s below
    // finds the element that the document writes as q:s, because both prefixes stand for v.
    doc->SetSelectionNamespaces({{u"def", u"u"}, {u"w", u"v"}});
    CDomElement root = doc->GetRoot();
    EXPECT_EQ(root.Select(u"def:p", false).size(), 2u);
    EXPECT_EQ(root.Select(u"def:p/w:s", true).size(), 1u);
    EXPECT_EQ(root.Select(u"p", false).size(), 0u); // an unprefixed step means no namespace
    // An expression that does not parse gives CCOMException. The one below parses, but its result
    // includes the attribute a, and a result that is not an element gives CInternalError.
    EXPECT_THROW(root.Select(u"def:p[", false), Korv::CCOMException);
    EXPECT_THROW(root.Select(u"def:p/w:s/..|@*|//text()", false), Korv::CInternalError);
}

// Paths of plain child names take a walk of their own; "./" in front sends the same path through
// the XPath engine, which must find the same elements in the same order.
TEST(Dom, ChildNamePathsFindWhatXPathFinds)
{
    // The text and comment between elements must be skipped. The o:s with id 5 shares its local
    // name with the q:s elements but not their namespace, so it shows a match made by local name
    // alone.
    CPtr<CDomDocument> doc = Load("<r xmlns='u' xmlns:q='v' xmlns:o='x'>"
                                  "<p id='1'/>text<p id='2'><q:s id='3'/><q:s id='4'/><o:s id='5'/></p>"
                                  "<q:p id='6'/><p id='7'><n-a.b id='8'/><q:s id='9'/></p><!-- c --><s id='10'/>"
                                  "<plain xmlns='' id='11'><bare id='12'/></plain></r>");
    // "w" is declared twice: the last URI counts, as the XPath engine registers it.
    doc->SetSelectionNamespaces({{u"def", u"u"}, {u"w", u"x"}, {u"w", u"v"}});
    const CDomElement root = doc->GetRoot();
    // Besides one-step and two-step hits this covers a name with a hyphen and a dot, unprefixed
    // steps, and paths that find nothing: def:plain, because plain has no namespace, def:p/w:s/w:s
    // and def:none.
    const char16_t* const paths[] = {u"def:p", u"def:p/w:s", u"w:p", u"def:p/def:n-a.b", u"plain/bare",
                                     u"def:plain", u"def:s", u"def:p/w:s/w:s", u"def:none"};
    for (const char16_t* path : paths)
        for (const bool firstOnly : {false, true})
        {
            // Elements are compared by their text. Each child in the document has its own id, so
            // equal lists mean the same elements in the same order.
            std::vector<std::string> walked, evaluated;
            for (const CDomElement& e : root.Select(path, firstOnly))
                walked.push_back(Xml(e));
            for (const CDomElement& e : root.Select(CUnicodeString(u"./") + path, firstOnly))
                evaluated.push_back(Xml(e));
            EXPECT_EQ(walked, evaluated) << CUnicodeString(path).ToUtf8() << (firstOnly ? " first" : " all");
        }
    EXPECT_EQ(Xml(root.Select(u"def:p/w:s", true).at(0)), "<q:s xmlns:q=\"v\" id=\"3\"/>");
    // These are ids 3, 4 and 9, from two different p elements. Had the first URI for w counted,
    // only id 5 would match.
    EXPECT_EQ(root.Select(u"def:p/w:s", false).size(), 3u);
    // A prefix nobody declared is an invalid expression, as before.
    EXPECT_THROW(root.Select(u"z:p", false), Korv::CCOMException);
}

TEST(Dom, AttributesListDeclarationsFirst)
{
    // In the source b comes first, yet the indexes run xmlns, w, b, w:c. The declarations
    // therefore take 0 and 1, and w:c is found at 3.
    CPtr<CDomDocument> doc = Load("<r b='1' xmlns='u' xmlns:w='v' w:c='2'/>");
    CDomElement r = doc->GetRoot();
    ASSERT_EQ(r.GetAttributeCount(), 4);
    EXPECT_EQ(r.GetAttribute(0).localName, CUnicodeString(u"xmlns"));
    // A prefix declaration has the prefix as its local name; the default one is called xmlns.
    EXPECT_EQ(r.GetAttribute(1).localName, CUnicodeString(u"w"));
    EXPECT_EQ(r.GetAttribute(1).uri, CUnicodeString(xmlnsNamespaceUri));
    EXPECT_EQ(r.FindAttribute(u"v", u"c"), 3);
    EXPECT_EQ(r.FindAttribute(u"", u"c"), -1);
    // Nothing declares n yet, so saving must also produce a declaration for urn:new. The value
    // needs escaping on the way out.
    r.SetAttribute(u"urn:new", u"d", u"n", u"x & <y>");
    r.SetAttribute(XmlPlatform::xmlNamespaceUri, u"space", u"xml", u"preserve");
    r.RemoveAttributeAt(1); // w's declaration: w:c must keep its namespace
    CPtr<CDomDocument> reread = Load(doc->Save());
    CDomElement rr = reread->GetRoot();
    EXPECT_EQ(rr.GetAttribute(rr.FindAttribute(u"v", u"c")).value, CUnicodeString(u"2"));
    EXPECT_EQ(rr.GetAttribute(rr.FindAttribute(u"urn:new", u"d")).value, CUnicodeString(u"x & <y>"));
    EXPECT_GE(rr.FindAttribute(XmlPlatform::xmlNamespaceUri, u"space"), 0);
}

TEST(Dom, AddedDeclarationsChangeNoNamesNamespace)
{
    // A declaration that hides one of an ancestor, on an element whose names use the hidden one.
    struct Case
    {
        const char16_t* uri;
        const char16_t* localName;
    } cases[] = {
        {xmlnsNamespaceUri, u"q"},     // rebinds the prefix of p, c and c's attribute
        {xmlnsNamespaceUri, u"xmlns"}, // rebinds the default namespace of d
        {u"", u"xmlns"},               // the same, by the bare name
    };
    for (const Case& c : cases)
    {
        CPtr<CDomDocument> doc = Load("<r xmlns='u' xmlns:q='v'><q:p><q:c q:k='1'/><d/></q:p></r>");
        CDomElement p = doc->GetRoot().GetFirstChildElement();
        // The new declaration would change what the saved names mean unless the affected ones get
        // another prefix or a declaration of their own.
        p.SetAttribute(c.uri, c.localName, u"", u"urn:other");
        CPtr<CDomDocument> reread = Load(doc->Save());
        CDomElement rp = reread->GetRoot().GetFirstChildElement();
        CDomElement rc = rp.GetFirstChildElement();
        // Collects the namespaces of p and c, 1 or 0 for whether c's attribute is still in v, and
        // the namespace of d, so one comparison covers all four.
        std::string found = rp.GetNamespaceUri().ToUtf8() + " " + rc.GetNamespaceUri().ToUtf8() + " " +
                            std::to_string(rc.FindAttribute(u"v", u"k") >= 0) + " " +
                            rc.GetNextSiblingElement().GetNamespaceUri().ToUtf8();
        EXPECT_EQ(found, "v v 1 u") << CUnicodeString(c.localName).ToUtf8() << ": " << doc->Save();
    }
}

TEST(Dom, BuilderDeclaresWhatNamesNeed)
{
    CPtr<CDomDocument> doc(new CDomDocument());
    CDomBuilder builder(*doc, CDomBuilder::asRoot);
    CStartTag tag;
    tag.uri = u"u";
    tag.localName = tag.qualifiedName = u"r";
    // The fields are URI, local name, qualified name and value. The tag lists no declarations, so
    // the builder has to add one for u and one for w itself.
    tag.attributes.push_back({u"v", u"a", u"w:a", u"1"});
    builder.StartElement(tag);
    // The same CStartTag is reused; without this, the URI u and the attribute would carry over to
    // plain.
    tag.Clear();
    tag.localName = tag.qualifiedName = u"plain"; // no namespace under a default one
    builder.StartElement(tag);
    builder.Characters(u"t");
    builder.EndElement(u"", u"plain", u"plain");
    builder.ProcessingInstruction(u"pi", u"d");
    builder.EndElement(u"u", u"r", u"r");
    // The builder counts as complete once the end of the root has been delivered.
    EXPECT_TRUE(builder.IsComplete());
    CPtr<CDomDocument> reread = Load(doc->Save());
    CDomElement r = reread->GetRoot();
    EXPECT_EQ(r.GetNamespaceUri(), CUnicodeString(u"u"));
    EXPECT_EQ(r.GetFirstChildElement().GetNamespaceUri(), CUnicodeString());
    EXPECT_GE(r.FindAttribute(u"v", u"a"), 0);
}

TEST(Dom, GetXmlCarriesTheDeclarationsItNeeds)
{
    CPtr<CDomDocument> doc = Load("<r xmlns='u' xmlns:w='v'><w:p w:a='1'>\xC3\xA9</w:p></r>");
    CDomElement p = doc->GetRoot().GetFirstChildElement();
    // The declaration of w sits on r, outside p. If GetXml left it out, this load would fail on an
    // undeclared prefix.
    CPtr<CDomDocument> reread = Load(Xml(p));
    CDomElement rp = reread->GetRoot();
    EXPECT_EQ(rp.GetNamespaceUri(), CUnicodeString(u"v"));
    EXPECT_EQ(rp.GetText(), CUnicodeString(u"\u00E9"));
}
