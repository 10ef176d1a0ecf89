// Undo: a host gives a document a receiver, and the engine hands it one event per elementary
// change. Undoing an event makes the inverse change through the ordinary editing operations.
#pragma once

#include <text/api.h>

#include <korv/object.h>

namespace Text
{
class TEXT_API IUndoEvent : public virtual Korv::IObject
{
public:
    virtual void Undo() = 0;
};

// The host's object; the engine calls only these two.
class TEXT_API IUndoReceiver : public virtual Korv::IObject
{
public:
    // The document or parallel text holding the receiver is being destroyed.
    virtual void OnSourceDestroyed() = 0;
    virtual void AddEvent(IUndoEvent* event) = 0;
};

class TEXT_API IUndoable : public virtual Korv::IObject
{
public:
    // Null, or a second receiver while one is set, is an internal error.
    virtual void SetUndoReceiver(IUndoReceiver* receiver) = 0;
    // The receiver (null when none); recording stops until one is set again.
    virtual Korv::CPtr<IUndoReceiver> DetachUndoReceiver() = 0;
    // No reference is added.
    virtual IUndoReceiver* GetUndoReceiver() = 0;
};
} // namespace Text
