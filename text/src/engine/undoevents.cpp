/*
 * Saves the state of a block or aux body around an edit and puts it back on undo. A recording
 * function passes Hand a callback that builds the event, so the old state is read only when the
 * document has a receiver. The set, detach and delete events copy what the edit is about to
 * destroy and must be recorded before it; attach and add events are recorded after it. Undo
 * expects the tree or list to be as it was right after the recorded change, so events have to be
 * undone newest first.
 */
#include "engine/undoevents.h"

#include "engine/blockimpl.h"
#include "engine/documentimpl.h"

#include <text/block.h>
#include <text/body.h>
#include <text/style.h>

#include <functional>

namespace Text
{
void Hand(ITextDocument* document, const std::function<Korv::CPtr<IUndoEvent>()>& make)
{
    if (!document)
        return;
    // Only a temporary holds the new event until AddEvent returns, so a receiver that keeps it
    // must take its own reference.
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
             // Parent and previous sibling are read while the block is still linked; after the
             // removal its old place could no longer be read from it.
             return Korv::CPtr<IUndoEvent>(
                 new CBlockDetachUndoEvent(block, block->GetParent(), block->GetPrevious()));
         });
}

namespace
{
template <class E> void RecordBlockEvent(ITextDocument* document, IBlock* block)
{
    KORV_ASSERT(block);
    Hand(document, [&] { return Korv::CPtr<IUndoEvent>(new E(block)); });
}
} // namespace

void RecordBlockSetStyleUndo(ITextDocument* document, IBlock* block)
{
    RecordBlockEvent<CBlockSetStyleUndoEvent>(document, block);
}

void RecordBlockSetCharFormatUndo(ITextDocument* document, IBlock* block)
{
    RecordBlockEvent<CBlockSetCharFormatUndoEvent>(document, block);
}

void RecordBlockSetBlockFormatUndo(ITextDocument* document, IBlock* block)
{
    RecordBlockEvent<CBlockSetBlockFormatUndoEvent>(document, block);
}

CBlockHold::CBlockHold(IBlock* block) : m_block(block), m_held(block->RefCount() > 0 ? block : nullptr) {}

CBlockSetStyleUndoEvent::CBlockSetStyleUndoEvent(IBlock* block) : m_block(block), m_style(block->GetStyle())
{
}

void CBlockSetStyleUndoEvent::Undo()
{
    m_block.Get()->SetStyle(m_style.Get());
}

CBlockSetCharFormatUndoEvent::CBlockSetCharFormatUndoEvent(IBlock* block)
    : m_block(block), m_format(block->GetCharFormat(false)),
      m_hadOwn(CBlock::FromInterface(block)->HasOwnCharFormat())
{
}

void CBlockSetCharFormatUndoEvent::Undo()
{
    if (m_hadOwn)
        m_block.Get()->SetCharFormat(m_format);
    else
        CBlock::FromInterface(m_block.Get())->RemoveOwnCharFormat();
}

CBlockSetBlockFormatUndoEvent::CBlockSetBlockFormatUndoEvent(IBlock* block)
    : m_block(block), m_format(block->GetBlockFormat(false)),
      m_hadOwn(CBlock::FromInterface(block)->HasOwnBlockFormat())
{
}

void CBlockSetBlockFormatUndoEvent::Undo()
{
    if (m_hadOwn)
        m_block.Get()->SetBlockFormat(m_format);
    else
        CBlock::FromInterface(m_block.Get())->RemoveOwnBlockFormat();
}

void CBlockAttachUndoEvent::Undo()
{
    // The parent is looked up now, not when the event was recorded, so the block must still be
    // attached when this runs. m_block keeps the block alive once the parent lets go of it.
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
    // With children A, B, C, removing B stores A, and undo links B after A; removing A stores
    // null, and undo puts it first.
    if (m_previous)
        m_previous->InsertAfter(m_block.Get());
    else
        m_parent->PrependChild(m_block.Get());
}

void RecordDeleteAuxBlockUndo(ITextDocument* document, IBlock* block, IAuxBody* aux, int index)
{
    Hand(document, [&] { return Korv::CPtr<IUndoEvent>(new CDeleteAuxBlockUndoEvent(block, aux, index)); });
}

CDeleteAuxBlockUndoEvent::CDeleteAuxBlockUndoEvent(IBlock* block, IAuxBody* aux, int index)
    : m_block(block), m_aux(aux), m_index(index)
{
}

void CDeleteAuxBlockUndoEvent::Undo()
{
    CBlock::FromInterface(m_block.Get())->InsertAuxBody(m_aux.Get(), m_index);
}

void RecordAddAuxUndo(ITextDocument* document, IAuxBody* aux)
{
    KORV_ASSERT(aux);
    Hand(document, [&] { return Korv::CPtr<IUndoEvent>(new CAddAuxUndoEvent(aux)); });
}

void RecordDeleteAuxUndo(ITextDocument* document, IAuxBody* aux)
{
    KORV_ASSERT(aux);
    Hand(document, [&] { return Korv::CPtr<IUndoEvent>(new CDeleteAuxUndoEvent(document, aux)); });
}

// An anchored aux body is deleted through its anchor, one without an anchor through the document,
// so m_document stays null in the anchored case.
CAddAuxUndoEvent::CAddAuxUndoEvent(IAuxBody* aux)
    : m_aux(aux), m_anchor(aux->GetAnchorParagraph()), m_document(nullptr)
{
    if (m_anchor)
        CBlock::FromInterface(m_anchor); // only the engine's blocks anchor aux bodies
    else
        m_document = aux->GetDocument();
}

void CAddAuxUndoEvent::Undo()
{
    if (m_anchor)
    {
        m_anchor->DeleteAuxBody(m_aux);
        return;
    }
    KORV_ASSERT(m_document);
    m_document->DeleteAuxBody(m_aux);
}

// The index has to be read while the collection still lists the aux body. The counted m_aux then
// keeps the body alive while it is unlisted.
CDeleteAuxUndoEvent::CDeleteAuxUndoEvent(ITextDocument* document, IAuxBody* aux)
    : m_aux(aux), m_document(document),
      m_index(CTextDocument::FromInterface(document).GetAuxBodies().IndexOf(aux))
{
}

void CDeleteAuxUndoEvent::Undo()
{
    CTextDocument::FromInterface(m_document).GetAuxBodies().InsertAt(m_aux.Get(), m_index);
}
} // namespace Text
