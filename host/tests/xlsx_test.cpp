// Each workbook fixture through the host as a user runs it: detection names the workbook filter,
// every export holds the text the import holds, the preview starts with the first sheet and its
// first cell, and `metadata` prints what openpyxl reads from the same file.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::Quote;

// openpyxl-written and LibreOffice-written.
const char* const workbooks[] = {"xlsx/sample.xlsx", "xlsx/calc.xlsx"};

std::vector<std::string> Lines(const std::string& text, bool keepEmpty)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (keepEmpty || !line.empty())
            lines.push_back(line);
    return lines;
}

class XlsxHostTest : public HostTest, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(XlsxHostTest, DetectsConvertsAndPreviews)
{
    const std::string workbook = Quote(Fixture(GetParam()));
    const CRun detect = Run("detect " + workbook);
    EXPECT_EQ(detect.status, 0) << detect.err;
    EXPECT_EQ(detect.out, "XlsxFilter\n");

    const CRun text = Run("convert " + workbook + " -");
    ASSERT_EQ(text.status, 0) << text.err;
    ASSERT_FALSE(Lines(text.out, false).empty());
    // The DOCX writer gives each cell's paragraph an empty one after it, so only its non-empty
    // lines are compared.
    const struct
    {
        const char* extension;
        const char* magic;
        bool emptyLinesKept;
    } exports[] = {{"txt", "\xFF\xFE", true},
                   {"rtf", "{\\rtf1", true},
                   {"docx", "PK", false},
                   {"mltd", "MLTD", true},
                   {"xlsx", "PK", true}};
    for (const auto& e : exports)
    {
        SCOPED_TRACE(e.extension);
        const std::string out = File(std::string("out.") + e.extension);
        const CRun convert = Run("convert " + workbook + " " + Quote(out));
        ASSERT_EQ(convert.status, 0) << convert.err;
        EXPECT_EQ(convert.out + convert.err, "");
        EXPECT_EQ(TestSupport::ReadFile(out).rfind(e.magic, 0), 0u);
        const CRun back = Run("convert " + Quote(out) + " -");
        ASSERT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(Lines(back.out, e.emptyLinesKept), Lines(text.out, e.emptyLinesKept));
    }

    const CRun preview = Run("preview " + workbook);
    ASSERT_EQ(preview.status, 0) << preview.err;
    const std::vector<std::string> previewLines = Lines(preview.out, true);
    ASSERT_GE(previewLines.size(), 2u) << preview.out;
    EXPECT_EQ(previewLines[1].rfind(Lines(text.out, false)[0], 0), 0u) << preview.out;
}

// Our keys and values out of the metadata JSON: "key": {"value": "V", ...}, and for times the
// FILETIME count beside the ISO form: "key": {"value": "2021-…Z", "filetime": "V", ...}.
std::map<std::string, std::string> PrintedProperties(const std::string& json)
{
    std::map<std::string, std::string> properties;
    static const std::regex property(R"re("(\w+)": \{"value": "([^"]*)"(, "filetime": "([^"]*)")?)re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), property); it != std::sregex_iterator(); ++it)
        properties[(*it)[1]] = (*it)[4].matched ? (*it)[4] : (*it)[2];
    return properties;
}

TEST_P(XlsxHostTest, MetadataPrintsWhatOpenpyxlReads)
{
    int status = 0;
    const std::string expected = TestSupport::RunCommand(
        "/usr/bin/python3 " + Quote(Fixture("xlsx/properties.py")) + " " + Quote(Fixture(GetParam())), status);
    if (status == 3 || status == 127)
        GTEST_SKIP() << "python3 or python3-openpyxl is not installed";
    ASSERT_EQ(status, 0) << expected;
    std::map<std::string, std::string> theirs;
    for (const std::string& line : Lines(expected, false))
        if (line.rfind("unmapped\t", 0) != 0) // a property no key of ours names
            theirs[line.substr(0, line.find('\t'))] = line.substr(line.find('\t') + 1);

    const CRun run = Run("metadata " + Quote(Fixture(GetParam())));
    ASSERT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> ours = PrintedProperties(run.out);
    // The extended properties part, which openpyxl's properties leave out.
    std::erase_if(ours, [](const auto& p) { return p.first == "appname" || p.first == "appversion" ||
                                                   p.first == "edittime" || p.first == "template"; });
    EXPECT_EQ(ours, theirs) << run.out;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, XlsxHostTest, ::testing::ValuesIn(workbooks),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             return name.substr(5, name.find('.') - 5);
                         });
} // namespace
