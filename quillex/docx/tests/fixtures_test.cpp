// The package parts of real DOCX files (tests/fixtures/docx, see its README), checked against
// themselves and against other programs' reading of them.
#include "../../oxml/tests/unpackedpackage.h"
#include "docx/docxpackage.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/oxmlnamespaces.h"

#include "docxtestsupport.h"

#include <testsupport/command.h>
#include <text/body.h>
#include <text/document.h>
#include <text/style.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <sstream>

namespace
{
using Korv::CUnicodeString;
namespace FS = Korv::FileSystem;

// Opens DOCX fixtures and holds the property readers and writers, the styles part and the
// numbering part to a second account of the same data: the XML as it stood before, python3-docx's
// list of styles, or xmllint's reading of the numbering. ForEachPropertyElement loads a part into
// an XML document of its own and passes its property elements to a callback, which may rewrite
// them there. The comparisons with other programs are skipped where the program can't be run. Each
// test counts what it compared and asks for a minimum, so a search that finds nothing fails.
const char* const fixtures[] = {"docx/styled.docx", "docx/builtin.docx", "docx/lists.docx"};

// The single quotes make the path one shell word, with spaces and dollar signs in it taken
// literally.
std::string Quoted(const CUnicodeString& path)
{
    return "'" + path.ToUtf8() + "'";
}

// Every property element of the part: w:rPr, w:pPr, w:tblPr, w:tblPrEx and w:tcPr.
void ForEachPropertyElement(const CUnicodeString& path, const std::function<void(CXMLElement)>& f)
{
    // The document lives for this call and is not saved, so what f changes stays in memory and f
    // must finish its comparing before it returns.
    CXMLMemoryDocument document(OXml::WordprocessingMLNamespaces);
    document.LoadXml(CUnicodeString::FromUtf8(OXml::ReadPartFile(path).Std()));
    for (const char16_t* name : {u"w:rPr", u"w:pPr", u"w:tblPr", u"w:tblPrEx", u"w:tcPr"})
    {
        // All matches of one name are gathered before f runs, so f can add and remove children
        // without disturbing the search. A w:rPr inside a w:pPr has already been through f when
        // its w:pPr comes up, because w:rPr is the first name.
        Korv::CArray<CXMLElement> elements;
        document.GetRoot().FindDescendants(name, elements);
        for (int i = 0; i < elements.GetSize(); ++i)
            f(elements[i]);
    }
}

// Written back without a style, a property element read into a record says what it said before;
// only the style reference goes, as it does for every element written without a style.
TEST(DocxFixtures, PropertyElementsSurviveTheirOwnRecords)
{
    for (const char* fixture : fixtures)
    {
        OXml::CDocxPackage package(FrameworkTests::Fixture(fixture), OXml::CPackage::zipKind);
        const OXml::CWmlFormat& format = package.GetFormat();
        int checked = 0;
        for (const CUnicodeString& part : {package.GetMainPartPath(), package.GetStylesPart().GetDocument().GetPath()})
            ForEachPropertyElement(part, [&](CXMLElement element) {
                // The expectation is parsed into a document of its own before the writer runs;
                // otherwise the write would change both sides of the comparison.
                CXMLMemoryDocument copy(OXml::WordprocessingMLNamespaces);
                CXMLElement expected = copy.LoadXml(element.GetXml());
                for (const char16_t* reference : {u"w:rStyle", u"w:pStyle", u"w:tblStyle"})
                    expected.RemoveChildren(reference);
                const CUnicodeString name = element.GetName();
                // The null argument is the style: without one the writers drop the reference, as
                // the expected copy did above. The last branch serves w:tblPr, w:tblPrEx and
                // w:tcPr alike.
                if (name == u"w:rPr")
                    format.WriteRunProperties(format.ReadRunProperties(element), nullptr, element);
                else if (name == u"w:pPr")
                    format.WriteParagraphProperties(OXml::ReadParagraphProperties(element), nullptr, element);
                else
                    format.WriteTableProperties(OXml::ReadTableProperties(element), nullptr, element);
                EXPECT_EQ(DocxTests::Canonical(element), DocxTests::Canonical(expected)) << fixture;
                ++checked;
            });
        // Counted over both parts of one fixture, so a fixture with almost no properties can't
        // hide behind the others.
        EXPECT_GT(checked, 10) << fixture;
    }
}

// The children's places in the schema order never go down.
bool InSchemaOrder(const CXMLElement& element, const Quillex::CElementOrderMap& order)
{
    // -1 lets the first child pass wherever it stands in the order.
    int last = -1;
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        // A name the order doesn't know keeps INT_MAX and so belongs at the end: places 3, 3, 7
        // pass, while 3, INT_MAX, 7 fail at the 7. Equal places pass, as the comparison is strict.
        int place = INT_MAX;
        order.Lookup(child.GetName(), place);
        if (place < last)
            return false;
        last = place;
    }
    return true;
}

