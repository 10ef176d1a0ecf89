// A walk that cuts a range of text into pieces of uniform formatting, ending a piece only at the
// kinds of change its flags choose and at changes of the attributes it names.
#pragma once

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class IAttributePattern;
class ITextDocument;
class ITextPosition;
class ITextRange;
} // namespace Text

namespace Quillex
{
class CTextIterator
{
public:
    enum TBreak : int
    {
        breakCharFormat = 0x1,
        breakCharStyle = 0x2,
        breakHyperLink = 0x4, // "ZVK.Text.HREF"
        breakBookmark = 0x8,  // "ZVK.Text.BM"
        breakPicture = 0x10,  // "ZVK.Text.Pct"
    };

    CTextIterator(Text::ITextRange* range, int flags);
    virtual ~CTextIterator();
    CTextIterator(const CTextIterator&) = delete;
    CTextIterator& operator=(const CTextIterator&) = delete;

    // Whether a differing object value of a listed attribute ends the piece. Owners that write
    // only some objects answer false for the others.
    virtual bool AcceptsAttribute(const Korv::CUnicodeString& attributeName, Korv::IObject* value,
                                  Text::ITextPosition* current);

    // The next piece; null once the range is walked.
    Korv::CPtr<Text::ITextRange> Next();

    int flags;
    // Attributes whose changes also end a piece; the owner fills it.
    Korv::CArray<Korv::CUnicodeString> names;
    Korv::CPtr<Text::ITextPosition> start;
    Korv::CPtr<Text::ITextPosition> end;
    Korv::CPtr<Text::ITextPosition> current;
    Korv::CPtr<Text::ITextDocument> document;

private:
    bool EndsPiece(Text::ITextPosition* p);
    bool HoldsChange(Text::IAttributePattern* side);
};
} // namespace Quillex
