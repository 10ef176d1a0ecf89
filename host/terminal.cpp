/*
 * Connects a running conversion to the terminal and to signals. A detached thread takes the
 * signals and records the first one in an atomic; ReportProgress reads it on the conversion's side
 * and answers false, so cancelling works only as often as progress is reported. The bar goes to
 * standard error, while converted text goes to standard output through ToTerminalText and
 * WriteStandardOutput.
 */
#include "terminal.h"

#include <korv/exception.h>
#include <korv/tempfile.h>
#include <korv/utf8.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <thread>
#include <unistd.h>

namespace Host
{
namespace
{
std::atomic<int> cancelSignal{0};
std::atomic<bool> cancellable{false};
sigset_t handledSignals;

constexpr int barWidth = 30;

// _exit runs no destructors, so the leftovers must be deleted before it. SIGINT, number 2, gives
// status 130.
[[noreturn]] void EndAtOnce(int signal)
{
    Korv::TempFile::DeleteLeftovers();
    _exit(128 + signal);
}

void WaitForSignals()
{
    for (;;)
    {
        int signal = 0;
        if (sigwait(&handledSignals, &signal) != 0)
            continue;
        int none = 0;
        // The exchange succeeds only while no signal is recorded, so a second one falls through to
        // the immediate end, as does one outside a conversion.
        if (!cancellable.load() || !cancelSignal.compare_exchange_strong(none, signal))
            EndAtOnce(signal);
    }
}
} // namespace

// Call this before starting other threads: those already running would keep their old mask and
// could be killed by the signal.
void InstallSignalHandling()
{
    std::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&handledSignals);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&handledSignals, signal);
    // Blocked before the thread exists, so every thread inherits the mask and only sigwait takes them.
    pthread_sigmask(SIG_BLOCK, &handledSignals, nullptr);
    std::thread(&WaitForSignals).detach();
}

bool IsCancelRequested()
{
    return cancelSignal.load() != 0;
}

int CancelStatus()
{
    const int signal = cancelSignal.load();
    return 128 + (signal ? signal : SIGINT);
}

CCancellable::CCancellable()
{
    cancellable.store(true);
}

CCancellable::~CCancellable()
{
    cancellable.store(false);
}

CProgressBar::CProgressBar() : m_visible(isatty(STDERR_FILENO) == 1)
{
    // Percent and signal are both required. "50:15" leaves the count at 0, which is raised to 1
    // below.
    if (const char* at = std::getenv("QUILLEX_TEST_SIGNAL_AT"))
        if (std::sscanf(at, "%d:%d:%d", &m_signalAt, &m_signal, &m_signalCount) < 2 || m_signal <= 0)
            m_signalAt = -1;
    m_signalCount = std::max(m_signalCount, 1);
}

void CProgressBar::SignalForTest()
{
    // Disarmed first, so that later reports do not send the signal again.
    m_signalAt = -1;
    for (int i = 0; i < m_signalCount; ++i)
    {
        ::kill(::getpid(), m_signal);
        // The signal thread takes it; a later one ends the program from there.
        for (int wait = 0; wait < 5000 && !IsCancelRequested(); ++wait)
            ::usleep(1000);
    }
    // With several signals the end must come from the signal thread, so this one stops here rather
    // than finish the cancel itself.
    if (m_signalCount > 1)
        ::pause();
}

CProgressBar::~CProgressBar()
{
    Clear();
}

bool CProgressBar::ReportProgress(int percent)
{
    const int whole = std::clamp(percent, 0, 100);
    if (whole != m_last)
        Draw(whole);
    if (m_signalAt >= 0 && whole >= m_signalAt)
        SignalForTest();
    return !IsCancelRequested();
}

void CProgressBar::Draw(int percent)
{
    m_last = percent;
    if (!m_visible)
        return;
    // Rounds down: 50 percent fills 15 of the 30 places, 99 percent 29.
    const int filled = percent * barWidth / 100;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.append(static_cast<size_t>(barWidth - filled), ' ');
    std::fprintf(stderr, "\r[%s] %3d%%", bar.c_str(), percent);
    std::fflush(stderr);
    m_drawn = true;
}

void CProgressBar::Clear()
{
    if (!m_drawn)
        return;
    std::fputs("\r\033[K", stderr);
    std::fflush(stderr);
    m_drawn = false;
}

std::string ToTerminalText(const Korv::CUnicodeString& text)
{
    std::string utf8;
    Korv::Utf16ToUtf8Lenient(text.Std(), utf8);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i)
    {
        // A CR before LF is dropped and the LF copied next, so "a\r\nb\rc" becomes "a\nb\nc".
        if (utf8[i] != '\r')
            out += utf8[i];
        else if (i + 1 == utf8.size() || utf8[i + 1] != '\n')
            out += '\n';
    }
    return out;
}

namespace
{
// The kind of errno, so that a full disk says so; a failure without one is the device's.
[[noreturn]] void FailStandardOutput(int err)
{
    Korv::ThrowFileException(err ? Korv::CFileException::KindFromErrno(err) : Korv::CFileException::hardIO,
                             standardOutputName, err);
}
} // namespace

void WriteStandardOutput(const std::string& bytes)
{
    // The flush makes a failure of buffered output show here, even for empty input.
    if ((!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) ||
        std::fflush(stdout) != 0)
    {
        if (errno == EPIPE)
            throw CBrokenPipe();
        FailStandardOutput(errno);
    }
}
} // namespace Host
