/*
 * Hangs markers and named auxiliary strings on text objects and finds them again. An auxiliary
 * string is an aux body that carries its name as an attribute and its text in a paragraph. Lookups
 * by block and by position share one walk: VisitBodiesIn or VisitBodiesAt supplies the bodies,
 * VisitNamedBodies passes on those with a name, and FindNamed or CollectNames decides when to
 * stop. A null block or position is an internal error, while a name that is not found is an
 * ordinary result: a null body, or empty text.
 */
#include "general/storagefunctions.h"

#include "general/storage.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <functional>

namespace Quillex
{
// The position must lie in a paragraph that belongs to a document; a gap in that chain is an
// internal error, so callers use the result without a test.
Text::ITextDocument* GetPositionDocument(Text::ITextPosition* position)
{
    if (!position)
        KORV_INTERNAL_ERROR();
    Text::IParagraph* paragraph = position->GetParagraph();
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = paragraph->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    return document;
}

// False means nothing is stored under the name, and value then keeps what the caller put there. An
// object of another class is an internal error, even a CInt64Storage: the number is not converted.
bool TryGetIntStorageAt(Text::ITextPosition* position, const Korv::CUnicodeString& name, int& value)
{
    Korv::IObject* object = GetPositionDocument(position)->GetObjectAttribute(name, position);
    if (!object)
        return false;
    auto* stored = dynamic_cast<CIntStorage*>(object);
    if (!stored)
        KORV_INTERNAL_ERROR();
    value = stored->value;
    return true;
}

namespace
{
// Called for each anchored body that carries an aux-string name, in body order, until it answers true.
using BodyVisitor = std::function<bool(Text::IAuxBody&, const Korv::CUnicodeString& name)>;

// A body's aux-string name; false for a body that carries none.
bool AuxStringName(Text::IAuxBody& body, Korv::CUnicodeString& name)
{
    return TryGetStringAttribute(&body, auxStringAttributeName, name);
}

// count is taken once before the walk, so visit must not add or remove bodies. A body without a
// name is passed over, but a null body is an internal error.
void VisitNamedBodies(int count, const std::function<Text::IAuxBody*(int)>& get, const BodyVisitor& visit)
{
    for (int i = 0; i < count; ++i)
    {
        Text::IAuxBody* body = get(i);
        if (!body)
            KORV_INTERNAL_ERROR();
        Korv::CUnicodeString name;
        if (AuxStringName(*body, name) && visit(*body, name))
            return;
    }
}

void VisitBodiesIn(Text::IBlock* block, const BodyVisitor& visit)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    VisitNamedBodies(block->GetAuxBodyCount(), [block](int i) { return block->GetAuxBody(i); }, visit);
}

void VisitBodiesAt(Text::ITextPosition* position, const BodyVisitor& visit)
{
    Text::ITextDocument* document = GetPositionDocument(position);
    VisitNamedBodies(document->GetAuxBodyCountAt(position),
                     [document, position](int i) { return document->GetAuxBodyAt(position, i); }, visit);
}

// Answering true ends the walk, so with two bodies of the same name the first in body order is
// found.
Text::IAuxBody* FindNamed(const std::function<void(const BodyVisitor&)>& walk, const Korv::CUnicodeString& name)
{
    Text::IAuxBody* found = nullptr;
    walk([&](Text::IAuxBody& body, const Korv::CUnicodeString& bodyName) {
        if (bodyName != name)
            return false;
        found = &body;
        return true;
    });
    return found;
}

// The body's text without its final paragraph mark.
Korv::CUnicodeString BodyText(Text::IAuxBody* body)
{
    // Lets callers pass the result of a search straight in: a missing body reads as empty text.
    if (!body)
        return {};
    Text::ITextDocument* document = body->GetDocument();
    Korv::CPtr<Text::ITextRange> range = body->GetRange();
    if (!document || !range)
        KORV_INTERNAL_ERROR();
    // One step back from the end leaves out the paragraph mark: a body of "abc" and its mark spans
    // four positions, and three characters are returned.
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(range->GetEnd(), -1);
    return document->GetText(range->GetStart(), end.Get(), 0);
}

// Answers false throughout, so the walk reaches the last body. Names keep body order and
// duplicates stay in. The caller's array is replaced, not extended, and not before the walk is
// over.
void CollectNames(const std::function<void(const BodyVisitor&)>& walk, Korv::CArray<Korv::CUnicodeString>& names)
{
    Korv::CArray<Korv::CUnicodeString> found;
    walk([&](Text::IAuxBody&, const Korv::CUnicodeString& name) {
        found.Add(name);
        return false;
    });
    names = std::move(found);
}
} // namespace

