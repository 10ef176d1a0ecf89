// What the host says and chooses before a conversion runs: the refusals known from the arguments
// and IN's kind, the filter among those that share OUT's extension, the previews of formats
// without a fast reader, and the times of `quillex metadata`.
#include "hostrun.h"
#include "packages.h"

#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::Quote;
using HostTests::Replaced;
using HostTests::RewritePackage;

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A pair that the export filter refuses, an unknown extension and a binary filter asked to write to
// standard output are usage errors, told before IN is read (a missing IN would say "not found"),
// naming both sides; nothing is written.
TEST_F(HostTest, RefusalsKnownFromTheArgumentsAreUsageErrors)
{
    const std::string docx = Quote(Fixture("docx/sample.docx"));
    const std::string pptx = Quote(Fixture("pptx/sample.pptx"));
    const std::string ppt = Quote(Fixture("ppt/sample.ppt"));
    const std::string xlsx = Quote(Fixture("xlsx/sample.xlsx"));
    const std::string odp = Quote(Fixture("odf/slides.odp"));
    const std::string ods = Quote(Fixture("odf/sheets.ods"));
    const struct
    {
        std::string arguments;
        std::vector<std::string> said;
    } cases[] = {
        {"convert " + docx + " o.pptx", {"a .pptx (PptxFilter) can only be written from a document read by PptxFilter", "PptxXmlFilter (.xml)", "is read by WordDocXFilter"}},
        {"convert " + docx + " o.ppsx", {"a .ppsx (PptxFilter) can only", "is read by WordDocXFilter"}},
        {"convert " + ppt + " o.pptx", {"a .pptx (PptxFilter) can only", "is read by PptFilter"}},
        {"convert " + pptx + " o.pps", {"a .pps (PptFilter) can only be written from a document read by PptFilter (.ppt, .pps),", "is read by PptxFilter"}},
        {"convert " + docx + " o.xlsx", {"a .xlsx (XlsxFilter) can only be written from a document read by XlsxFilter (.xlsx),"}},
        {"convert " + xlsx + " o.xls", {"a .xls (XlsFilter) can only be written from a document read by XlsFilter (.xls),", "is read by XlsxFilter"}},
        {"convert " + odp + " o.odt", {"a .odt (OdtFilter) cannot be written from a document read by OdpFilter (.odp) or OdsFilter (.ods),", "is read by OdpFilter"}},
        {"convert " + ods + " o.odp", {"a .odp (OdpFilter) can only be written from a document read by OdpFilter (.odp),", "is read by OdsFilter"}},
        {"convert " + docx + " o.xyz", {"the output's extension '.xyz' is not known", ".docx, .xml, .txt", ".mltd"}},
        {"convert " + docx + " noextension", {"the output 'noextension' has no extension", "--to"}},
        {"convert missing.docx o.xyz", {"'.xyz' is not known"}},
        {"convert missing.docx o.xlsx --filter WordDocXFilter", {"a .xlsx (XlsxFilter) can only", "missing.docx is read by WordDocXFilter"}},
        {"convert missing.docx - --to XlsFilter", {"OUT '-' takes text only, and XlsFilter writes a binary or package file"}},
        {"convert missing.docx - --to=WordDocXFilter", {"WordDocXFilter writes a binary or package file"}},
        {"convert missing.docx - --to MonolingualDocumentFilter", {"MonolingualDocumentFilter writes a binary"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_EQ(run.out, "");
        for (const std::string& part : c.said)
            EXPECT_TRUE(Has(run.err, part)) << part << " in " << run.err;
        EXPECT_FALSE(Has(run.err, "not supported")) << run.err;
        EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"stderr"}) << "nothing written";
    }
}

