// Undo events of the block tree and their recording functions. Each event reverses one change
// through the ordinary editing operations; the document hands it to its receiver, if it has one.
#pragma once

#include <text/api.h>
#include <text/undo.h>

#include <korv/object.h>

#include <functional>

namespace Text
{
class IBlock;
class ITextDocument;

// Makes the event and hands it to the document's receiver, when the document has one; a block
// or paragraph in no document (null) records nothing.
TEXT_API void Hand(ITextDocument* document, const std::function<Korv::CPtr<IUndoEvent>()>& make);

// After a block was linked and attached; undoing removes it from its parent again.
TEXT_API void RecordBlockAttachUndo(ITextDocument* document, IBlock* block);
// Before a block is removed; undoing links it again after its previous sibling, or first.
TEXT_API void RecordBlockDetachUndo(ITextDocument* document, IBlock* block);

class TEXT_API CBlockAttachUndoEvent : public IUndoEvent
{
public:
    explicit CBlockAttachUndoEvent(IBlock* block) : m_block(block) {}
    void Undo() override;

private:
    Korv::CPtr<IBlock> m_block;
};

class TEXT_API CBlockDetachUndoEvent : public IUndoEvent
{
public:
    CBlockDetachUndoEvent(IBlock* block, IBlock* parent, IBlock* previous);
    void Undo() override;

private:
    Korv::CPtr<IBlock> m_block;
    Korv::CPtr<IBlock> m_parent;
    Korv::CPtr<IBlock> m_previous;
};
} // namespace Text
