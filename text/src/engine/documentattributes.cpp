// Named data, string and object values of characters: read at one character, set exclusively or
// added over ranges. Writing interns the name, so that every strip shares one string per name.
#include "engine/attributenametable.h"
#include "engine/documentimpl.h"
#include "engine/documentpieces.h"

namespace Text
{
namespace
{
// Gives the paragraph and, through offset, the character's index within it; a position without a
// paragraph is an internal error.
CParagraph* ParagraphOnChar(ITextPosition* position, int& offset)
{
    KORV_ASSERT(position);
    const CTextPosition& engine = CTextPosition::FromInterface(position);
    CParagraph* paragraph = engine.GetParagraphObject();
    KORV_ASSERT(paragraph);
    offset = engine.GetOffset();
    return paragraph;
}

// The one path for all the setters and adders: the range is cut into one piece per paragraph, and
// each paragraph stores the value over its own offsets from begin to stop. With add false the
// value replaces what the name had there; with add true it is put beside it.
template <class T>
void PutOverRange(const Korv::CUnicodeString& name, const T& value, ITextPosition* start, ITextPosition* end,
                  bool add)
{
    KORV_ASSERT(start && end);
    // Interned once, ahead of the walk, so all the paragraphs touched receive the same string.
    const Korv::CUnicodeString& interned = CAttributeNameTable::Intern(name);
    ForEachPiece(start, end, false,
                 [&](CParagraph* paragraph, int begin, int stop)
                 {
                     paragraph->PutValue(interned, value, begin, stop, add);
                     return true;
                 });
}
} // namespace

int CTextDocument::GetDataAttribute(const Korv::CUnicodeString& name, ITextPosition* position)
{
    int offset = 0;
    // The call on the left sets offset before the argument is read, an order the language
    // guarantees since C++17; the 0 above is never used as a position. The name is passed as
    // given, since only writing interns it.
    return ParagraphOnChar(position, offset)->GetDataAt(name, offset);
}

void CTextDocument::SetDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                                     ITextPosition* end)
{
    // The type is spelled out so that the value is stored with a fixed width, whatever the
    // parameter's type.
    PutOverRange<std::int32_t>(name, value, start, end, false);
}

void CTextDocument::AddDataAttribute(const Korv::CUnicodeString& name, int value, ITextPosition* start,
                                     ITextPosition* end)
{
    PutOverRange<std::int32_t>(name, value, start, end, true);
}

Korv::CUnicodeString CTextDocument::GetStringAttribute(const Korv::CUnicodeString& name,
                                                       ITextPosition* position)
{
    int offset = 0;
    return ParagraphOnChar(position, offset)->GetStringAt(name, offset);
}

void CTextDocument::SetStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                                       ITextPosition* start, ITextPosition* end)
{
    // Here the value type is deduced from the argument, so no conversion takes place.
    PutOverRange(name, value, start, end, false);
}

void CTextDocument::AddStringAttribute(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value,
                                       ITextPosition* start, ITextPosition* end)
{
    PutOverRange(name, value, start, end, true);
}

Korv::IObject* CTextDocument::GetObjectAttribute(const Korv::CUnicodeString& name, ITextPosition* position)
{
    int offset = 0;
    return ParagraphOnChar(position, offset)->GetObjectAt(name, offset);
}

void CTextDocument::SetObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value,
                                       ITextPosition* start, ITextPosition* end)
{
    // The owning pointer lasts for the whole call, so the object stays alive while the paragraphs
    // take it one after another, even if replacing an old value drops another reference to it.
    PutOverRange(name, Korv::CPtr<Korv::IObject>(value), start, end, false);
}

void CTextDocument::AddObjectAttribute(const Korv::CUnicodeString& name, Korv::IObject* value,
                                       ITextPosition* start, ITextPosition* end)
{
    // Wrapped for the same reason as in SetObjectAttribute; both must pass the same pointer type
    // to reach the same kind of strip.
    PutOverRange(name, Korv::CPtr<Korv::IObject>(value), start, end, true);
}

// The engine's hyperlink, bookmark and picture getters come through here with their own
// positions; the paragraph is read without asking the position's interface.
Korv::IObject* CTextDocument::GetObjectAttributeDirect(const Korv::CUnicodeString& name,
                                                       ITextPosition* position)
{
    int offset = 0;
    return ParagraphOnChar(position, offset)->GetObjectAt(name, offset);
}
} // namespace Text
