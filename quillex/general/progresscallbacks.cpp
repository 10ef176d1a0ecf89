#include "general/progresscallbacks.h"

namespace QlxUtils
{
void ReportOrCancel(IProgressCallback* progress, int percent)
{
    if (progress && !progress->ReportProgress(percent))
        Korv::ThrowUserException();
}

void CProgressCallbackAdapter::OnNotifyA(int value)
{
    if (m_parent)
        m_parent->OnNotifyA(value);
}

void CProgressCallbackAdapter::OnNotifyB(int value)
{
    if (m_parent)
        m_parent->OnNotifyB(value);
}

void CProgressCallbackAdapter::OnNotifyC(int value)
{
    if (m_parent)
        m_parent->OnNotifyC(value);
}

bool CArchiveProgressCallback::ReportProgress(int percent)
{
    if (!m_parent)
        return true;
    m_last = percent;
    return m_parent->ReportProgress(percent);
}

bool CArchiveProgressCallback::ReportPosition(const Korv::CArchive& archive)
{
    if (!m_parent)
        return true;
    const std::int64_t length = archive.GetLength();
    if (length <= 0)
        return true;
    const std::int64_t value = archive.GetPosition() * 99 / length;
    if (value > m_last)
    {
        if (value < 0 || value > 99)
            KORV_INTERNAL_ERROR();
        m_last = static_cast<int>(value);
    }
    return m_parent->ReportProgress(m_last);
}

bool CSplitProgressCallback::ReportProgress(int percent)
{
    if (m_stage < 0 || m_stage >= static_cast<int>(m_weights.size()))
        KORV_INTERNAL_ERROR();
    int base = 0;
    for (int i = 0; i < m_stage; ++i)
        base += m_weights[static_cast<size_t>(i)];
    const int value = base + percent * m_weights[static_cast<size_t>(m_stage)] / 100;
    return m_parent ? m_parent->ReportProgress(value) : true;
}
} // namespace QlxUtils
