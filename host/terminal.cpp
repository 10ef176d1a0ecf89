#include "terminal.h"

#include <korv/exception.h>
#include <korv/utf8.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace Host
{
namespace
{
volatile std::sig_atomic_t cancelRequested = 0;

void OnInterrupt(int)
{
    if (cancelRequested)
        _exit(130);
    cancelRequested = 1;
}

constexpr int barWidth = 30;
} // namespace

void InstallCancelHandler()
{
    struct sigaction action = {};
    action.sa_handler = &OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool IsCancelRequested()
{
    return cancelRequested != 0;
}

CProgressBar::CProgressBar() : m_visible(isatty(STDERR_FILENO) == 1) {}

CProgressBar::~CProgressBar()
{
    Clear();
}

void CProgressBar::SetStage(int base, int share)
{
    m_base = base;
    m_share = share;
}

bool CProgressBar::ReportProgress(int percent)
{
    const int whole = m_base + std::clamp(percent, 0, 100) * m_share / 100;
    if (whole != m_last)
        Draw(whole);
    return !IsCancelRequested();
}

void CProgressBar::Draw(int percent)
{
    m_last = percent;
    if (!m_visible)
        return;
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
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        FailStandardOutput(errno);
    if (std::fflush(stdout) != 0)
        FailStandardOutput(errno);
}
} // namespace Host
