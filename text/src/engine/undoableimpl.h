// The one undo-receiver hook of a document or parallel text.
#pragma once

#include <text/undo.h>

#include <korv/base.h>

#include <utility>

namespace Text
{
class CUndoableImpl : public virtual IUndoable
{
public:
    void SetUndoReceiver(IUndoReceiver* receiver) override
    {
        KORV_ASSERT(receiver && !m_receiver);
        m_receiver = receiver;
    }
    Korv::CPtr<IUndoReceiver> DetachUndoReceiver() override { return std::exchange(m_receiver, nullptr); }
    IUndoReceiver* GetUndoReceiver() override { return m_receiver.Get(); }

protected:
    // For the owner's destructor: the receiver is taken out and told, once.
    void ReleaseUndoReceiver()
    {
        if (Korv::CPtr<IUndoReceiver> receiver = DetachUndoReceiver())
            receiver->OnSourceDestroyed();
    }

private:
    Korv::CPtr<IUndoReceiver> m_receiver;
};
} // namespace Text
