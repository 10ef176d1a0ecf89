// Markup compatibility through the streaming parser and the DOM document alike, and the parser's
// error keeping.
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

#include "frameworktestsupport.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
using Korv::CUnicodeString;

// The leading space lets the text follow an element name directly, as in "<w:document" +
// declarations. The w14 and wp14 prefixes are declared because an mc:Ignorable list may name only
// prefixes that are in scope where it stands; an undeclared one is damage.
const std::string declarations = " xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'"
                                 " xmlns:mc='http://schemas.openxmlformats.org/markup-compatibility/2006'"
                                 " xmlns:w14='http://schemas.microsoft.com/office/word/2010/wordml'"
                                 " xmlns:wp14='http://schemas.microsoft.com/office/word/2010/wordprocessingDrawing'";

// Gives the local names in attribute order, in brackets, or nothing at all for an element without
// attributes. A w:p left with only w:rsidR='2' adds "[rsidR]", so a dropped w14:paraId shows by
// its absence.
std::string AttributesOutline(const CXMLAttributesBase& attributes)
{
    std::string text;
    // Namespace declarations come among the attributes; without this test the root's own xmlns
    // entries would appear in every outline.
    for (int i = 0; i < attributes.GetCount(); ++i)
        if (!(attributes.GetNamespaceUri(i) == XmlnsNamespaceUri))
            text += (text.empty() ? "" : ",") + attributes.GetLocalName(i).ToUtf8();
    return text.empty() ? text : "[" + text + "]";
}

// Element names in document order, children in parentheses; unknown elements as ?local.
class COutlineHandler : public CXMLParserDefaultContentHandler
{
public:
    // Grows through one parse and is not cleared, so each parse needs a fresh handler.
    std::string outline;
    // Optional hook with which a test can look at the context, change the handler or raise an
    // error at a chosen element.
    std::function<void(const CUnicodeString&, IParsingContext&, IElementParsingControl&)> onStart;

    void StartElement(const CUnicodeString& name, CXMLAttributesBase& attributes, IElementParsingControl& control) override
    {
        // The element is written before the hook runs, so it stays in this outline even when the
        // hook hands its content to a child handler.
        Open(name.ToUtf8(), attributes);
        if (onStart)
            onStart(name, *GetParsingContext(), control);
    }
    void EndElement(const CUnicodeString&) override { Close(); }
    void StartUnknownElement(const CUnicodeString& localName, const CUnicodeString&, CXMLAttributesBase& attributes,
                             IElementParsingControl&) override
    {
        Open("?" + localName.ToUtf8(), attributes);
    }
    void EndUnknownElement(const CUnicodeString&, const CUnicodeString&) override { Close(); }

private:
    // Leaves the parenthesis open for children. A comma is needed only after a finished sibling:
    // "w:p(" takes "w:r(" directly, while "w:p(w:r" first gets a comma.
    void Open(const std::string& name, const CXMLAttributesBase& attributes)
    {
        if (!outline.empty() && outline.back() != '(')
            outline += ",";
        outline += name + AttributesOutline(attributes) + "(";
    }
    // An element without children reads as its name alone.
    void Close()
    {
        // A "(" at the end means that nothing came since Open. From "w:p(w:r(" the first Close
        // gives "w:p(w:r" and the second "w:p(w:r)". Calling back() needs a non-empty outline, so
        // a Close must have an Open before it.
        if (outline.back() == '(')
            outline.pop_back();
        else
            outline += ")";
    }
};

// Writes the same notation as COutlineHandler, by recursion instead of events, so one expected
// string serves both readers. An element whose namespace the map doesn't know has an empty GetName
// and is written as "?" with its local name.
std::string DomOutline(const CXMLElement& element)
{
    std::string text = element.GetName().IsEmpty() ? "?" + element.GetLocalName().ToUtf8() : element.GetName().ToUtf8();
    text += AttributesOutline(element);
    std::string children;
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        children += (children.empty() ? "" : ",") + DomOutline(child);
    return children.empty() ? text : text + "(" + children + ")";
}

