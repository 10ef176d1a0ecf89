// Signals while the host converts a large file, sent at each stage of the conversion. The host's
// test hook (QUILLEX_TEST_SIGNAL_AT) has the progress bar send the signal when the conversion
// reaches a percent, so the stage is hit whatever the machine's speed. Whatever the stage, the
// target stays as it was and nothing is left in TMPDIR or beside the target.
#include "packages.h"

#include <ole/compoundfile.h>
#include <packwell/ziparchive.h>
#include <testsupport/command.h>
#include <testsupport/compoundfiles.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <csignal>
#include <sys/resource.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (const char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// An RTF file with enough text that every stage of a conversion reports many times. Each paragraph
// has a word of its own, so that the package's main part deflates no better than real text does.
std::string LargeRtf(int paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\n";
    unsigned seed = 1;
    for (int i = 0; i < paragraphs; ++i)
    {
        std::string word;
        for (int letter = 0; letter < 48; ++letter)
        {
            seed = seed * 1103515245u + 12345u;
            word += static_cast<char>('a' + (seed >> 16) % 26);
        }
        rtf += "\\pard\\plain\\f" + std::to_string(i % 2) + "\\fs24 Paragraph " + std::to_string(i) +
               " has {\\b bold} and {\\i italic} words and one of its own: " + word + ".\\par\n";
    }
    return rtf + "}";
}

// The width in a PNG's header.
int PngWidth(const std::string& png)
{
    if (png.size() < 24)
        return 0;
    return static_cast<unsigned char>(png[16]) << 24 | static_cast<unsigned char>(png[17]) << 16 |
           static_cast<unsigned char>(png[18]) << 8 | static_cast<unsigned char>(png[19]);
}

// An RTF of `count` copies of a Windows metafile, each shown `pixels` a side.
std::string PicturesRtf(const std::string& wmf, int count, int pixels)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const char c : wmf)
    {
        hex += digits[static_cast<unsigned char>(c) >> 4];
        hex += digits[static_cast<unsigned char>(c) & 15];
    }
    const std::string goal = std::to_string(pixels * 15); // twips
    std::string rtf = "{\\rtf1\\ansi ";
    for (int i = 0; i < count; ++i)
        rtf += "{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal" + goal + "\\pichgoal" + goal + " " + hex + "}\\par ";
    return rtf + "}";
}

class CancelTest : public ::testing::Test
{
protected:
    // Runs the host with a private TMPDIR and the signal hook ("" for none); answers the exit status.
    int Convert(const std::string& in, const std::string& out, const std::string& tmpdir,
                const std::string& signalAt = "")
    {
        int status = 0;
        TestSupport::RunCommand("TMPDIR=" + Quote(tmpdir) +
                                    (signalAt.empty() ? "" : " QUILLEX_TEST_SIGNAL_AT=" + signalAt) + " " +
                                    Quote(QUILLEX_HOST) + " convert " + Quote(in) + " " + Quote(out) + " 2>" +
                                    Quote(tmpdir + ".err"),
                                status);
        m_err = TestSupport::ReadFile(tmpdir + ".err");
        std::remove((tmpdir + ".err").c_str());
        return status;
    }

    // Converts in to out with a signal at each stage (the percent of the bar where the stage runs),
    // then the whole conversion once; the written file begins with `magic`.
    void CancelAtEachStage(const std::string& in, const std::string& outName, const std::vector<int>& stages,
                           const std::string& magic = "PK")
    {
        const std::string out = m_folder / outName;
        TestSupport::WriteFile(out, "the old target");
        for (const int at : stages)
            for (const int signal : {SIGINT, SIGTERM})
            {
                SCOPED_TRACE("signal " + std::to_string(signal) + " at " + std::to_string(at) + "%");
                const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
                EXPECT_EQ(Convert(in, out, tmp.Path(), std::to_string(at) + ":" + std::to_string(signal)),
                          128 + signal)
                    << m_err;
                EXPECT_EQ(m_err, "quillex: cancelled\n");
                EXPECT_EQ(TestSupport::ReadFile(out), "the old target");
                EXPECT_TRUE(tmp.Names().empty()) << "left in TMPDIR: " << tmp.Names().front();
                EXPECT_EQ(m_folder.Names(), m_names) << "nothing left beside the target";
            }
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        EXPECT_EQ(Convert(in, out, tmp.Path()), 0) << m_err;
        EXPECT_EQ(TestSupport::ReadFile(out).substr(0, magic.size()), magic);
        EXPECT_TRUE(tmp.Names().empty());
    }

    void SetUp() override
    {
        m_rtf = m_folder.Write("large.rtf", LargeRtf(paragraphs));
        m_names = {"large.rtf", "out.docx"};
    }

