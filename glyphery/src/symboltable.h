// Per-character tables of strings: each character maps to a zero-terminated string held as
// constant data of the library. A character without an entry maps to the one-character string of
// itself, and U+0000 to the empty string.
#pragma once

#include <korv/string.h>

#include <cstdint>
#include <span>

namespace Glyphery
{
struct CCharEntry
{
    char16_t Code;
    const char16_t* Text;
};

// Entries sorted by code, without duplicates.
using CCharTable = std::span<const CCharEntry>;

// The string of the character itself: { c, 0 }, so U+0000 gives the empty string.
const char16_t* IdentityString(char16_t c);

// The entry's string, or null when the table has no entry for c.
const char16_t* FindEntry(CCharTable table, char16_t c);

// The entry's string, or the identity string.
inline const char16_t* LookupString(CCharTable table, char16_t c)
{
    const char16_t* text = FindEntry(table, c);
    return text ? text : IdentityString(c);
}

// A few entries laid over a further table.
struct CLayeredTable
{
    CCharTable Overlay;
    const CCharTable* Base; // null: no further entries
};

// The string of the overlay, else of the base, else the identity string.
const char16_t* Lookup(const CLayeredTable& table, char16_t c);

// True when the entries are sorted by code without duplicates (for static_assert on hand tables).
constexpr bool IsSortedTable(CCharTable table)
{
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i - 1].Code >= table[i].Code)
            return false;
    return true;
}

// True when the string is the single character c.
inline bool IsIdentity(const char16_t* text, char16_t c)
{
    return text[0] == c && (c == 0 || text[1] == 0);
}

// Replaces every character of the text by its string from map(index, character). While every
// string is the character itself nothing is copied, and an unchanged text is returned as it is.
// A U+0000 inside the text is kept: no zero-terminated string can stand for it.
template <class Map> Korv::CUnicodeString MapCharacters(const Korv::CUnicodeString& text, Map&& map)
{
    const int length = text.Length();
    for (int i = 0; i < length; ++i)
    {
        if (text[i] == 0)
            continue;
        const char16_t* first = map(i, text[i]);
        if (IsIdentity(first, text[i]))
            continue;
        Korv::CUnicodeString result(text.Str(), i);
        result.Reserve(length + 8);
        result += first;
        for (int j = i + 1; j < length; ++j)
        {
            if (text[j] == 0)
                result += u'\0';
            else
                result += map(j, text[j]);
        }
        return result;
    }
    return text;
}
} // namespace Glyphery
