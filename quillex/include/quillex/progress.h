// The caller's progress and cancel callback of every conversion, and the one helper through which
// the library and the host report to it.
#pragma once

#include <quillex/api.h>

#include <cstdint>

// Not reference counted and never owned by the library; only ReportProgress is ever called, so the
// three notifications do nothing unless a callback wants them.
class QUILLEX_API IProgressCallback
{
public:
    virtual ~IProgressCallback() = default;
    virtual void OnNotifyA(int) {}
    virtual void OnNotifyB(int) {}
    // percent in 0 to 100; false asks the conversion to stop (it then raises the user exception).
    virtual bool ReportProgress(int percent) = 0;
    virtual void OnNotifyC(int) {}
};

namespace QlxUtils
{
// One stage of a conversion. It reports its own 0 to 100 as the range [from, to] of the callback
// above it (none: nothing is reported and nothing stops), so that stages nest and the whole bar
// moves from 0 to 100 once. Every report also asks whether to go on: when the callback answers
// false, the stage raises the user exception (cancel) and never answers false itself, so a cancel
// always unwinds and nothing half-done is taken for finished.
class QUILLEX_API CProgressStage : public IProgressCallback
{
public:
    explicit CProgressStage(IProgressCallback* parent, int from = 0, int to = 100);

    // percent of this stage, held in 0 to 100.
    bool ReportProgress(int percent) override;
    // done of total units (bytes, paragraphs, entries), to the nearest percent; the stage's end
    // only once done reaches total.
    void Report(std::int64_t done, std::int64_t total);
    // Counts steps instead: after it, each ReportProgress is one of total steps, whatever percent
    // it carries (the export tree asks with 0 before every item it writes).
    void CountSteps(std::int64_t total);
    // Reports the end of the stage.
    void Done() { Report(1, 1); }

    // For a callback that is not a stage: false raises the user exception.
    static void Report(IProgressCallback* callback, int percent);

private:
    IProgressCallback* m_parent;
    int m_from;
    int m_to;
    std::int64_t m_steps = 0; // counting: the total, else 0
    std::int64_t m_done = 0;
};
} // namespace QlxUtils