    static constexpr int paragraphs = 250;
    TestSupport::CTempFolder m_folder;
    std::string m_rtf;
    std::vector<std::string> m_names;
    std::string m_err;
};

// The host's bar: import 0 to 50, export 50 to 100. Writing a DOCX: the main part 55 to 80, the
// other parts to 82, the zip save to 100.
TEST_F(CancelTest, RtfToDocxAtEachStage)
{
    CancelAtEachStage(m_rtf, "out.docx", {1, 25, 50, 60, 90, 97});
}

// Reading a DOCX: unpacking to 7, the main part to 40, keeping the package (a zip save) to 50; the
// export reopens the kept package (to 55) before it writes as above.
TEST_F(CancelTest, DocxToDocxAtEachStage)
{
    const std::string docx = m_folder / "large.docx";
    const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
    ASSERT_EQ(Convert(m_rtf, docx, tmp.Path()), 0) << m_err;
    m_names = {"large.docx", "large.rtf", "out.docx"};
    CancelAtEachStage(docx, "out.docx", {3, 25, 45, 52, 60, 90, 97});
}

// A workbook whose kept file holds a few thousand more streams: writing .xls rewrites the workbook
// stream (the export's first 90 percent, 50 to 95 of the bar), then copies every other entry of the
// kept file (95 to 100), asking at each; the last report, at 100, still comes before the target is
// replaced.
TEST_F(CancelTest, XlsToXlsInTheKeptSourceCopy)
{
    const Ole::CCompoundReader sample = Ole::CCompoundReader::OpenFile(
        Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/xls/sample.xls"));
    std::vector<std::pair<std::u16string, std::string>> streams;
    for (const Ole::CStorageEntry& entry : sample.Root().GetEntries())
        streams.emplace_back(entry.name.Std(), sample.Root().ReadStream(entry.name, 1 << 24).Std());
    const std::string xls = m_folder.Write("many.xls", TestSupport::BalancedCompoundFile(streams, 3000));
    m_names = {"large.rtf", "many.xls", "out.xls"};
    CancelAtEachStage(xls, "out.xls", {96, 99, 100}, "\xD0\xCF\x11\xE0");
}

// One slide paragraph of 10,000 runs written back to .pptx: the export begins at 50 percent of the
// bar, the slides take 55 to 85, reported as each is done, so a signal at 55 comes as the first
// slide's runs are to be walked. The walk asks the cancel as it goes: stopping there costs little
// more than stopping as the export begins, a small share of what the export costs (a walk that
// never asked would run to its end, most of the export).
TEST_F(CancelTest, PptxToPptxInTheRunWalk)
{
    std::string runs = "<a:p>";
    for (int i = 0; i < 10000; ++i)
        runs += std::string("<a:r><a:rPr lang='en-US'") + (i % 2 ? " b='1'" : "") + "/><a:t>w" + std::to_string(i) +
                " </a:t></a:r>";
    runs += "</a:p>";
    const std::string pptx = m_folder / "runs.pptx";
    HostTests::RewritePackage(std::string(QUILLEX_FIXTURES) + "/pptx/sample.pptx", pptx,
                              [&](const std::string& name, std::string bytes) {
                                  if (name != "ppt/slides/slide1.xml")
                                      return bytes;
                                  const size_t begin = bytes.find("<a:p>");
                                  const size_t end = bytes.find("</a:p>", begin);
                                  return bytes.replace(begin, end + 6 - begin, runs);
                              });
    m_names = {"large.rtf", "out.pptx", "runs.pptx"};
    const std::string out = m_folder / "out.pptx";
    TestSupport::WriteFile(out, "the old target");
    const auto childSeconds = [] {
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    };
    // The processor time of one conversion signalled at `at` percent, its contract checked.
    const auto cancelledAt = [&](int at) {
        SCOPED_TRACE(at);
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        const double before = childSeconds();
        EXPECT_EQ(Convert(pptx, out, tmp.Path(), std::to_string(at) + ":" + std::to_string(SIGTERM)), 128 + SIGTERM)
            << m_err;
        const double seconds = childSeconds() - before;
        EXPECT_EQ(m_err, "quillex: cancelled\n");
        EXPECT_EQ(TestSupport::ReadFile(out), "the old target");
        EXPECT_TRUE(tmp.Names().empty()) << "left in TMPDIR: " << tmp.Names().front();
        EXPECT_EQ(m_folder.Names(), m_names) << "nothing left beside the target";
        return seconds;
    };
    const double atTheExport = cancelledAt(50), inTheWalk = cancelledAt(55);
    const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
    const double before = childSeconds();
    ASSERT_EQ(Convert(pptx, out, tmp.Path()), 0) << m_err;
    const double whole = childSeconds() - before;
    std::printf("processor time: cancelled as the export begins %.3f s, as the runs are walked %.3f s, whole %.3f s\n",
                atTheExport, inTheWalk, whole);
    EXPECT_LT(inTheWalk - atTheExport, 0.4 * (whole - atTheExport));
}

// Windows metafiles shown at 3,995 pixels a side: the writers play them into bitmaps (the first
// four, within the document's budget), asking as the records play.
TEST_F(CancelTest, MetafilesIntoOdtAndHtmlAtEachStage)
{
    const std::string wmf = TestSupport::ReadFile(std::string(QUILLEX_FIXTURES) + "/images/quadrant.wmf");
    // RTF holds the metafile without the 22-byte placeable header the fixture begins with.
    const std::string rtf = m_folder.Write("pictures.rtf", PicturesRtf(wmf.substr(22), 5, 3995));
    m_names = {"large.rtf", "out.odt", "pictures.rtf"};
    CancelAtEachStage(rtf, "out.odt", {55, 80});
    m_names = {"large.rtf", "out.html", "out.odt", "pictures.rtf"};
    CancelAtEachStage(rtf, "out.html", {60, 85}, "<");
}

// Eight metafiles shown at 3,995 pixels a side cost a bounded share of time and memory: each is
// drawn at most 1,448 pixels a side, the first four (the document's budget) as pictures, the rest
// kept as metafiles. The bounds are loose for a loaded machine and the sanitizers; playing every
// picture at twice its shown size took a minute and 750 MB a picture.
TEST_F(CancelTest, MetafilesShownLargeConvertWithinTheBudget)
{
    const std::string wmf = TestSupport::ReadFile(std::string(QUILLEX_FIXTURES) + "/images/quadrant.wmf");
    const std::string rtf = m_folder.Write("pictures.rtf", PicturesRtf(wmf.substr(22), 8, 3995));
    for (const char* out : {"out.odt", "out.html"})
    {
        SCOPED_TRACE(out);
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(Convert(rtf, m_folder / out, tmp.Path()), 0) << m_err;
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 30.0);
        rusage usage{};
        getrusage(RUSAGE_CHILDREN, &usage);
        EXPECT_LT(usage.ru_maxrss, 1536L * 1024) << "kilobytes";
    }
    // The pictures in their order: a PNG by its width, a kept metafile by its extension.
    std::vector<std::string> pictures;
    Zlib::CZipArchive odt(Korv::CUnicodeString::FromUtf8(m_folder / "out.odt"), Zlib::CZipArchive::openRead);
    Korv::CArray<Korv::CUnicodeString> names;
    odt.GetContents(names);
    for (int i = 0; i < names.Count(); ++i)
    {
        const std::string name = names[i].ToUtf8();
        if (name.rfind("Pictures/", 0) != 0)
            continue;
        const std::string extension = name.substr(name.rfind('.'));
        pictures.push_back(extension == ".png" ? "png " + std::to_string(PngWidth(odt.ExtractToMemory(names[i]).Std()))
                                               : extension);
    }
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"png 1448", "png 1448", "png 1448", "png 1448", ".wmf", ".wmf", ".wmf", ".wmf"}));
    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder / "out"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"image1.bmp", "image2.bmp", "image3.bmp", "image4.bmp", "image5.wmf",
                                               "image6.wmf", "image7.wmf", "image8.wmf"}));
}

