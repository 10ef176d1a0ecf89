#include "general/progresscallbacks.h"

#include <text/block.h>
#include <text/cachedcast.h>
#include <text/paragraph.h>

#include <algorithm>

namespace QlxUtils
{
CProgressStage::CProgressStage(IProgressCallback* parent, int from, int to)
    : m_parent(parent), m_from(std::clamp(from, 0, 100)), m_to(std::clamp(to, m_from, 100))
{
}

bool CProgressStage::ReportProgress(int percent)
{
    if (m_steps > 0)
    {
        Report(std::min(m_done + 1, m_steps), m_steps);
        return true;
    }
    Report(std::clamp(percent, 0, 100), 100);
    return true;
}

void CProgressStage::Report(std::int64_t done, std::int64_t total)
{
    if (m_steps > 0)
        m_done = done;
    if (total <= 0)
    {
        done = 0;
        total = 1;
    }
    done = std::clamp<std::int64_t>(done, 0, total);
    // The stage's share to the nearest percent, halves up (64 bits hold any file size times 200),
    // but its end only when the work is done: 100 while a node or a line is left would tell the
    // caller that it has finished.
    const std::int64_t span = m_to - m_from;
    std::int64_t share = (2 * span * done + total) / (2 * total);
    if (done < total && share == span && span > 0)
        --share;
    Report(m_parent, m_from + static_cast<int>(share));
}

void CProgressStage::CountSteps(std::int64_t total)
{
    m_steps = std::max<std::int64_t>(total, 0);
    m_done = 0;
}

void CProgressStage::Report(IProgressCallback* callback, int percent)
{
    if (callback && !callback->ReportProgress(percent))
        Korv::ThrowUserException();
}

int CProgressFile::Read(void* buffer, int count)
{
    const int read = m_file.Read(buffer, count);
    if (m_stage)
        m_stage->Report(m_file.GetPosition(), m_file.GetLength());
    else
        CCancelScope::Check();
    return read;
}

void CProgressFile::Write(const void* buffer, int count)
{
    m_file.Write(buffer, count);
    if (m_stage)
        m_stage->Report(0, 1);
    else
        CCancelScope::Check();
}

std::int64_t CountParagraphs(Text::IBlock* block)
{
    std::int64_t count = Text::CachedCast<Text::IParagraph>(block) ? 1 : 0;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        count += CountParagraphs(child);
    return count;
}

namespace
{
thread_local CCancelScope* currentCancelScope = nullptr;
}

CCancelScope::CCancelScope(IProgressCallback* parent) : m_parent(parent), m_outer(currentCancelScope)
{
    currentCancelScope = this;
}

CCancelScope::~CCancelScope()
{
    currentCancelScope = m_outer;
}

bool CCancelScope::ReportProgress(int percent)
{
    // The parts of a run measure their own way (an XML part's bytes, a page's nodes); the bar the
    // caller sees holds the furthest point any of them reached.
    m_last = std::max(m_last, percent);
    return m_parent ? m_parent->ReportProgress(m_last) : true;
}

void CCancelScope::Poll()
{
    CCancelScope* scope = currentCancelScope;
    if (scope && ++scope->m_polls % pollInterval == 0)
        Check();
}

void CCancelScope::Check()
{
    if (CCancelScope* scope = currentCancelScope)
        CProgressStage::Report(scope->m_parent, scope->m_last);
}

} // namespace QlxUtils