TEST(DocxFixtures, ChangedParagraphsKeepWhatTheWriterDoesNotOwn)
{
    OXml::CDocxPackage package(FrameworkTests::Fixture("docx/styled.docx"), OXml::CPackage::zipKind);
    int changed = 0;
    ForEachPropertyElement(package.GetStylesPart().GetDocument().GetPath(), [&](CXMLElement pPr) {
        // The callback gets property elements of all five kinds; just the paragraph ones with both
        // an indent and a spacing have something to lose here.
        if (pPr.GetName() != u"w:pPr" || pPr.FindChild(u"w:ind").IsEmpty() || pPr.FindChild(u"w:spacing").IsEmpty())
            return;
        SCOPED_TRACE(pPr.GetXml().ToUtf8());
        const CXMLAttributes ind = pPr.FindChild(u"w:ind").GetAttributes();
        const CXMLAttributes spacing = pPr.FindChild(u"w:spacing").GetAttributes();
        Text::CBlockFormat format = OXml::ReadParagraphProperties(pPr);
        // A negative first-line indent is written as w:hanging with the sign dropped, hence the
        // 123 expected below.
        format.FirstLineIndent = Text::measure{Text::unitTwip, -123};
        format.Alignment = Text::alignRight;
        format.BackgroundColor = 0x010203;
        // A value counts only with its mask bit. The bits are added to those read, so the
        // element's own values are offered to the writer again as well.
        format.Mask |= Text::bfFirstLineIndent | Text::bfAlignment | Text::bfBackgroundColor;
        package.GetFormat().WriteParagraphProperties(format, nullptr, pPr);
        EXPECT_TRUE(InSchemaOrder(pPr, OXml::ParagraphPropertiesOrder()));
        const CXMLElement newInd = pPr.FindChild(u"w:ind");
        EXPECT_EQ(newInd.GetValueOrDefault(u"w:hanging", {}), u"123");
        // "-" stands for an absent attribute on both sides, so the writer may neither lose one nor
        // add one. Files name the sides left and right or start and end, so both pairs are
        // compared.
        for (const char16_t* name : {u"w:left", u"w:right", u"w:start", u"w:end"})
            EXPECT_EQ(newInd.GetValueOrDefault(name, u"-"), ind.GetValueOrDefault(name, u"-"));
        for (const char16_t* name : {u"w:before", u"w:after"})
            EXPECT_EQ(pPr.FindChild(u"w:spacing").GetValueOrDefault(name, u"-"), spacing.GetValueOrDefault(name, u"-"));
        ++changed;
    });
    EXPECT_GT(changed, 0);
}

