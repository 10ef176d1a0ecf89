// What the host shows on the terminal: the progress bar on standard error, the cancel that Ctrl-C
// and SIGTERM ask for, and text written to standard output as UTF-8.
#pragma once

#include <quillex/progress.h>

#include <korv/string.h>

#include <exception>
#include <string>

namespace Host
{
// SIGINT, SIGTERM and SIGHUP are taken by a thread of their own, so a signal never interrupts the
// conversion where it stands. While a conversion runs (CCancellable), the first one only asks it to
// stop: the next progress report raises the cancel, which unwinds and lets every owner remove its
// temporary files. Any other signal, and the first one outside a conversion, ends the program at
// once after removing the temporary files and folders the base library still lists. SIGPIPE is
// ignored, so a closed standard output is a failed write (CBrokenPipe).
void InstallSignalHandling();
bool IsCancelRequested();
// The exit status for the signal that asked to stop: 128 + its number.
int CancelStatus();

// Marks the time a conversion can be cancelled.
class CCancellable
{
public:
    CCancellable();
    ~CCancellable();
    CCancellable(const CCancellable&) = delete;
    CCancellable& operator=(const CCancellable&) = delete;
};

// The whole conversion's bar, drawn only when standard error is a terminal; it never touches
// standard output. It answers false once a cancel was asked for.
//
// For the tests that cancel at each stage: QUILLEX_TEST_SIGNAL_AT="PERCENT:SIGNAL[:COUNT]" makes the
// bar send itself the signal (COUNT times, default once) when the conversion first reaches PERCENT,
// and wait until the signal was taken, so the cancel comes through exactly that report.
class CProgressBar : public IProgressCallback
{
public:
    CProgressBar();
    ~CProgressBar() override;
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    // Removes the bar from the line, so that a message can follow.
    void Clear();
    bool ReportProgress(int percent) override;

private:
    void Draw(int percent);
    void SignalForTest();
    bool m_visible;
    int m_signalAt = -1;
    int m_signal = 0;
    int m_signalCount = 0;
    bool m_drawn = false;
    int m_last = -1;
};

// Standard output was closed by its reader.
class CBrokenPipe : public std::exception
{
public:
    const char* what() const noexcept override { return "broken pipe"; }
};
constexpr int exitBrokenPipe = 128 + 13;

// The text as UTF-8, with CR LF and lone CR written as LF (a line end of the terminal).
std::string ToTerminalText(const Korv::CUnicodeString& text);
// The file name that the errors of standard output carry.
inline constexpr const char16_t* standardOutputName = u"<stdout>";
// Writes all bytes to standard output; a closed pipe raises CBrokenPipe, another failed write the
// file exception.
void WriteStandardOutput(const std::string& bytes);
} // namespace Host