// ".xml" belongs to two filters: the one of IN's kind writes it; --to (also as --to=NAME) picks
// the other where it can write the document. Standard output takes the text filters.
TEST_F(HostTest, OutputExtensionOfSeveralFiltersFollowsTheSourcesKind)
{
    const struct
    {
        std::string arguments;
        const char* output;
        const char* mark; // the main part's content type in the single-file package
    } cases[] = {
        {"convert " + Quote(Fixture("pptx/sample.pptx")) + " out.xml", "out.xml", "presentationml"},
        {"convert " + Quote(Fixture("docx/sample.docx")) + " out.xml", "out.xml", "wordprocessingml"},
        {"convert " + Quote(Fixture("rtf/sample.rtf")) + " out.xml", "out.xml", "wordprocessingml"},
        {"convert " + Quote(Fixture("pptx/sample.pptx")) + " out.xml --to=DocxXmlFilter", "out.xml", "wordprocessingml"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CRun run = Run(c.arguments);
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string written = TestSupport::ReadFile(File(c.output));
        EXPECT_TRUE(Has(written, std::string("application/vnd.openxmlformats-officedocument.") + c.mark)) << written.substr(0, 400);
        const CRun detect = Run("detect " + Quote(File(c.output)));
        EXPECT_EQ(detect.out, std::string(c.mark) == "presentationml" ? "PptxXmlFilter\n" : "DocxXmlFilter\n");
    }
    const CRun rtf = Run("convert " + Quote(Fixture("text/sample.txt")) + " - --to=RtfFilter");
    EXPECT_EQ(rtf.status, 0) << rtf.err;
    EXPECT_TRUE(rtf.out.starts_with("{\\rtf1")) << rtf.out.substr(0, 40);
    // An HTML page with a picture, on standard output, leaves no picture folder behind.
    const TestSupport::CTempFolder temporary;
    int status = -1;
    const std::string page = TestSupport::RunCommand("TMPDIR=" + Quote(temporary.Path()) + " " + Quote(QUILLEX_HOST) +
                                                         " convert " + Quote(Fixture("html/sample.html")) +
                                                         " - --to HtmlFilter 2>/dev/null",
                                                     status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(Has(page, "<IMG")) << page;
    EXPECT_TRUE(temporary.Names().empty());
}

// A format without a fast preview reader (.mltd) is previewed through its import, cut to --max.
TEST_F(HostTest, PreviewOfAFormatWithoutAReaderGoesThroughTheImport)
{
    const std::string sample = Fixture("text/sample.txt");
    ASSERT_EQ(Run("convert " + Quote(sample) + " sample.mltd").status, 0);
    const std::string text = TestSupport::ReadFile(sample);
    const CRun mltd = Run("preview sample.mltd");
    EXPECT_EQ(mltd.status, 0) << mltd.err;
    EXPECT_EQ(mltd.out, text.substr(0, text.find_last_not_of('\n') + 1) + (text.size() > 1000 ? "" : "\n"))
        << mltd.out;
    const CRun cut = Run("preview sample.mltd --max=5");
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_EQ(cut.out, text.substr(0, 5));
}

// Each kind of file that is known but not read, and each file that is not what its command needs,
// is told in its own words (status 1), never as a format of no known kind.
TEST_F(HostTest, MessagesSayWhatTheFileIs)
{
    const std::string docx = Fixture("detect/written.docx");
    RewritePackage(docx, File("macro.docm"), [](const std::string& name, std::string bytes) {
        return name == "[Content_Types].xml"
                   ? Replaced(bytes, "openxmlformats-officedocument.wordprocessingml.document.main+xml",
                              "ms-word.document.macroEnabled.main+xml")
                   : bytes;
    });
    RewritePackage(docx, File("strict.docx"), [](const std::string&, std::string bytes) {
        bytes = Replaced(bytes, "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
                         "http://purl.oclc.org/ooxml/officeDocument/relationships");
        return Replaced(bytes, "http://schemas.openxmlformats.org/wordprocessingml/2006/main",
                        "http://purl.oclc.org/ooxml/wordprocessingml/main");
    });
    const std::string whole = TestSupport::ReadFile(docx);
    TestSupport::WriteFile(File("cut.docx"), whole.substr(0, whole.size() / 2));
    ASSERT_EQ(Run("convert " + Quote(Fixture("text/sample.txt")) + " sample.mltd").status, 0);
    const struct
    {
        std::string arguments;
        std::vector<std::string> said;
    } cases[] = {
        {"convert macro.docm o.txt", {"a macro-enabled package (.docm, .xlsm, .pptm)", "macro-enabled packages are not read"}},
        {"convert strict.docx o.txt", {"Strict Office Open XML, which is not read"}},
        {"convert cut.docx o.txt", {"The file is damaged"}},
        {"convert " + Quote(Fixture("docx/headings.fodt")) + " o.txt", {"flat OpenDocument files are not read"}},
        {"convert " + Quote(Fixture("detect/sample.fodp")) + " o.txt", {"flat OpenDocument files are not read"}},
        {"convert " + Quote(Fixture("detect/word95.doc")) + " o.txt", {"Word 6, Word 95 or older, which is not read"}},
        {"convert " + Quote(Fixture("detect/biff5.xls")) + " o.txt", {"Excel 5.0/95 (BIFF5) or older, which is not read"}},
        {"convert " + Quote(docx) + " nodir/o.txt", {"The folder \"", "nodir\" was not found"}},
        {"metadata " + Quote(Fixture("text/sample.txt")), {"(read by PlainTextFilter) has no metadata filter"}},
        {"metadata " + Quote(Fixture("html/sample.html")), {"(read by HtmlFilter) has no metadata filter"}},
        {"metadata sample.mltd", {"(read by MonolingualDocumentFilter) has no metadata filter"}},
        {"metadata " + Quote(Fixture("detect/word2003.xml")), {"Office 2003 XML documents are not supported"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 1) << run.err;
        for (const std::string& part : c.said)
            EXPECT_TRUE(Has(run.err, part)) << part << " in " << run.err;
        EXPECT_FALSE(Has(run.err, "The format of the file is not supported")) << run.err;
        EXPECT_FALSE(Has(run.err, "The file \"")) << run.err;
    }
}

// What is told beside a run that succeeds: a --to filter that does not take OUT's extension, the
// filters that --filter and --to accept, and no date for a time that is not set.
TEST_F(HostTest, WordsBesideWhatSucceeds)
{
    const CRun renamed = Run("convert " + Quote(Fixture("xlsx/sample.xlsx")) + " o.xls --to XlsxFilter");
    EXPECT_EQ(renamed.status, 0) << renamed.err;
    EXPECT_TRUE(Has(renamed.err, "OUT's extension '.xls' is not one of XlsxFilter's (.xlsx)")) << renamed.err;
    const CRun named = Run("convert " + Quote(Fixture("xlsx/sample.xlsx")) + " o.xlsx --to XlsxFilter");
    EXPECT_EQ(named.status, 0) << named.err;
    EXPECT_EQ(named.err, "");

    const CRun filters = Run("filters");
    EXPECT_EQ(filters.status, 0);
    for (const char* name : {"\tHtmlFilter\t", "\tHtmlOnLibxmlFilter\t", "\tRtfFilter\t", "(in HtmlFilter's place"})
        EXPECT_TRUE(Has(filters.out, name)) << name << " in " << filters.out;

    const CRun metadata = Run("metadata " + Quote(Fixture("detect/written.doc")));
    EXPECT_EQ(metadata.status, 0) << metadata.err;
    EXPECT_FALSE(Has(metadata.out, "1601-")) << metadata.out;
    EXPECT_TRUE(Has(metadata.out, R"("created": {"value": null, "filetime": "0")")) << metadata.out;
}

TEST_F(HostTest, HelpSaysTheExitStatusesAndWhatConvertRefuses)
{
    const CRun help = Run("--help");
    EXPECT_TRUE(Has(help.out, "141")) << help.out;
    EXPECT_TRUE(Has(help.out, "'quillex convert --help' lists the\n      filters that write text and the refused pairs")) << help.out;
    EXPECT_FALSE(Has(help.out, ":\n  preview")) << "no colon with nothing after it";
    const CRun convert = Run("convert --help");
    EXPECT_EQ(convert.status, 0);
    for (const char* part : {"141", "--to=NAME", "--to chooses", "a .pptx or .ppsx (PptxFilter) can only be written",
                             "RtfFilter, DocxXmlFilter, PlainTextFilter", "HtmlOnLibxmlFilter.",
                             "a .odt (OdtFilter) cannot be written from a document read by OdpFilter",
                             "a .xls (XlsFilter) can only"})
        EXPECT_TRUE(Has(convert.out, part)) << part << " in " << convert.out;
}

// Times in ISO 8601 UTC and durations as ISO 8601 durations, the library's FILETIME count beside
// them; user fields by the type their package gives them.
TEST_F(HostTest, MetadataShowsTimesInIso8601)
{
    const struct
    {
        const char* file;
        std::vector<std::string> shown;
    } cases[] = {
        {"fields.rtf",
         {R"("created": {"value": "2019-02-03T04:05:00Z", "filetime": "131936403000000000", "name": )",
          R"("lastprinted": {"value": "2020-07-09T12:00:00Z", "filetime": "132387696000000000")"}},
        {"fields.doc",
         {R"("edittime": {"value": "PT2H15M", "filetime": "81000000000")",
          R"("created": {"value": "2019-02-03T04:05:06Z", "filetime": "131936403060000000")"}},
        {"fields.odt",
         {R"("edittime": {"value": "PT2H15M", "filetime": ")", R"("user:Deadline": {"value": "2020-12-31T00:00:00Z", "filetime": ")",
          R"("user:Effort": {"value": "PT3H", "filetime": "108000000000"})", R"("user:Budget": {"value": "1250.5"})",
          R"("user:Project": {"value": "Apollo"})", R"("lastsaved": {"value": "2020-07-08T09:10:11Z")"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const CRun run = Run("metadata " + Quote(Fixture(std::string("metadata/") + c.file)));
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& part : c.shown)
            EXPECT_TRUE(Has(run.out, part)) << part << " in " << run.out;
    }
}
} // namespace
