// The binary workbook fixtures through the host: detection, conversion into every written format
// and back into a workbook, preview, and the properties python3-olefile reads (NAME.properties,
// written by tests/fixtures/xls/make.py).
#include "hostrun.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::Quote;

// Base names without extension: the first test builds its source and export file names from them,
// and the property test finds each NAME.xls and NAME.properties pair.
const char* const workbooks[] = {"sample", "date1904", "chart"};

TEST_F(HostTest, WorkbooksAreDetectedConvertedAndPreviewed)
{
    // Declaring the loop variable as std::string converts each array pointer, so that "xls/" +
    // name below is string concatenation.
    for (const std::string name : workbooks)
    {
        SCOPED_TRACE(name);
        const std::string source = Fixture("xls/" + name + ".xls");
        const CRun detect = Run("detect " + Quote(source));
        EXPECT_EQ(detect.status, 0) << detect.err;
        // The 9 characters are the length of "XlsFilter", so whatever the command prints after the
        // filter name, a line end included, is ignored.
        EXPECT_EQ(detect.out.substr(0, 9), "XlsFilter") << detect.out;

        // This plain text is the reference for the checks below, hence the ASSERT on its status:
        // without it they would compare against nothing.
        const CRun text = Run("convert " + Quote(source) + " -");
        ASSERT_EQ(text.status, 0) << text.err;
        const CRun preview = Run("preview " + Quote(source) + " --max 12");
        EXPECT_EQ(preview.status, 0) << preview.err;
        // The preview starts with the sheet name, as the text starts with the sheet's first cell.
        EXPECT_FALSE(preview.out.empty());
        for (const char* extension : {"rtf", "docx", "mltd", "xls"})
        {
            SCOPED_TRACE(extension);
            const std::string out = File(name + "." + extension);
            const CRun convert = Run("convert " + Quote(source) + " " + Quote(out));
            ASSERT_EQ(convert.status, 0) << convert.err;
            const CRun back = Run("convert " + Quote(out) + " -");
            ASSERT_EQ(back.status, 0) << back.err;
            // Only the first line has to reappear, anywhere in the text read back. Text without a
            // line end is taken whole, since substr accepts npos as a count.
            const std::string firstLine = text.out.substr(0, text.out.find('\n'));
            EXPECT_NE(back.out.find(firstLine), std::string::npos) << back.out.substr(0, 400);
        }
        // Reads the file the "xls" pass of the loop above wrote, so that extension must stay in
        // the list. Here the whole text must match, not just its first line.
        const CRun again = Run("convert " + Quote(File(name + ".xls")) + " -");
        EXPECT_EQ(again.out, text.out) << "the exported workbook reads as the source";
    }
    const CRun sample = Run("convert " + Quote(Fixture("xls/sample.xls")) + " -");
    for (const char* text : {"plain bold and red", "Grüße ünd €uro", "строка номер 399"})
        EXPECT_NE(sample.out.find(text), std::string::npos) << text;
}

// One-way check: each pair in the .properties file must be printed, while further properties in
// the output do not fail the test.
TEST_F(HostTest, WorkbookPropertiesAreThoseOlefileReads)
{
    for (const std::string name : workbooks)
    {
        SCOPED_TRACE(name);
        const CRun run = Run("metadata " + Quote(Fixture("xls/" + name + ".xls")));
        EXPECT_EQ(run.status, 0) << run.err;
        std::ifstream in(Fixture("xls/" + name + ".properties"));
        // A stream that failed to open would give the loop no lines, and the test would pass
        // without comparing anything.
        ASSERT_TRUE(in);
        for (std::string line; std::getline(in, line);)
        {
            // Key and value are split at the first tab, so later tabs stay in the value. A line
            // without a tab would serve whole as both, because npos + 1 wraps to 0.
            const std::string key = line.substr(0, line.find('\t'));
            const std::string value = line.substr(line.find('\t') + 1);
            EXPECT_TRUE(HostTests::PrintsProperty(run.out, key, value)) << key << " in " << run.out;
        }
    }
}
} // namespace