// The outline, or the id of the check error raised.
std::string ThroughParser(const CUnicodeString& path, Korv::CPtr<COutlineHandler> handler = new COutlineHandler)
{
    try
    {
        // The handler is held by the caller's pointer as well, so its outline can be read once the
        // parse is over.
        OXml::COXmlParser parser(handler.Get(), OXml::WordprocessingMLNamespaces);
        Korv::CFile file(path, Korv::CFile::modeRead);
        parser.Parse(file);
        return handler->outline;
    }
    catch (const Korv::CCheckException& e)
    {
        // The id replaces whatever part of the outline was already built. Other exception types
        // pass through and fail the test.
        return e.ErrorId().ToUtf8();
    }
}

// Counterpart of ThroughParser with the same result convention: an outline, or an error id.
// Loading happens in the document's constructor, which is why that stands inside the try.
std::string ThroughDocument(const CUnicodeString& path)
{
    try
    {
        OXml::COXmlFileDocument document(path, OXml::WordprocessingMLNamespaces, false);
        return DomOutline(document.GetRoot());
    }
    catch (const Korv::CCheckException& e)
    {
        return e.ErrorId().ToUtf8();
    }
}

// Gives each test a temporary folder of its own, because GoogleTest builds a new fixture object
// per test.
class MarkupCompatibility : public ::testing::Test
{
protected:
    // The file name is fixed, so a second call replaces the first file; read one part before
    // writing the next.
    CUnicodeString Write(const std::string& xml) { return folder.Write(u"part.xml", Korv::CString(xml)); }
    FrameworkTests::CTempFolder folder;
};

// Runs every input through both readers against one expected text, so neither can drift from the
// other. The cases pin down scope as well: a list holds for its element and what is inside, and an
// inner list adds to the outer one. After <w:p mc:Ignorable='w14'> closes, the next w:p keeps its
// w14:paraId and its w14:y child, giving "w:p[paraId](?y)".
TEST_F(MarkupCompatibility, ParserAndDocumentAgree)
{
    struct Case
    {
        const char* what;
        // Must start with a space when not empty, since it is pasted straight after the
        // declarations.
        std::string rootAttributes;
        std::string body;
        // Either an outline or an error id; both helpers return the two kinds as plain strings.
        std::string expected;
    } cases[] = {
        {"Fallback taken, Choice dropped", "",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires='w14'><w:drawing/></mc:Choice>"
         "<mc:Fallback><w:pict/></mc:Fallback></mc:AlternateContent></w:r></w:p>",
         "w:document(w:body(w:p(w:r(w:pict))))"},
        {"no Fallback yields nothing", "",
         "<w:p><w:r><mc:AlternateContent><mc:Choice Requires='w14'><w:drawing/></mc:Choice></mc:AlternateContent>"
         "</w:r></w:p>",
         "w:document(w:body(w:p(w:r)))"},
        {"ignorable namespaces dropped with subtrees and attributes", " mc:Ignorable='w14 wp14'",
         "<w:p w14:paraId='1' w:rsidR='2'><w14:x><w:r/></w14:x><wp14:y/><w:r/></w:p>",
         "w:document(w:body(w:p[rsidR](w:r)))"},
        {"repeated spaces in a list", " mc:Ignorable='  w14   wp14 '", "<w14:x/><w:p/>",
         "w:document(w:body(w:p))"},
        {"ProcessContent unwraps named elements only", " mc:Ignorable='w14' mc:ProcessContent='w14:foo'",
         "<w14:foo><w:p/><w:tbl/></w14:foo><w14:bar><w:p/></w14:bar>", "w:document(w:body(w:p,w:tbl))"},
        {"prefix declared on a following sibling only", "",
         "<w:p mc:Ignorable='x'/><w:p xmlns:x='urn:x'/>", "ERR_QLX_FILE_CORRUPT"},
        {"prefix declared on the same element", "", "<w:p xmlns:x='urn:x' mc:Ignorable='x'><x:y/></w:p>",
         "w:document(w:body(w:p))"},
        {"MustUnderstand without such an element", " mc:MustUnderstand='w14'", "<w:p/>", "w:document(w:body(w:p))"},
        {"MustUnderstand with such an element", " mc:MustUnderstand='w14'", "<w:p><w14:x/></w:p>",
         "ERR_QLX_UNSUPPORTED_FILE_FORMAT"},
        {"PreserveAttributes has no effect", "", "<w:p mc:PreserveAttributes='w14:x' w:rsidR='1'/>",
         "w:document(w:body(w:p[rsidR]))"},
        {"an unknown mc: attribute", "", "<w:p mc:Foo='1'/>", "ERR_QLX_FILE_CORRUPT"},
        {"an unknown mc: element", "", "<mc:Foo/>", "ERR_QLX_FILE_CORRUPT"},
        {"a ProcessContent item without a colon", " mc:Ignorable='w14' mc:ProcessContent='w14'", "<w:p/>",
         "ERR_QLX_FILE_CORRUPT"},
        {"unknown elements outside ignorable namespaces stay", "", "<w14:x/>", "w:document(w:body(?x))"},
        {"a list reaches past elements without namespaced attributes", " mc:Ignorable='w14'",
         "<w:p><w:r><w:t w14:a='1' w:b='2'><w14:x/></w:t></w:r></w:p>", "w:document(w:body(w:p(w:r(w:t[b]))))"},
        {"a list ends with its element", "",
         "<w:p mc:Ignorable='w14'><w14:x/></w:p><w:p w14:paraId='1'><w14:y/></w:p>",
         "w:document(w:body(w:p,w:p[paraId](?y)))"},
        {"an outer list outlives an inner one", "",
         "<w:p mc:Ignorable='w14'><w:r mc:Ignorable='wp14'><wp14:y/></w:r><w14:x/><w:r w14:a='1'/></w:p><w14:z/>",
         "w:document(w:body(w:p(w:r,w:r),?z))"},
    };
    for (const Case& c : cases)
    {
        // Body text lands inside w:body, so each successful outline starts with
        // "w:document(w:body(". With w14 ignorable and ProcessContent naming w14:foo, the w14:foo
        // tags vanish but w:p and w:tbl stay, whereas w14:bar goes together with its w:p; the
        // result is "w:p,w:tbl".
        const std::string xml =
            "<w:document" + declarations + c.rootAttributes + "><w:body>" + c.body + "</w:body></w:document>";
        const CUnicodeString path = Write(xml);
        EXPECT_EQ(ThroughParser(path), c.expected) << c.what;
        EXPECT_EQ(ThroughDocument(path), c.expected) << c.what;
    }
}

