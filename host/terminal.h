// What the host shows on the terminal: the progress bar on standard error, the cancel that Ctrl-C
// asks for, and text written to standard output as UTF-8.
#pragma once

#include <quillex/progress.h>

#include <korv/string.h>

#include <string>

namespace Host
{
// Ctrl-C asks the running conversion to stop at its next progress report; a second Ctrl-C ends
// the program at once.
void InstallCancelHandler();
bool IsCancelRequested();

// Reports to the caller's share of the whole bar: a stage covers [base, base + share) percent.
// The bar is drawn only when standard error is a terminal; it never touches standard output.
class CProgressBar : public IProgressCallback
{
public:
    CProgressBar();
    ~CProgressBar() override;
    CProgressBar(const CProgressBar&) = delete;
    CProgressBar& operator=(const CProgressBar&) = delete;

    void SetStage(int base, int share);
    // Removes the bar from the line, so that a message can follow.
    void Clear();

    void OnNotifyA(int) override {}
    void OnNotifyB(int) override {}
    bool ReportProgress(int percent) override;
    void OnNotifyC(int) override {}

private:
    void Draw(int percent);
    bool m_visible;
    bool m_drawn = false;
    int m_base = 0;
    int m_share = 100;
    int m_last = -1;
};

// The text as UTF-8, with CR LF and lone CR written as LF (a line end of the terminal).
std::string ToTerminalText(const Korv::CUnicodeString& text);
// The file name that the errors of standard output carry.
inline constexpr const char16_t* standardOutputName = u"<stdout>";
// Writes all bytes to standard output; a failed write (a closed pipe) raises the file exception.
void WriteStandardOutput(const std::string& bytes);
} // namespace Host