TEST(DocxFixtures, StylesAsPython3DocxListsThem)
{
    if (!TestSupport::CanRun("/usr/bin/python3 -c 'import docx'"))
        GTEST_SKIP() << "python3-docx is not installed";
    const CUnicodeString path = FrameworkTests::Fixture("docx/builtin.docx");
    int status = -1;
    // The script prints one line per style: id, type, name and base, parted by bars. The quoted
    // path after the script becomes sys.argv[1], and a missing base is printed as an empty field.
    const std::string listing = TestSupport::RunCommand(
        "/usr/bin/python3 -c \"import sys, docx\n"
        "for s in docx.Document(sys.argv[1]).styles.element.style_lst:\n"
        "    print('%s|%s|%s|%s' % (s.styleId, s.get(docx.oxml.ns.qn('w:type')), s.name_val, s.basedOn_val or ''))\" " +
            Quoted(path),
        status);
    ASSERT_EQ(status, 0);
    OXml::CDocxPackage package(path, OXml::CPackage::zipKind);
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    // The collection has to exist before the import, which fills it.
    document->GetBody()->CreateStyleCollection();
    Text::IStyleCollection* styles = document->GetBody()->GetStyleCollection();
    package.GetStylesPart().ImportStyles(styles, package.GetFormat());
    std::istringstream lines(listing);
    int compared = 0;
    for (std::string line; std::getline(lines, line);)
    {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '|');)
            fields.push_back(field);
        // getline yields no field after a final bar, so a style without a base gives three fields;
        // the resize adds the empty fourth that is read below.
        fields.resize(4);
        SCOPED_TRACE(line);
        const CUnicodeString id = CUnicodeString::FromUtf8(fields[0]);
        int type = 0;
        OXml::GetStyleTypeValue(CUnicodeString::FromUtf8(fields[1]), type);
        EXPECT_EQ(package.GetStylesPart().GetStyleType(id), type);
        Text::IStyle* style = styles->FindStyle(id);
        // Styles of type 3 are known to the styles part by their type but are not made in the
        // collection.
        if (type == 3)
        {
            EXPECT_EQ(style, nullptr);
            continue;
        }
        ASSERT_NE(style, nullptr);
        EXPECT_EQ(style->GetDisplayName().ToUtf8(), fields[2]);
        const std::string base = style->GetBaseStyle() ? style->GetBaseStyle()->GetName().ToUtf8() : "";
        // A type 0 style that names no base hangs from defaultFormattingStyle in the collection;
        // for the other types an absent base stays empty.
        EXPECT_EQ(base, fields[3].empty() && type == 0 ? "defaultFormattingStyle" : fields[3]);
        ++compared;
    }
    EXPECT_GT(compared, 20);
}

TEST(DocxFixtures, LevelFormatsAsXmllintReadsThem)
{
    if (!TestSupport::CanRun("xmllint --version"))
        GTEST_SKIP() << "xmllint is not installed";
    OXml::CDocxPackage package(FrameworkTests::Fixture("docx/styled.docx"), OXml::CPackage::zipKind);
    // xmllint needs the numbering part as a plain file, so the unpacked folder is kept for the
    // whole test.
    const OXmlTests::CUnpackedPackage unpacked(FrameworkTests::Fixture("docx/styled.docx"), OXml::CPackage::zipKind);
    const std::string numbering = Quoted(FS::CombinePath(unpacked.GetFolder(), u"word/numbering.xml"));
    int status = -1;
    // xmllint prints the attributes as name="value"; tr puts them on separate lines and sed keeps
    // what is between the quotes, one id a line.
    std::istringstream ids(TestSupport::RunCommand(
        "xmllint --xpath '//*[local-name()=\"num\"]/@*[local-name()=\"numId\"]' " + numbering +
            " | tr ' ' '\\n' | sed -n 's/.*=\"\\(.*\\)\"/\\1/p'",
        status));
    int compared = 0;
    for (std::string id; std::getline(ids, id);)
        for (int level = 0; level < 9; ++level)
        {
            // Follows the w:num of this id through its abstractNumId child to the definition that
            // holds the levels. Matching by local-name() saves declaring the namespace prefix to
            // xmllint.
            const std::string abstract = "//*[local-name()=\"abstractNum\"][@*[local-name()=\"abstractNumId\"]=string(//*[local-name()=\"num\"][@*[local-name()=\"numId\"]=\"" +
                                         id + "\"]/*[local-name()=\"abstractNumId\"]/@*[local-name()=\"val\"])]";
            std::string name = TestSupport::RunCommand(
                "xmllint --xpath 'string(" + abstract + "/*[local-name()=\"lvl\"][@*[local-name()=\"ilvl\"]=\"" +
                    std::to_string(level) + "\"]/*[local-name()=\"numFmt\"]/@*[local-name()=\"val\"])' " + numbering,
                status);
            // The output ends in a line break, which would keep the name from being found in the
            // value table.
            while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
                name.pop_back();
            // 1 is the format expected of a level for which xmllint finds no name.
            int expected = 1;
            OXml::GetNumberFormatValue(CUnicodeString::FromUtf8(name), expected);
            EXPECT_EQ(package.GetNumberingPart().GetLevelFormat(std::stoi(id), level), expected) << id << "/" << level;
            ++compared;
        }
    // One w:num already gives nine comparisons, levels 0 to 8.
    EXPECT_GE(compared, 9);
}
} // namespace