// Checks that the path a handler can ask for is the path after preprocessing, without
// mc:AlternateContent and mc:Fallback, and that this still holds after a switch to a child
// handler.
TEST_F(MarkupCompatibility, PathsLeaveOutAlternateContent)
{
    const CUnicodeString path = Write("<w:document" + declarations +
                                      "><w:body><w:p><w:r><mc:AlternateContent><mc:Fallback><w:pict><w:t/></w:pict>"
                                      "</mc:Fallback></mc:AlternateContent></w:r></w:p></w:body></w:document>");
    Korv::CPtr<COutlineHandler> child(new COutlineHandler);
    // Filled by both hooks, so it also records the order in which the two handlers were called.
    std::vector<std::string> seen;
    child->onStart = [&](const CUnicodeString& name, IParsingContext& context, IElementParsingControl&)
    {
        // While an element starts, the current path ends at its parent: at w:t it is
        // /w:document/w:body/w:p/w:r/w:pict. A path without a leading slash matches the tail of
        // that, one with a slash the whole.
        if (name == u"w:t")
            seen.push_back(std::string(context.IsCurrentPath(u"w:r/w:pict") ? "relative " : "") +
                           (context.IsCurrentPath(u"/w:document/w:body/w:p/w:r/w:pict") ? "absolute" : ""));
    };
    Korv::CPtr<COutlineHandler> reader(new COutlineHandler);
    reader->onStart = [&](const CUnicodeString& name, IParsingContext& context, IElementParsingControl& control)
    {
        if (name == u"w:pict")
        {
            seen.push_back(context.IsCurrentPath(u"w:r") ? "pict in w:r" : "pict elsewhere");
            // ":r" is a tail of "w:r" as text but not a whole step, so the match must go by
            // complete names.
            EXPECT_FALSE(context.IsCurrentPath(u":r"));
            // From here the child receives w:pict itself, its content and its end. The reader
            // therefore opens w:pict but gets no end for it, and its outline has four opening
            // parentheses but only three closing ones.
            control.SetChildHandler(child.Get());
        }
    };
    // The child handler took w:pict's end.
    EXPECT_EQ(ThroughParser(path, reader), "w:document(w:body(w:p(w:r(w:pict)))");
    // The reader's entry comes first, as w:pict starts before w:t; "relative " and "absolute" join
    // into one string when both paths match.
    EXPECT_EQ(seen, (std::vector<std::string>{"pict in w:r", "relative absolute"}));
    EXPECT_EQ(child->outline, "w:pict(w:t)");
}

