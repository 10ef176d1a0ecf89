// List labels through every text writer: a heading whose outline shows no number comes out without
// one, each bullet kind keeps its own character, and a list that goes on counting, or starts again
// at a value, keeps its labels; read back by our importers and, where it is installed, by
// LibreOffice.
#include "exportertestsupport.h"
#include "importtestsupport.h"

#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "odf/odffilters.h"
#include "rtf/rtffilter.h"

#include <testsupport/command.h>
#include <text/document.h>

#include <korv/filesystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;
using Korv::CUnicodeString;
using CFilterMaker = Korv::CPtr<Quillex::ITextFormatFilter> (*)();

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end = 0; start < text.size(); start = end + 1)
    {
        end = std::min(text.find('\n', start), text.size());
        if (end > start)
            lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// Bullets of the list table, each with its own character, and a bullet of the older form.
const char* const bulletsRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Symbol;}}"
    "{\\*\\listtable{\\list\\listtemplateid1"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\fi-360\\li720}"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u9702 ?;}{\\levelnumbers;}\\fi-360\\li1440}"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u9642 ?;}{\\levelnumbers;}\\fi-360\\li2160}"
    "\\listid7}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\ilvl0{\\listtext \\u8226 ?\\tab}Round\\par"
    "\\pard\\ls1\\ilvl1{\\listtext \\u9702 ?\\tab}White\\par"
    "\\pard\\ls1\\ilvl2{\\listtext \\u9642 ?\\tab}Square\\par"
    "\\pard{\\*\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}{\\pntext\\f1\\'b7\\tab}Old bullet\\par}";

// Bullets whose kind only the list override table's own levels give: a white one, a round one in
// the symbol font.
const char* const overridesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Symbol;}}"
    "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid7}}"
    "{\\*\\listoverridetable{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverrideformat"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\u9702 ?;}{\\levelnumbers;}\\fi-360\\li720}}\\ls1}"
    "{\\listoverride\\listid7\\listoverridecount1{\\lfolevel\\listoverrideformat"
    "{\\listlevel\\levelnfc23\\levelstartat1{\\leveltext\\'01\\'b7;}{\\levelnumbers;}\\f1\\fi-360\\li720}}\\ls2}}"
    "\\pard\\ls1\\ilvl0{\\listtext o\\tab}White\\par"
    "\\pard\\ls2\\ilvl0{\\listtext \\f1\\'b7\\tab}Round\\par}";

// One list interrupted by a paragraph of its own: its second part goes on counting.
const char* const continuedRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}"
    "{\\*\\listtable{\\list\\listtemplateid2{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
    "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid8}}"
    "{\\*\\listoverridetable{\\listoverride\\listid8\\listoverridecount0\\ls1}}"
    "\\pard\\ls1\\ilvl0{\\listtext 1.\\tab}One\\par"
    "\\pard Between\\par"
    "\\pard\\ls1\\ilvl0{\\listtext 2.\\tab}Two\\par}";

struct CSource
{
    const char* name;
    CFilterMaker filter;
    // Lines the importer must show (in the plain text writer's labels: two spaces for a level
    // without a number, U+2043 for the third bullet kind); the writers give back all of them.
    std::vector<std::string> lines;
    // What LibreOffice's text of each output shows.
    std::vector<std::string> office;
    // Of these, the labels of lists that go on counting across other paragraphs.
    std::vector<std::string> counted = {};
};

struct CWriter
{
    const char* extension;
    CFilterMaker filter;
    // Our importer reads back every line as the source shows it; otherwise only the labelled ones.
    bool exact;
    // A count goes on across the paragraphs between its lists.
    bool counts;
    // Our importer of the format reads the labels back (the libxml2 HTML import takes the line
    // layout inside a list item for paragraphs of their own, which part each label from its text).
    bool readsBack = true;
};

CUnicodeString SourcePath(const CTempFolder& folder, const CSource& source)
{
    if (std::string(source.name) == "bullets.rtf")
        return folder.Write(u"bullets.rtf", Korv::CString(bulletsRtf));
    if (std::string(source.name) == "continued.rtf")
        return folder.Write(u"continued.rtf", Korv::CString(continuedRtf));
    if (std::string(source.name) == "overrides.rtf")
        return folder.Write(u"overrides.rtf", Korv::CString(overridesRtf));
    if (std::string(source.name) == "lists.odt")
        return FrameworkTests::Fixture("odf/lists.odt");
    return FrameworkTests::Fixture((std::string("docx/") + source.name).c_str());
}