void SetMarkAttribute(bool set, Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    // The temporary pointer holds the new marker until the call returns, so SetAttribute has to
    // take its own reference for the marker to last. Clearing passes null, which HasMarkAttribute
    // reads as not set.
    object->SetAttribute(name, set ? Korv::CPtr<CMarkAttribute>(new CMarkAttribute).Get() : nullptr);
}

bool HasMarkAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    Korv::IObject* value = object->GetAttribute(name);
    if (!value)
        return false;
    // Another kind of object under a marker's name is an internal error rather than a plain false.
    if (!dynamic_cast<CMarkAttribute*>(value))
        KORV_INTERNAL_ERROR();
    return true;
}

bool TryGetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name,
                           Korv::CUnicodeString& out)
{
    return TryGetStoredValue(object, name, out);
}

// A missing attribute and a stored empty string look alike here; TryGetStringAttribute tells them
// apart.
Korv::CUnicodeString GetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name)
{
    Korv::CUnicodeString value;
    TryGetStringAttribute(object, name, value);
    return value;
}

void AddAuxString(Text::IBlock* block, const Korv::CUnicodeString& name, const Korv::CUnicodeString& text)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    AddAuxStringBody(block->CreateAuxBody(), name, text);
}

// The document is taken from start, so end has to be a position in the same one.
void AddAuxStringAt(Text::ITextPosition* start, Text::ITextPosition* end, const Korv::CUnicodeString& name,
                    const Korv::CUnicodeString& text)
{
    AddAuxStringBody(GetPositionDocument(start)->CreateAuxBody(start, end), name, text);
}

// Gives a new body its name, one paragraph and the text. BodyText later relies on this shape when
// it drops the last paragraph mark.
void AddAuxStringBody(Text::IAuxBody* body, const Korv::CUnicodeString& name, const Korv::CUnicodeString& text)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IBlock> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    // Stored as copyable, so Duplicate hands on the name when the attribute is copied.
    body->SetAttribute(auxStringAttributeName,
                       Korv::CPtr<CObjectStorage<Korv::CUnicodeString>>(new CObjectStorage<Korv::CUnicodeString>(name, true)).Get());
    // The paragraph joins the body before its range is asked for, because the insertion below
    // needs positions inside the document.
    body->AppendChild(paragraph.Get());
    Text::ITextDocument* document = body->GetDocument();
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!document || !range)
        KORV_INTERNAL_ERROR();
    // The new paragraph holds just its mark, so one step back from the end is the place in front
    // of it. With the same position as start and end, ReplaceText inserts and removes nothing, and
    // the mark stays last.
    Korv::CPtr<Text::ITextPosition> beforeMark = document->CreateMovedPosition(range->GetEnd(), -1);
    document->ReplaceText(text, beforeMark.Get(), beforeMark.Get(), nullptr, 0);
}

// Empty text can mean a missing string or one stored empty; FindAuxStringIn gives null for the
// missing one alone.
Korv::CUnicodeString GetAuxStringTextIn(Text::IBlock* block, const Korv::CUnicodeString& name)
{
    return BodyText(FindAuxStringIn(block, name));
}

Korv::CUnicodeString GetAuxStringText(Text::ITextPosition* position, const Korv::CUnicodeString& name)
{
    return BodyText(FindAuxString(position, name));
}

void GetAuxStringNamesIn(Text::IBlock* block, Korv::CArray<Korv::CUnicodeString>& names)
{
    CollectNames([block](const BodyVisitor& visit) { VisitBodiesIn(block, visit); }, names);
}

void GetAuxStringNames(Text::ITextPosition* position, Korv::CArray<Korv::CUnicodeString>& names)
{
    CollectNames([position](const BodyVisitor& visit) { VisitBodiesAt(position, visit); }, names);
}

Text::IAuxBody* FindAuxStringIn(Text::IBlock* block, const Korv::CUnicodeString& name)
{
    return FindNamed([block](const BodyVisitor& visit) { VisitBodiesIn(block, visit); }, name);
}

Text::IAuxBody* FindAuxString(Text::ITextPosition* position, const Korv::CUnicodeString& name)
{
    return FindNamed([position](const BodyVisitor& visit) { VisitBodiesAt(position, visit); }, name);
}
} // namespace Quillex
