// What the document's find hands to each paragraph: the find flags a paragraph reads, the skip
// table of a piece and the sorted list of word forms.
#pragma once

#include <array>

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
// that is not in the table moves the window by the whole piece. Made once per find and read in
// every paragraph, so it also keeps the piece's case forms; characters below 256, most of any
// text, are read from a plain array.
class TEXT_API CFindSkipTable
{
public:
    CFindSkipTable() { m_low.fill(1); }

    // The skip of the character, or the piece's length when the table has none.
    int SkipOf(char16_t ch) const
    {
        if (ch < lowCount)
            return m_low[ch] - 1;
        const int* skip = m_high.FindValue(ch);
        return skip ? *skip : m_length;
    }
    bool Contains(char16_t ch) const { return ch < lowCount ? m_low[ch] != m_length + 1 : m_high.Contains(ch); }

    // The piece the table was made for, and its case forms (empty when case matters).
    const Korv::CUnicodeString& GetPiece() const { return m_piece; }
    const Korv::CUnicodeString& GetUpper() const { return m_upper; }
    const Korv::CUnicodeString& GetLower() const { return m_lower; }
    bool HasCaseForms() const { return m_caseForms; }

private:
    friend CFindSkipTable MakeFindSkipTable(const Korv::CUnicodeString& piece, unsigned flags);
    static constexpr char16_t lowCount = 256;
    // Each low entry is its skip plus one, so that the piece's length plus one marks none.
    std::array<int, lowCount> m_low;
    Korv::CHashMap<char16_t, int> m_high;
    int m_length = 0;
    Korv::CUnicodeString m_piece, m_upper, m_lower;
    bool m_caseForms = false;
};
using CWordForms = Korv::CArray<Korv::CUnicodeString>;

TEXT_API CFindSkipTable MakeFindSkipTable(const Korv::CUnicodeString& piece, unsigned flags);
} // namespace Text

namespace Text
{
inline constexpr Korv::CError ERR_TEXT_FRD_NOT_WHOLE_WORD{u"ERR_TEXT_FRD_NOT_WHOLE_WORD"};
// Stands for a paragraph break in a find pattern under findParagraphBreaks.
inline constexpr const char16_t* paragraphBreakMarker = u"^p";
} // namespace Text
