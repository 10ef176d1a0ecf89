/*
 * Checks that child elements are sorted and inserted by schema order, and that CXmlDataAdapter
 * copies a parsed document faithfully. The order tests load small fragments, change them and
 * compare the child names as one string. The copy test parses a source into the adapter, which
 * writes a file through CXMLFileWriter. Source and file are then each parsed into a
 * CEventRecorder, and the two records must be equal. Since the records hold namespace URIs instead
 * of prefixes, a copy may rename prefixes and still match.
 */
#include "general/xmlutil.h"

#include "frameworktestsupport.h"

#include <korv/file.h>
#include <testsupport/command.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <string>

namespace
{
using namespace Quillex;

// The count given to drawingMap below has to match the number of pairs here.
const CXMLNamespace drawingPairs[] = {
    {u"a", u"http://schemas.openxmlformats.org/drawingml/2006/main"}, {u"r", u"urn:r"}};
const CXMLNamespacesMap drawingMap(u"", drawingPairs, 2);

std::string Utf8(const Korv::CUnicodeString& s) { return s.ToUtf8(); }

// Visits elements only, so text between them does not show; an element without child elements
// gives an empty string.
std::string ChildNames(const CXMLElement& element)
{
    std::string names;
    for (CXMLElement c = element.GetFirstChildElement(); !c.IsEmpty(); c = c.GetNextSiblingElement())
        names += (names.empty() ? "" : " ") + Utf8(c.GetName());
    return names;
}

// Takes a callable so that the call under test runs inside EXPECT_THROW and its exception is
// caught there.
template <class F> void ExpectInternalError(F&& f)
{
    EXPECT_THROW(f(), Korv::CInternalError);
}

TEST(ElementOrder, SortingPutsChildrenInSchemaOrderAndUnknownNamesLast)
{
    CXMLMemoryDocument document(&drawingMap);
    CXMLElement rPr = document.LoadXml(
        u"<a:rPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>"
        u"<a:extLst/><a:other/>text<a:hlinkClick/><a:latin/><a:solidFill/><a:ln/></a:rPr>");
    // a:other is not in the run order, so it ranks even after a:extLst, which is the last of the
    // known names here.
    SortChildrenByElementOrder(RunPropertiesElementOrder(), rPr);
    EXPECT_EQ(ChildNames(rPr), "a:ln a:solidFill a:latin a:hlinkClick a:extLst a:other");
    EXPECT_EQ(Utf8(rPr.GetText()), "text"); // text moves before the elements, kept

    // More than eight children take the partitioning path.
    CXMLElement pPr = document.LoadXml(
        u"<a:pPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'><a:extLst/><a:defRPr/>"
        u"<a:tabLst/><a:buBlip/><a:buChar/><a:buAutoNum/><a:buNone/><a:buFont/><a:buFontTx/><a:buSzPts/>"
        u"<a:buSzPct/><a:buSzTx/><a:buClr/><a:buClrTx/><a:spcAft/><a:spcBef/><a:lnSpc/></a:pPr>");
    // The 17 children are given in exactly the reverse of the expected order, so all but the
    // middle one have to move.
    SortChildrenByElementOrder(ParagraphPropertiesElementOrder(), pPr);
    EXPECT_EQ(ChildNames(pPr), "a:lnSpc a:spcBef a:spcAft a:buClrTx a:buClr a:buSzTx a:buSzPct a:buSzPts "
                               "a:buFontTx a:buFont a:buNone a:buAutoNum a:buChar a:buBlip a:tabLst "
                               "a:defRPr a:extLst");

    // Many equal places (repeated and unknown names) partition without losing or doubling any.
    Korv::CUnicodeString many = u"<a:rPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>";
    // Six rounds give twelve children with only two distinct places; with the a:ln added last
    // there are 13, again more than eight.
    for (int i = 0; i < 6; ++i)
        many += u"<a:other/><a:latin/>";
    many += u"<a:ln/></a:rPr>";
    CXMLElement repeated = document.LoadXml(many);
    SortChildrenByElementOrder(RunPropertiesElementOrder(), repeated);
    EXPECT_EQ(ChildNames(repeated), "a:ln a:latin a:latin a:latin a:latin a:latin a:latin "
                                    "a:other a:other a:other a:other a:other a:other");
}

TEST(ElementOrder, InsertingGoesAfterTheLastChildOfTheSameOrAnEarlierPlace)
{
    // Each row holds the existing children, the name to insert and the resulting order. In the row
    // with a:latin before a:ln, the search from the end meets a:ln first, which ranks before
    // a:solidFill, so the new element goes after it and the misplaced a:latin stays where it is.
    struct CInsertCase
    {
        const char16_t* children;
        const char16_t* name;
        const char* expected;
    } cases[] = {
        {u"", u"a:latin", "a:latin"},
        {u"<a:latin/>", u"a:solidFill", "a:solidFill a:latin"},     // the only child is later
        {u"<a:latin x='1'/>", u"a:latin", "a:latin a:latin"},       // right after its namesake
        {u"<a:ln/><a:latin/>", u"a:solidFill", "a:ln a:solidFill a:latin"},
        {u"<a:latin/><a:ln/>", u"a:solidFill", "a:latin a:ln a:solidFill"}, // walks back from the end
        {u"<a:other/>", u"a:ln", "a:ln a:other"},                   // unknown names count as last
    };
    for (const auto& c : cases)
    {
        CXMLMemoryDocument document(&drawingMap);
        CXMLElement rPr = document.LoadXml(
            Korv::CUnicodeString(u"<a:rPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'>") +
            c.children + u"</a:rPr>");
        CXMLElement added = InsertChildByElementOrder(rPr, c.name);
        EXPECT_EQ(ChildNames(rPr), c.expected) << Utf8(c.children) << " + " << Utf8(c.name);
        EXPECT_EQ(added.GetName(), Korv::CUnicodeString(c.name));
        // The existing a:latin with x='1' makes this check count: a returned element without
        // attributes must be the new one, not its namesake.
        EXPECT_TRUE(added.GetAttributes().GetCount() == 0);
    }
}

TEST(ElementOrder, WrongArgumentsAreInternalErrors)
{
    CXMLMemoryDocument document(&drawingMap);
    CXMLElement rPr = document.LoadXml(u"<a:rPr xmlns:a='http://schemas.openxmlformats.org/drawingml/2006/main'/>");
    CElementOrderMap map;
    const char16_t* const names[] = {u"a:x"};
    ExpectInternalError([&] { FillElementOrderMap(map, nullptr, 1); });
    ExpectInternalError([&] { FillElementOrderMap(map, names, 0); });
    ExpectInternalError([&] { SortChildrenByElementOrder(map, CXMLElement()); });
    ExpectInternalError([&] { InsertChildByElementOrder(CXMLElement(), u"a:ln"); });
    ExpectInternalError([&] { InsertChildByElementOrder(rPr, u"a:pPr"); }); // not in the run order
    // The refused insertion must not have left an element behind.
    EXPECT_EQ(ChildNames(rPr), "");
}

// Writes down what a parse delivers: names with their namespaces, attributes other than
// declarations, text and instructions. Unknown elements are walked, not collected.
class CEventRecorder : public CXMLParserDefaultContentHandler
{
public:
    // A known name arrives with a prefix, which is replaced by its namespace URI, so the record
    // has the same form as for an unknown element.
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& a, IElementParsingControl&) override
    {
        events += "<" + Utf8(drawingMap.GetElementNamespaceUri(name)) + "|" + Utf8(GetXmlLocalName(name)) +
                  Attributes(a) + ">";
    }
    void StartUnknownElement(const Korv::CUnicodeString& local, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& a, IElementParsingControl&) override
    {
        events += "<" + Utf8(uri) + "|" + Utf8(local) + Attributes(a) + ">";
    }
    // Added without a separator, so text delivered in several pieces records the same as text
    // delivered in one.
    void Characters(const Korv::CUnicodeString& text) override { events += Utf8(text); }
    // End tags need no name: in well-formed input the nesting already tells which element closes.
    void EndElement(const Korv::CUnicodeString&) override { events += "</>"; }
    void EndUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&) override { events += "</>"; }
    void ProcessingInstruction(const Korv::CUnicodeString& t, const Korv::CUnicodeString& d) override
    {
        events += "<?" + Utf8(t) + " " + Utf8(d) + "?>";
    }
    std::string events;