// A second signal ends the host at once, and it still removes its temporary files.
TEST_F(CancelTest, SecondSignalEndsAtOnceAndStillCleansUp)
{
    const std::string out = m_folder / "out.docx";
    for (const int at : {25, 90})
    {
        SCOPED_TRACE(at);
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        EXPECT_EQ(Convert(m_rtf, out, tmp.Path(), std::to_string(at) + ":" + std::to_string(SIGINT) + ":2"), 130)
            << m_err;
        EXPECT_TRUE(tmp.Names().empty());
        EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"large.rtf"});
    }
}

// A reader of standard output that goes away ends the host quietly with the status of SIGPIPE.
TEST_F(CancelTest, ClosedStandardOutputEndsQuietly)
{
    const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
    const std::string err = m_folder / "stderr";
    std::string lines; // more than a pipe holds
    for (int i = 0; i < 4000; ++i)
        lines += "Line " + std::to_string(i) + " of a text that goes on until the reader has had enough of it.\n";
    const std::string text = m_folder.Write("long.txt", lines);
    int status = 0;
    const std::string result = TestSupport::RunCommand(
        "bash -c " + Quote("TMPDIR=" + Quote(tmp.Path()) + " " + Quote(QUILLEX_HOST) + " convert " + Quote(text) +
                           " - 2>" + Quote(err) + " | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}"),
        status);
    EXPECT_EQ(result, "141\n");
    EXPECT_EQ(TestSupport::ReadFile(err), "");
    EXPECT_TRUE(tmp.Names().empty());
}
} // namespace
