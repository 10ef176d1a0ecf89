// Adapters between the library's own measures of work and the caller's progress callback.
#pragma once

#include <quillex/progress.h>

#include <korv/archive.h>

#include <vector>

namespace QlxUtils
{
// Stops the conversion with the user exception when the callback answers false.
void ReportOrCancel(IProgressCallback* progress, int percent);

// An adapter in front of the caller's callback (or none): the notifications pass through.
class CProgressCallbackAdapter : public IProgressCallback
{
public:
    explicit CProgressCallbackAdapter(IProgressCallback* parent) : m_parent(parent) {}
    void OnNotifyA(int value) override;
    void OnNotifyB(int value) override;
    void OnNotifyC(int value) override;

protected:
    IProgressCallback* m_parent;
};

// Reports how much of an archive has been read, as 0 to 99; the owner reports 100 when done.
class CArchiveProgressCallback : public CProgressCallbackAdapter
{
public:
    using CProgressCallbackAdapter::CProgressCallbackAdapter;
    bool ReportProgress(int percent) override;
    bool ReportPosition(const Korv::CArchive& archive);

private:
    int m_last = 0;
};

// Maps the progress of one stage into the whole range, each stage weighing its share in percent.
class CSplitProgressCallback : public CProgressCallbackAdapter
{
public:
    using CProgressCallbackAdapter::CProgressCallbackAdapter;
    bool ReportProgress(int percent) override;

    std::vector<int>& Weights() { return m_weights; }
    void SetStage(int stage) { m_stage = stage; }
    int GetStage() const { return m_stage; }

private:
    std::vector<int> m_weights;
    int m_stage = 0;
};
} // namespace QlxUtils