const std::vector<CSource>& Sources()
{
    static const std::vector<CSource> sources{
        {"headings.docx",
         &Quillex::CreateDocxFilter,
         {"  Alpha", "\t  Beta", "1. First", "\xE2\x80\xA2 Round", "\t\xE2\x97\xA6 White", "\t\t\xE2\x81\x83 Square",
          "\t\t  Gamma"},
         {"\xE2\x97\xA6 White", "\xE2\x96\xAA Square"}},
        {"bullets.rtf",
         &Quillex::CreateRtfFilter,
         {"\xE2\x80\xA2 Round", "\t\xE2\x97\xA6 White", "\t\t\xE2\x81\x83 Square", "\xE2\x80\xA2 Old bullet"},
         {"\xE2\x97\xA6 White", "\xE2\x96\xAA Square", "\xE2\x80\xA2 Old bullet"}},
        // LibreOffice reads no level of an override, so of the source kept in an RTF it shows
        // both as round.
        {"overrides.rtf", &Quillex::CreateRtfFilter, {"\xE2\x97\xA6 White", "\xE2\x80\xA2 Round"}, {"\xE2\x80\xA2 Round"}},
        {"continued.rtf", &Quillex::CreateRtfFilter, {"1. One", "Between", "2. Two"}, {"2. Two"}, {"2. Two"}},
        {"continued.docx",
         &Quillex::CreateDocxFilter,
         {"1. One", "2. Two", "3. Three", "4. Four"},
         {"3. Three", "4. Four"},
         {"3. Three", "4. Four"}},
        {"lists.odt",
         &Quillex::CreateOdtFilter,
         {"\xE2\x80\xA2 Round", "\t\xE2\x97\xA6 White", "\t\t\xE2\x81\x83 Square", "2. Two", "3. Three", "1. Anew",
          "4. Four", "5. Five", "6. Six", "\xE2\x80\xA2 Listed"},
         {"\xE2\x97\xA6 White", "\xE2\x96\xAA Square", "3. Three", "1. Anew", "4. Four", "5. Five", "6. Six"},
         {"3. Three", "4. Four", "5. Five", "6. Six"}},
    };
    return sources;
}

const CWriter writers[] = {{"rtf", &Quillex::CreateRtfFilter, true, true},
                           {"docx", &Quillex::CreateDocxFilter, true, true},
                           {"doc", &Quillex::CreateDocFilter, true, true},
                           {"odt", &Quillex::CreateOdtFilter, false, true},
                           {"html", &Quillex::CreateHtmlFilter, false, true},
                           {"htm", &Quillex::CreateHtmlOnLibxmlFilter, false, true, false}};

bool Holds(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A line a writer must give back: its count only where it keeps counts, a list without labels
// (two spaces) only where it is exact.
bool Expected(const CSource& source, const CWriter& writer, const std::string& line)
{
    if (!writer.counts && Holds(source.counted, line))
        return false;
    return writer.exact || line.find("  ") == std::string::npos;
}

std::string OutputName(const CWriter& writer)
{
    return std::string("out-") + writer.extension + "." + writer.extension;
}

// LibreOffice's text of one output: no label where the source shows none, and the labels it must
// show.
void CheckOfficeText(const CSource& source, const CWriter& writer, const std::string& text)
{
    for (const std::string& line : Lines(text))
    {
        // A label the source does not show is a number or a lone dot before the text.
        const size_t first = line.find_first_not_of(" \t");
        const size_t last = line.find_last_not_of(" \t");
        for (const char* heading : {"Alpha", "Gamma"})
        {
            if (line.find(heading) != std::string::npos)
            {
                EXPECT_EQ(line.substr(first, last + 1 - first), heading) << text;
            }
        }
    }
    for (const std::string& shown : source.office)
    {
        if (Expected(source, writer, shown))
        {
            EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
        }
    }
}

TEST(ListKinds, LabelsSurviveEveryWriter)
{
    const bool office = TestSupport::CanRun("soffice --version");
    if (!office)
        std::cout << "soffice is not installed: LibreOffice's reading of the outputs is not checked\n";
    for (const CSource& source : Sources())
    {
        SCOPED_TRACE(source.name);
        const CTempFolder folder;
        const auto imported = DocxTests::Import(*source.filter(), SourcePath(folder, source));
        const std::vector<std::string> expected = Lines(DocxTests::PlainText(*imported));
        for (const std::string& line : source.lines)
            EXPECT_TRUE(Holds(expected, line)) << line << " in " << DocxTests::PlainText(*imported);
        std::string outputs;
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(writer.extension);
            const CUnicodeString out = folder.File(CUnicodeString::FromUtf8(OutputName(writer)));
            writer.filter()->Export(imported.Get(), out, nullptr, nullptr);
            outputs += " '" + out.ToUtf8() + "'";
            const auto back = DocxTests::Import(*writer.filter(), out);
            const std::vector<std::string> read = Lines(DocxTests::PlainText(*back));
            if (writer.exact)
            {
                EXPECT_EQ(read, expected);
            }
            for (const std::string& line : source.lines)
            {
                if (writer.readsBack && Expected(source, writer, line))
                {
                    EXPECT_TRUE(Holds(read, line)) << line << " in " << DocxTests::PlainText(*back);
                }
            }
        }
        if (!office)
            continue;
        // One start of LibreOffice reads every output of the source.
        int status = -1;
        const std::string log = DocxTests::ConvertWithLibreOffice(folder, "txt:Text", outputs, status);
        ASSERT_EQ(status, 0) << log;
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(writer.extension);
            const std::string name = OutputName(writer);
            CheckOfficeText(source, writer,
                            DocxTests::OfficeText(folder.File(CUnicodeString::FromUtf8(
                                "office/" + name.substr(0, name.rfind('.')) + ".txt"))));
        }
    }
}
} // namespace
