// Undo events of the block tree and their recording functions. Each event reverses one change
// through the ordinary editing operations; the document hands it to its receiver, if it has one.
#pragma once

#include <text/api.h>
#include <text/formats.h>
#include <text/undo.h>

#include <korv/object.h>

#include <functional>

namespace Text
{
class IAuxBody;
class IBlock;
class IStyle;
class ITextDocument;

// Makes the event and hands it to the document's receiver, when the document has one; a block
// or paragraph in no document (null) records nothing.
TEXT_API void Hand(ITextDocument* document, const std::function<Korv::CPtr<IUndoEvent>()>& make);

// After a block was linked and attached; undoing removes it from its parent again.
TEXT_API void RecordBlockAttachUndo(ITextDocument* document, IBlock* block);
// Before a block is removed; undoing links it again after its previous sibling, or first.
TEXT_API void RecordBlockDetachUndo(ITextDocument* document, IBlock* block);

// Before a block's own style, character format or block format changes; undoing sets the old one.
TEXT_API void RecordBlockSetStyleUndo(ITextDocument* document, IBlock* block);
TEXT_API void RecordBlockSetCharFormatUndo(ITextDocument* document, IBlock* block);
TEXT_API void RecordBlockSetBlockFormatUndo(ITextDocument* document, IBlock* block);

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

// Before an aux body leaves the block's list at the index; undoing puts it back there.
TEXT_API void RecordDeleteAuxBlockUndo(ITextDocument* document, IBlock* block, IAuxBody* aux, int index);

// After the document's collection lists an aux body; undoing deletes it from its anchor.
TEXT_API void RecordAddAuxUndo(ITextDocument* document, IAuxBody* aux);
// Before the collection unlists an aux body; undoing lists it again at its index.
TEXT_API void RecordDeleteAuxUndo(ITextDocument* document, IAuxBody* aux);

// Holds its block counted once someone holds the block. A paragraph that records while it is
// still being constructed has no holder yet: a reference taken then would destroy it as soon as
// the receiver dropped the event.
class TEXT_API CBlockHold
{
public:
    explicit CBlockHold(IBlock* block);
    IBlock* Get() const { return m_block; }

private:
    IBlock* m_block;
    Korv::CPtr<IBlock> m_held;
};

class TEXT_API CBlockSetStyleUndoEvent : public IUndoEvent
{
public:
    explicit CBlockSetStyleUndoEvent(IBlock* block);
    void Undo() override;

private:
    CBlockHold m_block;
    Korv::CPtr<IStyle> m_style;
};

class TEXT_API CBlockSetCharFormatUndoEvent : public IUndoEvent
{
public:
    explicit CBlockSetCharFormatUndoEvent(IBlock* block);
    void Undo() override;

private:
    CBlockHold m_block;
    CCharFormat m_format;
    bool m_hadOwn; // none before: undoing leaves none rather than an own copy of the empty one
};

class TEXT_API CBlockSetBlockFormatUndoEvent : public IUndoEvent
{
public:
    explicit CBlockSetBlockFormatUndoEvent(IBlock* block);
    void Undo() override;

private:
    CBlockHold m_block;
    CBlockFormat m_format;
    bool m_hadOwn;
};

class TEXT_API CAddAuxUndoEvent : public IUndoEvent
{
public:
    explicit CAddAuxUndoEvent(IAuxBody* aux);
    void Undo() override;

private:
    IAuxBody* m_aux;
    IBlock* m_anchor;
    ITextDocument* m_document;
};

class TEXT_API CDeleteAuxUndoEvent : public IUndoEvent
{
public:
    CDeleteAuxUndoEvent(ITextDocument* document, IAuxBody* aux);
    void Undo() override;

private:
    Korv::CPtr<IAuxBody> m_aux;
    ITextDocument* m_document;
    int m_index;
};

class TEXT_API CDeleteAuxBlockUndoEvent : public IUndoEvent
{
public:
    CDeleteAuxBlockUndoEvent(IBlock* block, IAuxBody* aux, int index);
    void Undo() override;

private:
    Korv::CPtr<IBlock> m_block;
    Korv::CPtr<IAuxBody> m_aux;
    int m_index;
};
} // namespace Text
