// Signals while the host converts a large file, sent at each stage of the conversion. The host's
// test hook (QUILLEX_TEST_SIGNAL_AT) has the progress bar send the signal when the conversion
// reaches a percent, so the stage is hit whatever the machine's speed. Whatever the stage, the
// target stays as it was and nothing is left in TMPDIR or beside the target.
#include <testsupport/command.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <csignal>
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
    // then the whole conversion once.
    void CancelAtEachStage(const std::string& in, const std::string& outName, const std::vector<int>& stages)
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
        EXPECT_EQ(TestSupport::ReadFile(out).substr(0, 2), "PK");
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
