// Signals while the host converts a large file: it is run with standard error on a terminal, so
// that it draws its progress bar, and the test sends the signal once the bar reaches the stage it
// aims at. Whatever the stage, the target stays as it was and nothing is left in TMPDIR or beside
// the target.
#include <testsupport/command.h>
#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <pty.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct CBarRun
{
    int status = -1;  // exit status, or 128 + the signal that killed it
    int highest = -1; // the highest percent the bar showed
    std::string err;  // what the terminal showed
};

// Runs the host with the arguments and TMPDIR; once the bar shows signalAt percent or more, sends
// the signals (none: runs to the end).
CBarRun RunWithBar(const std::vector<std::string>& args, const std::string& tmpdir, int signalAt = 101,
                   const std::vector<int>& signals = {})
{
    int master = -1;
    const pid_t pid = ::forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0)
    {
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, STDIN_FILENO);
        ::dup2(null, STDOUT_FILENO);
        ::setenv("TMPDIR", tmpdir.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(QUILLEX_HOST)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QUILLEX_HOST, argv.data());
        ::_exit(127);
    }
    CBarRun run;
    bool sent = false;
    size_t parsed = 0;
    char buffer[4096];
    for (;;)
    {
        const ssize_t n = ::read(master, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // EIO once the host's side of the terminal is closed
        run.err.append(buffer, static_cast<size_t>(n));
        // The bar is "\r[###   ]  42%".
        for (size_t percent; (percent = run.err.find('%', parsed)) != std::string::npos; parsed = percent + 1)
        {
            const size_t from = percent >= 3 ? percent - 3 : 0;
            const int value = std::atoi(run.err.substr(from, percent - from).c_str());
            run.highest = std::max(run.highest, value);
        }
        if (!sent && run.highest >= signalAt)
        {
            for (const int signal : signals)
                ::kill(pid, signal);
            sent = true;
        }
    }
    ::close(master);
    int status = 0;
    ::waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}

std::string Quote(const std::string& s)
{
    std::string quoted = "'";
    for (const char c : s)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// An RTF file with enough text that every stage of a conversion takes a while under the sanitizers.
std::string LargeRtf(int paragraphs)
{
    std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}\n";
    for (int i = 0; i < paragraphs; ++i)
        rtf += "\\pard\\plain\\f" + std::to_string(i % 2) + "\\fs24 Paragraph " + std::to_string(i) +
               " has {\\b bold} and {\\i italic} words, and some plain text after them to fill the line.\\par\n";
    return rtf + "}";
}

class CancelTest : public ::testing::Test
{
protected:
    // Converts in to out with a signal at each of the stages, given as the bar's percent where the
    // signal goes and the highest percent the stage reaches; then the whole conversion once.
    void CancelAtEachStage(const std::string& in, const std::string& outName,
                           const std::vector<std::pair<int, int>>& stages)
    {
        const std::string out = m_folder / outName;
        TestSupport::WriteFile(out, "the old target");
        for (const auto& [at, stageEnd] : stages)
            for (const int signal : {SIGINT, SIGTERM})
            {
                SCOPED_TRACE("signal " + std::to_string(signal) + " at " + std::to_string(at) + "%");
                const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
                const CBarRun run = RunWithBar({"convert", in, out}, tmp.Path(), at, {signal});
                EXPECT_EQ(run.status, 128 + signal) << run.err;
                EXPECT_GE(run.highest, at);
                EXPECT_LE(run.highest, stageEnd) << "stopped within the stage";
                EXPECT_EQ(TestSupport::ReadFile(out), "the old target");
                EXPECT_TRUE(tmp.Names().empty()) << "left in TMPDIR: " << tmp.Names().front();
                EXPECT_EQ(m_folder.Names(), m_names) << "nothing left beside the target";
            }
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        const CBarRun done = RunWithBar({"convert", in, out}, tmp.Path());
        EXPECT_EQ(done.status, 0) << done.err;
        EXPECT_EQ(done.highest, 100);
        EXPECT_EQ(TestSupport::ReadFile(out).substr(0, 2), "PK");
        EXPECT_TRUE(tmp.Names().empty());
    }

    void SetUp() override
    {
        m_rtf = m_folder.Write("large.rtf", LargeRtf(paragraphs));
        m_names = {"large.rtf", "out.docx"};
    }

    static constexpr int paragraphs = 30000;
    TestSupport::CTempFolder m_folder;
    std::string m_rtf;
    std::vector<std::string> m_names;
};

// The host's bar: import 0 to 50, export 50 to 100. Writing a DOCX: the main part up to 80, the
// other parts to 82, the zip save to 100.
TEST_F(CancelTest, RtfToDocxAtEachStage)
{
    CancelAtEachStage(m_rtf, "out.docx", {{20, 50}, {65, 80}, {90, 100}});
}

// Reading a DOCX: unpacking to 7, the main part to 40, keeping the package (a zip save) to 50; the
// export reopens the kept package (to 55) before it writes as above.
TEST_F(CancelTest, DocxToDocxAtEachStage)
{
    const std::string docx = m_folder / "large.docx";
    int status = 0;
    TestSupport::RunCommand(Quote(QUILLEX_HOST) + " convert " + Quote(m_rtf) + " " + Quote(docx), status);
    ASSERT_EQ(status, 0);
    m_names = {"large.docx", "large.rtf", "out.docx"};
    CancelAtEachStage(docx, "out.docx", {{20, 40}, {45, 50}, {65, 80}, {90, 100}});
}

// A second signal ends the host at once, and it still removes its temporary files.
TEST_F(CancelTest, SecondSignalEndsAtOnceAndStillCleansUp)
{
    const std::string out = m_folder / "out.docx";
    for (const int at : {20, 90})
    {
        SCOPED_TRACE(at);
        const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
        const CBarRun run = RunWithBar({"convert", m_rtf, out}, tmp.Path(), at, {SIGINT, SIGINT});
        EXPECT_EQ(run.status, 130) << run.err;
        EXPECT_TRUE(tmp.Names().empty());
        EXPECT_EQ(m_folder.Names(), std::vector<std::string>{"large.rtf"});
    }
}

// A reader of standard output that goes away ends the host quietly with the status of SIGPIPE.
TEST_F(CancelTest, ClosedStandardOutputEndsQuietly)
{
    const TestSupport::CTempFolder tmp("quillex-cancel-tmp");
    const std::string err = m_folder / "stderr";
    int status = 0;
    const std::string result = TestSupport::RunCommand(
        "bash -c " + Quote("TMPDIR=" + Quote(tmp.Path()) + " " + Quote(QUILLEX_HOST) + " convert " + Quote(m_rtf) +
                           " - 2>" + Quote(err) + " | head -c 10 >/dev/null; echo ${PIPESTATUS[0]}"),
        status);
    EXPECT_EQ(result, "141\n");
    EXPECT_EQ(TestSupport::ReadFile(err), "");
    EXPECT_TRUE(tmp.Names().empty());
}
} // namespace
