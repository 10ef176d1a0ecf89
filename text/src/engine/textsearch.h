// What the document's find hands to each paragraph: the find flags a paragraph reads, the skip
// table of a piece and the sorted list of word forms.
#pragma once

#include <text/api.h>
#include <text/flags.h>

#include <korv/containers.h>
#include <korv/exception.h>
#include <korv/string.h>
#include <korv/unicodeset.h>

namespace Text
{
// Forward: each character of the piece (both case forms unless case matters) to its smallest
// distance from the piece's end; backward: to its smallest index from the start. A character
// that is not in the table moves the window by the whole piece.
using CFindSkipTable = Korv::CHashMap<char16_t, int>;
using CWordForms = Korv::CArray<Korv::CUnicodeString>;

TEXT_API CFindSkipTable MakeFindSkipTable(const Korv::CUnicodeString& piece, unsigned flags);
} // namespace Text

namespace Text
{
inline constexpr Korv::CError ERR_TEXT_FRD_NOT_WHOLE_WORD{u"ERR_TEXT_FRD_NOT_WHOLE_WORD"};
// Stands for a paragraph break in a find pattern under findParagraphBreaks.
inline constexpr const char16_t* paragraphBreakMarker = u"^p";
} // namespace Text
