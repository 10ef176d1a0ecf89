// List labels through the Word-family writers: a heading whose outline shows no number comes out
// without one, and each bullet kind keeps its own character, read back by our importers and, where
// it is installed, by LibreOffice.
#include "exportertestsupport.h"
#include "importtestsupport.h"

#include "docx/docxfilters.h"
#include "rtf/rtffilter.h"

#include <testsupport/command.h>
#include <text/document.h>

#include <korv/filesystem.h>

#include <gtest/gtest.h>

#include <algorithm>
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
};

struct CWriter
{
    const char* extension;
    CFilterMaker filter;
};

CUnicodeString SourcePath(const CTempFolder& folder, const CSource& source)
{
    if (std::string(source.name) == "bullets.rtf")
        return folder.Write(u"bullets.rtf", Korv::CString(bulletsRtf));
    if (std::string(source.name) == "continued.rtf")
        return folder.Write(u"continued.rtf", Korv::CString(continuedRtf));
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
        {"continued.rtf", &Quillex::CreateRtfFilter, {"1. One", "Between", "2. Two"}, {"2. Two"}},
    };
    return sources;
}

const CWriter writers[] = {{"rtf", &Quillex::CreateRtfFilter}, {"docx", &Quillex::CreateDocxFilter}};

TEST(ListKinds, LabelsSurviveEveryWordWriter)
{
    const bool office = TestSupport::CanRun("soffice --version");
    for (const CSource& source : Sources())
        for (const CWriter& writer : writers)
        {
            SCOPED_TRACE(std::string(source.name) + " as " + writer.extension);
            const CTempFolder folder;
            const auto imported = DocxTests::Import(*source.filter(), SourcePath(folder, source));
            const std::vector<std::string> expected = Lines(DocxTests::PlainText(*imported));
            for (const std::string& line : source.lines)
                EXPECT_NE(std::find(expected.begin(), expected.end(), line), expected.end())
                    << line << " in " << DocxTests::PlainText(*imported);
            const CUnicodeString out = folder.File(CUnicodeString(u"out.") + CUnicodeString::FromUtf8(writer.extension));
            writer.filter()->Export(imported.Get(), out, nullptr, nullptr);
            const auto back = DocxTests::Import(*writer.filter(), out);
            EXPECT_EQ(Lines(DocxTests::PlainText(*back)), expected);
            if (!office)
                continue;
            int status = -1;
            const std::string log = DocxTests::ConvertWithLibreOffice(folder, "txt:Text", " '" + out.ToUtf8() + "'", status);
            ASSERT_EQ(status, 0) << log;
            const std::string text = DocxTests::OfficeText(folder.File(u"office/out.txt"));
            for (const std::string& line : Lines(text))
            {
                // A label the source does not show is a number or a lone dot before the text.
                const size_t first = line.find_first_not_of(" \t");
                for (const char* heading : {"Alpha", "Gamma"})
                {
                    if (line.find(heading) != std::string::npos)
                    {
                        EXPECT_EQ(line.substr(first), heading) << text;
                    }
                }
            }
            for (const std::string& shown : source.office)
                EXPECT_NE(text.find(shown), std::string::npos) << shown << " in " << text;
        }
}
} // namespace