private:
    // Namespace declarations are left out because the copy may declare other prefixes, or declare
    // them elsewhere. The remaining attributes keep the order the parser gives.
    static std::string Attributes(CXMLAttributesBase& a)
    {
        std::string out;
        for (int i = 0; i < a.GetCount(); ++i)
            if (a.GetNamespaceUri(i) != Korv::CUnicodeString(XmlnsNamespaceUri))
                out += " " + Utf8(a.GetNamespaceUri(i)) + "|" + Utf8(a.GetLocalName(i)) + "=" + Utf8(a.GetValue(i));
        return out;
    }
};

// The same map serves both sides of a comparison, so known and unknown elements are told apart
// alike.
std::string Events(const std::string& xml)
{
    Korv::CPtr<CEventRecorder> recorder(new CEventRecorder);
    Korv::CMemoryFile input(xml.data(), static_cast<int>(xml.size()));
    CXMLParser(recorder.Get(), &drawingMap).Parse(input);
    return recorder->events;
}

TEST(XmlDataAdapter, CopiesKnownMarkupUnderTheWritersPrefixesAndForeignMarkupWhole)
{
    // Here d and q stand for the URIs that drawingMap calls a and r, while urn:o is not in the
    // map. The source nests a known element in a foreign one, puts a foreign attribute on a known
    // element, and ends with d:tail to show that normal copying resumes afterwards.
    const std::string source =
        "<?xml version='1.0'?><d:p xmlns:d='http://schemas.openxmlformats.org/drawingml/2006/main'"
        " xmlns:o='urn:o' xmlns:q='urn:r'><?keep me?>"
        "<d:r q:id='7'>text &amp; more</d:r>"
        "<o:foreign o:x='1' plain='2'>inside <d:r>known</d:r><o:deeper/></o:foreign>"
        "<d:r o:attr='3'>foreign attribute<d:t/></d:r>"
        "<d:tail/></d:p>";
    FrameworkTests::CTempFolder folder;
    const Korv::CUnicodeString out = folder.File(u"copy.xml");
    {
        // Declared before the adapter, which holds a pointer to it, so the writer is destroyed
        // after the adapter.
        CXMLFileWriter writer(out, &drawingMap);
        Korv::CPtr<CXmlDataAdapter> adapter(new CXmlDataAdapter(&writer));
        Korv::CMemoryFile input(source.data(), static_cast<int>(source.size()));
        CXMLParser(adapter.Get(), &drawingMap).Parse(input);
        // The file must be complete before it is read back below.
        writer.Close();
    }
    const std::string written = FrameworkTests::ReadFile(out).Std();
    // Compares the records, not the raw text, because prefixes and quotes differ between the two.
    EXPECT_EQ(Events(written), Events(source)) << written;
    // In the source this tag was d:r with q:id.
    EXPECT_NE(written.find("<a:r r:id=\"7\">"), std::string::npos) << written;     // the writer's prefixes
    EXPECT_NE(written.find("<o:foreign"), std::string::npos) << written;           // verbatim
    EXPECT_NE(written.find("o:attr=\"3\""), std::string::npos) << written;
    int status = 0;
    // Error output is merged into the result so that a failure shows xmllint's own message; the
    // status is also non-zero when the tool cannot be run.
    const std::string lint = TestSupport::RunCommand("xmllint --noout '" + out.ToUtf8() + "' 2>&1", status);
    EXPECT_EQ(status, 0) << lint;
}
} // namespace
