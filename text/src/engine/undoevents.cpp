#include "engine/undoevents.h"

#include "engine/documentimpl.h"

#include <text/block.h>

#include <functional>

namespace Text
{
void Hand(ITextDocument* document, const std::function<Korv::CPtr<IUndoEvent>()>& make)
{
    if (!document)
        return;
    if (IUndoReceiver* receiver = CTextDocument::FromInterface(document).GetUndoReceiver())
        receiver->AddEvent(make().Get());
}

void RecordBlockAttachUndo(ITextDocument* document, IBlock* block)
{
    Hand(document, [&] { return Korv::CPtr<IUndoEvent>(new CBlockAttachUndoEvent(block)); });
}

void RecordBlockDetachUndo(ITextDocument* document, IBlock* block)
{
    Hand(document,
         [&]
         {
             return Korv::CPtr<IUndoEvent>(
                 new CBlockDetachUndoEvent(block, block->GetParent(), block->GetPrevious()));
         });
}

void CBlockAttachUndoEvent::Undo()
{
    IBlock* parent = m_block->GetParent();
    KORV_ASSERT(parent);
    parent->RemoveChild(m_block.Get());
}

CBlockDetachUndoEvent::CBlockDetachUndoEvent(IBlock* block, IBlock* parent, IBlock* previous)
    : m_block(block), m_parent(parent), m_previous(previous)
{
}

void CBlockDetachUndoEvent::Undo()
{
    if (m_previous)
        m_previous->InsertAfter(m_block.Get());
    else
        m_parent->PrependChild(m_block.Get());
}
} // namespace Text