// A stream simply delivers nothing; a document cannot lose its document element.
TEST_F(MarkupCompatibility, DocumentElementCannotBeDropped)
{
    // Each root vanishes for a different reason: an AlternateContent without a branch to take, an
    // element of an ignorable namespace the map doesn't know, and one the map does know but whose
    // prefix w is on the list.
    for (const char* root : {"mc:AlternateContent", "w14:x", "w:document"})
    {
        const CUnicodeString path = Write(std::string("<") + root + declarations + " mc:Ignorable='w14 w'/>");
        EXPECT_EQ(ThroughDocument(path), "ERR_QLX_FILE_CORRUPT") << root;
        // An empty string means both that no element reached the handler and that no check error
        // was raised, since an error would have returned its id.
        EXPECT_EQ(ThroughParser(path), "") << root;
    }
}

// An error raised in a handler travels through the XML parser's own code before it reaches the
// caller. These cases check that its id is still the same at the end, whichever handler raised it,
// and that the parser's own error has a different one.
TEST_F(MarkupCompatibility, ParserErrorsKeepTheirIds)
{
    struct Case
    {
        const char* what;
        std::string xml;
        // Chooses who meets w:p: the child handler installed at w:body, or the reader itself.
        bool throwInChild;
        std::string expected;
    } cases[] = {
        {"a handler's check error", "<w:document" + declarations + "><w:body><w:p/></w:body></w:document>", false,
         "ERR_QLX_FILE_CORRUPT"},
        {"a child handler's check error", "<w:document" + declarations + "><w:body><w:p/></w:body></w:document>",
         true, "ERR_QLX_FILE_CORRUPT"},
        {"malformed input", "<w:document" + declarations + "><w:body></w:document>", false, "ERR_XML_ERROR"},
    };
    for (const Case& c : cases)
    {
        const CUnicodeString path = Write(c.xml);
        Korv::CPtr<COutlineHandler> child(new COutlineHandler);
        // Runs only in the case that installs this child. There w:p goes to the child alone, so
        // the error can't have come from the reader.
        child->onStart = [&](const CUnicodeString& name, IParsingContext&, IElementParsingControl&)
        {
            if (name == u"w:p")
                Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT, {}, {}, {});
        };
        Korv::CPtr<COutlineHandler> reader(new COutlineHandler);
        reader->onStart = [&](const CUnicodeString& name, IParsingContext&, IElementParsingControl& control)
        {
            // With throwInChild false the first branch is skipped at w:body and the reader raises
            // at w:p. The malformed input has no w:p, so neither hook raises and the id comes from
            // the XML parser.
            if (name == u"w:body" && c.throwInChild)
                control.SetChildHandler(child.Get());
            else if (name == u"w:p")
                Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT, {}, {}, {});
        };
        EXPECT_EQ(ThroughParser(path, reader), c.expected) << c.what;
    }
    // The malformed file's name and line come with the error.
    const CUnicodeString path = Write("<a>\n<b></a>");
    // The wrong end tag </a> stands on the second line, after <b>, so the reported line is 2.
    // ThroughParser would give only the id, hence the direct use of the parser here.
    try
    {
        OXml::COXmlParser parser(new COutlineHandler, OXml::WordprocessingMLNamespaces);
        Korv::CFile file(path, Korv::CFile::modeRead);
        parser.Parse(file);
        // Without this line, a parse that raised nothing would pass the test unnoticed.
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(ERR_XML_ERROR));
        // Parameter 0 is the path as given to CFile and parameter 1 the line number as text.
        EXPECT_EQ(e.Param(0), path);
        EXPECT_EQ(e.Param(1), u"2");
    }
}
} // namespace
