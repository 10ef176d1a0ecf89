// Markers, string attributes and aux strings (named texts kept in aux bodies) over the storage
// objects. Null objects and values of the wrong class are internal errors.
#pragma once

#include "general/storage.h"

#include <text/attributedobject.h>

#include <korv/array.h>
#include <korv/exception.h>
#include <korv/string.h>

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Quillex
{
// The attribute of an aux body that names its aux string.
inline constexpr const char16_t* auxStringAttributeName = u"ZVK.Qlx.AuxString";
// The marker of an aux body whose text readers take for part of the text at its anchor: the
// caption of a picture's frame, the text of a slide's diagram. The plain text writes it there.
inline constexpr const char16_t* runningTextAttributeName = u"ZVK.Qlx.RunningText";

// With set, a new marker under the name; without, the name's entry removed.
void SetMarkAttribute(bool set, Text::IAttributedObject* object, const Korv::CUnicodeString& name);
bool HasMarkAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name);

// The value of the storage of type T under the name; false when nothing is stored there. A null
// object, or a value of another class, is an internal error.
template <class T> bool TryGetStoredValue(Text::IAttributedObject* object, const Korv::CUnicodeString& name, T& out)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    Korv::IObject* value = object->GetAttribute(name);
    if (!value)
        return false;
    auto* storage = dynamic_cast<CObjectStorage<T>*>(value);
    if (!storage)
        KORV_INTERNAL_ERROR();
    out = storage->value;
    return true;
}

// The document of the position's paragraph; a position without one is an internal error.
Text::ITextDocument* GetPositionDocument(Text::ITextPosition* position);
// The value of the int storage that the position carries under the name; false when it carries
// none there.
bool TryGetIntStorageAt(Text::ITextPosition* position, const Korv::CUnicodeString& name, int& value);

// False when nothing is stored under the name.
bool TryGetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name,
                           Korv::CUnicodeString& out);
// Empty when absent.
Korv::CUnicodeString GetStringAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name);

// A new aux body anchored at the block, or over [start, end), holding the text under the name.
void AddAuxString(Text::IBlock* block, const Korv::CUnicodeString& name, const Korv::CUnicodeString& text);
void AddAuxStringAt(Text::ITextPosition* start, Text::ITextPosition* end, const Korv::CUnicodeString& name,
                    const Korv::CUnicodeString& text);
// Names the body and gives it one paragraph with the text.
void AddAuxStringBody(Text::IAuxBody* body, const Korv::CUnicodeString& name, const Korv::CUnicodeString& text);

// The text of the first anchored body of the name, without its final paragraph mark; empty when none.
Korv::CUnicodeString GetAuxStringTextIn(Text::IBlock* block, const Korv::CUnicodeString& name);
Korv::CUnicodeString GetAuxStringText(Text::ITextPosition* position, const Korv::CUnicodeString& name);
// The names of the anchored bodies that carry one, in body order, in place of the array's content.
void GetAuxStringNamesIn(Text::IBlock* block, Korv::CArray<Korv::CUnicodeString>& names);
void GetAuxStringNames(Text::ITextPosition* position, Korv::CArray<Korv::CUnicodeString>& names);
// The first anchored body of the name, or null.
Text::IAuxBody* FindAuxStringIn(Text::IBlock* block, const Korv::CUnicodeString& name);
Text::IAuxBody* FindAuxString(Text::ITextPosition* position, const Korv::CUnicodeString& name);
} // namespace Quillex
