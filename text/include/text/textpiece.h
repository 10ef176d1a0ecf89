// One piece of a paragraph's text rewritten piece by piece (ITextDocument::ReplaceTextByPieces).
// Offsets count from the start of the rewritten range. A kept piece keeps the old characters
// [From, To) with all their attributes; a new piece brings Text, formatted like the old
// characters [From, To), or like its neighbours when From is -1.
#pragma once

#include <text/api.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Text
{
class TEXT_API CTextPiece : public Korv::IObject
{
public:
    CTextPiece(int from, int to, bool keepOld, const Korv::CUnicodeString& text = {})
        : From(from), To(to), KeepOld(keepOld), Text(text)
    {
    }

    int From;
    int To;
    bool KeepOld;
    Korv::CUnicodeString Text;
};
} // namespace Text
