// The writer's XML, byte for byte, for documents that hold no kept package: each case builds a
// document (from plain text, RTF or HTML, with links, bookmarks and formatting set through the
// model), exports it and compares content.xml (and styles.xml where the case says) with the golden
// file under tests/fixtures/odf/golden/. QUILLEX_UPDATE_GOLDEN=1 rewrites the goldens; read the
// diff before committing one. Short forms (lengths, colours, borders, style properties) are exact
// strings.
#include "odftestsupport.h"

#include "odf/odfstylesexporter.h"
#include "odf/stylerecords.h"

#include <quillex/filters.h>
#include <text/attributeobjects.h>
#include <xmltools/xmldocument.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>

namespace
{
using namespace OdfTests;

Quillex::ITextFormatFilter* Filter(const char16_t* name)
{
    static const auto entry = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    Quillex::ITextFormatFilter* filter = entry->GetTextFormatFilters()->FindFilter(name);
    EXPECT_NE(filter, nullptr);
    return filter;
}

Korv::CPtr<Text::ITextDocument> ImportText(const CTempFolder& folder, const char16_t* filter, const char16_t* name,
                                           const std::string& text)
{
    return Import(*Filter(filter), folder.Write(name, Korv::CString(text.c_str())));
}

std::string ZipEntry(const CUnicodeString& path, const char* name)
{
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    std::string data;
    zip_stat_t stat;
    if (zip_stat(zip, name, 0, &stat) == 0)
        if (zip_file_t* file = zip_fopen(zip, name, 0))
        {
            data.resize(stat.size);
            zip_fread(file, data.data(), stat.size);
            zip_fclose(file);
        }
    zip_close(zip);
    return data;
}

// The paragraph of the body whose text starts with the prefix.
Text::IParagraph* FindParagraph(Text::ITextDocument& document, const std::string& prefix)
{
    std::vector<Text::IParagraph*> paragraphs;
    CollectBlocks(document.GetBody(), paragraphs);
    for (Text::IParagraph* paragraph : paragraphs)
        if (BlockText(paragraph).rfind(prefix, 0) == 0)
            return paragraph;
    ADD_FAILURE() << "no paragraph " << prefix;
    return nullptr;
}

Korv::CPtr<Text::ITextPosition> At(Text::ITextDocument& document, const std::string& prefix, int offset)
{
    return document.CreatePosition(FindParagraph(document, prefix), offset);
}

void MakeBold(Text::ITextDocument& document, const std::string& prefix, int from, int to)
{
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    document.ChangeCharFormat(bold, At(document, prefix, from).Get(), At(document, prefix, to).Get());
}

void AddLink(Text::ITextDocument& document, const std::string& prefix, int from, int to, const char16_t* target)
{
    Text::IHyperLink* link = document.CreateHyperLink(At(document, prefix, from).Get(), At(document, prefix, to).Get());
    ASSERT_NE(link, nullptr);
    link->SetTarget(target);
}

void AddBookmark(Text::ITextDocument& document, const std::string& from, int fromOffset, const std::string& to,
                 int toOffset, const char16_t* name)
{
    ASSERT_NE(document.CreateBookmark(At(document, from, fromOffset).Get(), At(document, to, toOffset).Get(), name),
              nullptr);
}

struct CGoldenCase
{
    const char* golden; // file stem under tests/fixtures/odf/golden/
    std::function<Korv::CPtr<Text::ITextDocument>(const CTempFolder&)> make;
    bool withStyles = false; // styles.xml too, as <stem>.styles.xml
    const char16_t* filter = u"OdtFilter";
};

const std::string picture = "{\\pict\\pngblip\\picw10\\pich10\\picwgoal200\\pichgoal200 89504e470d0a1a0a30303030}";

const std::string tableAndList =
    "<html><body><table><tr><td>a</td><td><b>b</b></td></tr></table><ul><li>item</li></ul></body></html>";

const CGoldenCase goldenCases[] = {
    // Spaces inside, at the start and at the end of a paragraph, tabs, markup characters.
    {"whitespace",
     [](const CTempFolder& folder) {
         auto document = ImportText(folder, u"PlainTextFilter", u"in.txt",
                                    "a  b\na    b\n   x\nx  \na\tb\na & <b>\none two\n \n");
         // A line separator becomes text:line-break; the object character is left out.
         Korv::CPtr<Text::ITextPosition> at = At(*document, "one", 3);
         document->ReplaceText(u"\u2028\uFFFC", at.Get(), at.Get(), nullptr, 0);
         return document;
     }},
    // Equal formats share P0; a character style difference makes T0, T1; a third paragraph that
    // differs in one feature gets P1.
    {"stylesharing",
     [](const CTempFolder& folder) {
         return ImportText(folder, u"RtfFilter", u"in.rtf",
                           "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\pard one {\\b bold} {\\i it}\\par"
                           "\\pard two {\\b bold}\\par\\pard\\qc three\\par}");
     },
     true},
    // A ragged table (rows of three and two cells, the short one's last cell made wide) and a row
    // span: complete rows with covered cells, one column element per run of equal widths, TCE0
    // shared by every cell and TCO0 by every column.
    {"tablegrid",
     [](const CTempFolder& folder) {
         return ImportText(
             folder, u"RtfFilter", u"in.rtf",
             "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}"
             "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\clvmgf\\cellx6000 \\intbl wide\\cell\\cell tall\\cell\\row"
             "\\trowd\\cellx2000\\cellx4000\\clvmrg\\cellx6000 \\intbl a\\cell b\\cell\\cell\\row"
             "\\trowd\\cellx2000\\cellx4000 \\intbl c\\cell d\\cell\\row"
             "\\pard after\\par}");
     }},
    // Three nested bullet levels and a numbered list: generated list styles with U+2022, U+25E6
    // and U+25AA, and L0, L1, ... shared by lists of one type.
    {"listlevels",
     [](const CTempFolder& folder) {
         return ImportText(folder, u"HtmlFilter", u"in.html",
                           "<html><body><ul type='disc'><li>one<ul type='circle'><li>two<ul type='square'><li>three</li>"
                           "</ul></li></ul></li></ul><ol><li>first</li><li>second</li></ol><ul type='disc'>"
                           "<li>again</li></ul></body></html>");
     },
     true},
    // A link inside bold text, a link that starts plain and ends bold, a bookmark inside one
    // paragraph, one across two paragraphs and one over a link's characters.
    {"marksinspans",
     [](const CTempFolder& folder) {
         auto document = ImportText(folder, u"PlainTextFilter", u"in.txt",
                                    "see the link here\nplain then bold\nstart of a mark\nend of it\n");
         MakeBold(*document, "see", 4, 12);
         AddLink(*document, "see", 8, 12, u"https://example.org/a");
         AddBookmark(*document, "see", 13, "see", 17, u"here");
         AddLink(*document, "plain", 0, 10, u"https://example.org/b");
         MakeBold(*document, "plain", 6, 15);
         AddBookmark(*document, "start", 9, "end", 3, u"across");
         AddBookmark(*document, "plain", 2, "plain", 4, u"inlink");
         return document;
     }},
    // A bookmark that holds only an object character (what import makes of "text:bookmark"), at
    // the start, inside and at the end of a paragraph, and one beside a picture.
    {"pointbookmarks",
     [](const CTempFolder& folder) {
         auto document = ImportText(folder, u"RtfFilter", u"in.rtf", "{\\rtf1\\ansi\\pard abc" + picture + "\\par}");
         for (const auto& [offset, name] : {std::pair{4, u"last"}, {1, u"inside"}, {0, u"first"}, {5, u"beside"}})
         {
             Korv::CPtr<Text::ITextPosition> at = At(*document, "", offset);
             document->ReplaceText(u"\uFFFC", at.Get(), at.Get(), nullptr, 0);
             AddBookmark(*document, "", offset, "", offset + 1, name);
         }
         return document;
     }},
    // A table and a list of the model in a presentation: all on one slide, in one text box; no
    // table element, the cells' paragraphs in its place; the list stays.
    {"presentation",
     [](const CTempFolder& folder) {
         return ImportText(folder, u"HtmlFilter", u"in.html", tableAndList);
     },
     false, u"OdpFilter"},
    // The same in a spreadsheet: the table is a sheet of its own, the list's paragraph a row of a
    // second sheet; no list element, and paragraphs without style names.
    {"spreadsheet",
     [](const CTempFolder& folder) {
         return ImportText(folder, u"HtmlFilter", u"in.html", tableAndList);
     },
     false, u"OdsFilter"},
    // Two pictures: the names count from 0 in every export, whatever the image objects are.
    {"picturenames",
     [](const CTempFolder& folder) {
         return ImportText(folder, u"RtfFilter", u"in.rtf", "{\\rtf1\\ansi\\pard a" + picture + " b" + picture + "\\par}");
     }},
};

std::string GoldenPath(const std::string& name)
{
    return FrameworkTests::Fixture(("odf/golden/" + name).c_str()).ToUtf8();
}

void CheckGolden(const std::string& name, const std::string& actual)
{
    const std::string path = GoldenPath(name);
    if (const char* update = std::getenv("QUILLEX_UPDATE_GOLDEN"); update && std::string(update) == "1")
    {
        std::ofstream(path, std::ios::binary) << actual;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no golden " << path << " (QUILLEX_UPDATE_GOLDEN=1 writes it)";
    std::ostringstream expected;
    expected << in.rdbuf();
    EXPECT_EQ(actual, expected.str()) << name;
}

TEST(OdfGolden, DocumentsWithoutAKeptPackage)
{
    for (const CGoldenCase& c : goldenCases)
    {
        SCOPED_TRACE(c.golden);
        CTempFolder folder;
        const CUnicodeString target = folder.File(u"out");
        try
        {
            auto document = c.make(folder);
            Filter(c.filter)->Export(document.Get(), target, nullptr, nullptr);
        }
        catch (const Korv::CException& e)
        {
            ADD_FAILURE() << e.Describe();
            continue;
        }
        CheckGolden(std::string(c.golden) + ".xml", ZipEntry(target, "content.xml"));
        if (c.withStyles)
            CheckGolden(std::string(c.golden) + ".styles.xml", ZipEntry(target, "styles.xml"));
    }
}

TEST(OdfGolden, LengthColourAndBorderTexts)
{
    struct
    {
        Text::measure length;
        const char16_t* text;
    } const lengths[] = {
        {{Text::unitPoint, 12}, u"12pt"},
        {{Text::unitThousandthCm, 1270}, u"1.27cm"},
        {{Text::unitThousandthCm, -635}, u"-0.635cm"},
        {{1, 2500}, u"2.5mm"},
        {{2, 1000}, u"1in"},
        {{11, 3}, u"3pc"},
        {{6, 96}, u"96px"},
        {{7, 50}, u"50%"},
        {{Text::unitTwip, 210}, u"10.5pt"},
        {{Text::unitNone, 5}, u""},
    };
    for (const auto& c : lengths)
        EXPECT_EQ(Odf::FormatLength(c.length), c.text) << c.length.Unit << " " << c.length.Value;

    struct
    {
        std::uint32_t color;
        const char16_t* text;
    } const colors[] = {
        {0x000000FF, u"#FF0000"}, // red is the low byte
        {0x00FF0000, u"#0000FF"},
        {0x00123456, u"#563412"},
        {0x00ABCDEF, u"#EFCDAB"},
        {0xFFFFFFFF, u""},
    };
    for (const auto& c : colors)
        EXPECT_EQ(Odf::FormatColor(c.color), c.text) << std::hex << c.color;

    struct
    {
        Text::CBorder border;
        const char16_t* text;
    } const borders[] = {
        {{1, {Text::unitNone, 0}, 0xFFFFFFFF}, u"medium solid"},
        {{1, {Text::unitPoint, 1}, 0x00000000}, u"1pt solid #000000"},
        {{7, {Text::unitTwip, 30}, 0x000000FF}, u"1.5pt double #FF0000"},
        {{4, {Text::unitThousandthCm, 50}, 0xFFFFFFFF}, u"0.05cm dashed"},
        {{21, {Text::unitPoint, 2}, 0xFFFFFFFF}, u"2pt ridge"},
        {{24, {Text::unitPoint, 2}, 0xFFFFFFFF}, u"2pt inset"},
        {{0, {Text::unitPoint, 1}, 0xFFFFFFFF}, u"1pt none"},
    };
    for (const auto& c : borders)
        EXPECT_EQ(Odf::FormatBorder(c.border), c.text) << c.border.Style;
    EXPECT_THROW(Odf::FormatBorder({25, {Text::unitPoint, 1}, 0}), Korv::CInternalError);
}

// The property children that one style entry adds to an empty style:style.
std::string Properties(const Odf::CStyleEntry& entry)
{
    CXMLMemoryDocument document(Odf::OdfNamespaces);
    // Declared on the root, so that the children declare nothing of their own.
    CXMLElement root = document.LoadXml(u"<style:style xmlns:style='urn:oasis:names:tc:opendocument:xmlns:style:1.0'"
                                        u" xmlns:text='urn:oasis:names:tc:opendocument:xmlns:text:1.0'"
                                        u" xmlns:fo='urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0'/>");
    Odf::WriteStyleProperties(entry, root);
    std::string xml = root.GetXml().ToUtf8();
    // Only the children: the root's start tag carries the namespace declarations.
    const size_t open = xml.find('>');
    const size_t close = xml.rfind("</style:style>");
    return open == std::string::npos || close == std::string::npos ? std::string() : xml.substr(open + 1, close - open - 1);
}

TEST(OdfGolden, StyleProperties)
{
    const auto chars = [](std::uint32_t mask, std::uint32_t flags) {
        Odf::CStyleEntry entry;
        entry.family = Odf::familyText;
        entry.charFormat.Mask = mask;
        entry.charFormat.Flags = flags;
        return entry;
    };
    const auto block = [](int family, std::uint32_t mask, std::uint32_t flags) {
        Odf::CStyleEntry entry;
        entry.family = family;
        entry.blockFormat.Mask = mask;
        entry.blockFormat.Flags = flags;
        return entry;
    };
    const Text::CBorder thin{1, {Text::unitPoint, 1}, 0};
    const auto borders = [&](std::uint32_t sides) {
        Odf::CStyleEntry entry = block(Odf::familyParagraph, sides, 0);
        for (int side : {Text::borderTop, Text::borderBottom, Text::borderLeft, Text::borderRight})
            entry.blockFormat.Borders[side] = thin;
        return entry;
    };
    const std::uint32_t fourSides = Text::BorderMaskBit(Text::borderTop) | Text::BorderMaskBit(Text::borderBottom) |
                                    Text::BorderMaskBit(Text::borderLeft) | Text::BorderMaskBit(Text::borderRight);
    Odf::CStyleEntry uneven = borders(fourSides);
    uneven.blockFormat.Borders[Text::borderLeft].Width = {Text::unitPoint, 2};
    Odf::CStyleEntry cellAndParagraph = block(Odf::familyTableCell, 0x4 | Text::bfAlignment, 0x4);
    cellAndParagraph.blockFormat.Alignment = 1;

    struct
    {
        const char* what;
        Odf::CStyleEntry entry;
        std::string xml;
    } const cases[] = {
        {"bold defined and clear turns bold off", chars(Text::cfBold, 0),
         "<style:text-properties fo:font-weight=\"normal\"/>"},
        {"both positions defined and clear", chars(Text::cfSubscript | Text::cfSuperscript, 0),
         "<style:text-properties style:text-position=\"0%\"/>"},
        {"superscript wins over subscript", chars(Text::cfSubscript | Text::cfSuperscript, Text::cfSubscript | Text::cfSuperscript),
         "<style:text-properties style:text-position=\"super\"/>"},
        {"hidden and capitals", chars(Text::cfHidden | Text::cfAllCaps, Text::cfAllCaps),
         "<style:text-properties text:display=\"true\" fo:text-transform=\"uppercase\"/>"},
        {"only the list type: empty paragraph properties", block(Odf::familyParagraph, Text::bfListType, 0),
         "<style:paragraph-properties/>"},
        {"four equal borders", borders(fourSides), "<style:paragraph-properties fo:border=\"1pt solid #000000\"/>"},
        {"three borders, the fourth undefined", borders(fourSides & ~Text::BorderMaskBit(Text::borderRight)),
         "<style:paragraph-properties fo:border-top=\"1pt solid #000000\" fo:border-bottom=\"1pt solid #000000\" "
         "fo:border-left=\"1pt solid #000000\"/>"},
        {"four borders, one wider", uneven,
         "<style:paragraph-properties fo:border-top=\"1pt solid #000000\" fo:border-bottom=\"1pt solid #000000\" "
         "fo:border-left=\"2pt solid #000000\" fo:border-right=\"1pt solid #000000\"/>"},
        {"cell aligned to the middle", block(Odf::familyTableCell, 0xE, 0x4),
         "<style:table-cell-properties style:vertical-align=\"middle\"/>"},
        {"cell alignment defined, no bit set", block(Odf::familyTableCell, 0xE, 0),
         "<style:table-cell-properties style:vertical-align=\"automatic\"/>"},
        {"cell alignment bits of a paragraph style are not written", block(Odf::familyParagraph, 0xE, 0x2), ""},
        {"a cell's paragraph features go to paragraph properties", cellAndParagraph,
         "<style:table-cell-properties style:vertical-align=\"middle\"/>"
         "<style:paragraph-properties fo:text-align=\"center\"/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Properties(c.entry), c.xml) << c.what;
}
} // namespace
