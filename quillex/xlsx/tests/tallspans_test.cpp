// A sheet that names only its first and its last cell is two values and a few blank cells that
// span the rest: every text writer writes it as a few rows, whatever the rows those cells span.
#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "odf/odffilters.h"
#include "rtf/rtffilter.h"

#include "docxtestsupport.h"
#include "xlsxtestsupport.h"

#include <gtest/gtest.h>

#include <regex>

namespace
{
using namespace XlsxTests;

struct CWriterCase
{
    const char* name;
    Korv::CPtr<Quillex::ITextFormatFilter> (*create)();
    const char16_t* file;
    // The entry of the package that holds the table, or null for a flat file.
    const char* entry;
    // What begins a written row, or null where the file is binary.
    const char* row;
    // The rows written for the tall sheets: the first row, the blank rows between as one, the last
    // row; OpenDocument writes the blank rows as one row repeated, without covered cells.
    size_t tallRows;
    // Whether the writer takes more than 63 columns.
    bool wide;
    // How a value shows in the written table, where the importer does not take the file back: the
    // OpenDocument importer refuses grids of more places than it allows.
    const char* value;
};

const CWriterCase writers[] = {
    {"RTF", &Quillex::CreateRtfFilter, u"out.rtf", nullptr, "\\\\row ", 3, true, nullptr},
    {"DOCX", &Quillex::CreateDocxFilter, u"out.docx", "word/document.xml", "<w:tr[ >]", 3, false, nullptr},
    {".doc", &Quillex::CreateDocFilter, u"out.doc", nullptr, nullptr, 0, true, nullptr},
    {"ODT", &Quillex::CreateOdtFilter, u"out.odt", "content.xml", "<table:table-row[ >]", 3, true, "<text:p>%</text:p>"},
    {"HTML", &Quillex::CreateHtmlFilter, u"out.html", nullptr, "<TR>", 3, true, nullptr},
    {"HTML on libxml", &Quillex::CreateHtmlOnLibxmlFilter, u"out.htm", nullptr, "<TR>", 3, true, nullptr},
};

size_t Count(const std::string& text, const char* pattern)
{
    const std::regex expression(pattern);
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), expression), std::sregex_iterator()));
}

TEST(XlsxTallSpansTest, TheFirstAndTheLastCellWriteAFewRowsInEveryWriter)
{
    const struct
    {
        const char* last;
        int lastRow;
    } sheets[] = {{"BK1048576", 1048576}, {"XFD1048576", 1048576}, {"B3", 3}};
    for (const auto& sheet : sheets)
    {
        SCOPED_TRACE(sheet.last);
        CTempFolder folder;
        const std::string rows = "<row r='1'><c r='A1'><v>11</v></c></row><row r='" + std::to_string(sheet.lastRow) +
                                 "'><c r='" + sheet.last + "'><v>22</v></c></row>";
        auto document = ImportXlsx(WritePackage(folder, Workbook({{"S", Sheet(rows)}})));
        const Korv::CSize size = Tables(*document).at(0)->GetSize();
        ASSERT_EQ(size.cy, sheet.lastRow);
        for (const CWriterCase& writer : writers)
        {
            SCOPED_TRACE(writer.name);
            if (!writer.wide && size.cx > 63)
                continue;
            const CUnicodeString target = folder.File(writer.file);
            writer.create()->Export(document.Get(), target, nullptr, nullptr);
            const std::string file = FrameworkTests::ReadFile(target).Std();
            // The tall sheet costs what the little one does.
            EXPECT_LT(file.size(), 64u * 1024);
            const std::string text =
                writer.entry ? DocxTests::ZipEntries(target, false).at(writer.entry) : file;
            std::string read;
            if (!writer.value)
            {
                auto back = FrameworkTests::NewDocument();
                writer.create()->Import(back.Get(), target, nullptr, nullptr);
                read = TextOf(back->GetBody());
            }
            for (const char* value : {"11", "22"})
            {
                std::string form = writer.value ? writer.value : "%";
                form.replace(form.find('%'), 1, value);
                EXPECT_NE((writer.value ? text : read).find(form), std::string::npos) << value;
            }
            // Every row of the little sheet begins a cell of its own.
            if (writer.row)
            {
                EXPECT_EQ(Count(text, writer.row), sheet.lastRow == 3 ? 3 : writer.tallRows);
            }
        }
    }
}
} // namespace
