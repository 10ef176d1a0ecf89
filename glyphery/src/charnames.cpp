// Character names: the table lookup, the names parser and the exported name functions.
#include <glyphery/charnames.h>
#include <glyphery/codepages.h>

#include "charnamedata.h"
#include "namesparser.h"

#include <korv/exception.h>

#include <cstring>

namespace Glyphery
{
namespace
{
// Compares unsigned bytes, the table's order.
int CompareName(const char* entry, const char* name, size_t length)
{
    // With plain char, which may be signed, a byte such as 0xE0 could compare below 'a', and the
    // binary search in FindCharacterName would go the wrong way.
    const auto* a = reinterpret_cast<const unsigned char*>(entry);
    const auto* b = reinterpret_cast<const unsigned char*>(name);
    for (size_t i = 0; i < length; ++i)
    {
        if (a[i] == 0)
            return -1; // the entry is a prefix of the name
        if (a[i] != b[i])
            return a[i] < b[i] ? -1 : 1;
    }
    // All length bytes agree. An entry that goes on after them sorts after the name. The name
    // itself is read for length bytes only, so it needs no terminator and can be a token inside a
    // longer string.
    return a[length] == 0 ? 0 : 1;
}

// White space of a string in code page 1251: ASCII white space and the no-break space 0xA0.
bool IsNamesSpace(unsigned char b) { return b < 0x80 ? Korv::IsSpace(b) : b == 0xA0; }

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Expects a character that passed IsHexDigit. Digits lie below the letters in ASCII, and the bit
// 0x20 folds upper case to lower: 'B' (0x42) becomes 'b' (0x62), which gives 1 + 10 = 11.
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// One token of a names string appended to out; false when it is no name, code or allowed range.
bool AppendToken(const char* token, size_t length, bool withRanges, Korv::CUnicodeString& out)
{
    // The table comes first, so a token that is both a listed name and a hexadecimal code takes
    // the table's character.
    if (char16_t c = FindCharacterName(token, length))
    {
        out += c;
        return true;
    }
    char16_t code = 0;
    if (ReadHexToken(token, length, code))
    {
        // A code of zero is a valid token but adds nothing, so the result holds no U+0000.
        if (code != 0)
            out += code;
        return true;
    }
    // A range looks like (0x0041;0x0043) and appends U+0041, U+0042 and U+0043. It cannot hold
    // white space, because ParseNames would already have split it there.
    if (!withRanges || length < 2 || token[0] != '(' || token[length - 1] != ')')
        return false;
    const char* inner = token + 1;
    const size_t innerLength = length - 2;
    const void* semicolon = std::memchr(inner, ';', innerLength);
    if (!semicolon)
        return false;
    // For (0x0041;0x0043) the inner length is 13 and the first code takes 6, which leaves 13 - 6 -
    // 1 = 6 for the second.
    const size_t firstLength = static_cast<const char*>(semicolon) - inner;
    char16_t first = 0, last = 0;
    if (!ReadHexToken(inner, firstLength, first) ||
        !ReadHexToken(inner + firstLength + 1, innerLength - firstLength - 1, last) || first > last)
        return false;
    // The counter is wider than char16_t so that a range ending at 0xFFFF terminates; a 16-bit
    // counter would wrap to 0 and never pass last.
    for (unsigned c = first; c <= last; ++c)
        if (c != 0)
            out += static_cast<char16_t>(c);
    return true;
}

// Accepts what GetSymbol accepts. The hexadecimal test looks at the success of the read and not at
// the code, so "0x0000" is valid.
bool IsValidNameBytes(const char* name)
{
    const size_t length = std::strlen(name);
    char16_t code = 0;
    return FindCharacterName(name, length) != 0 || ReadHexToken(name, length, code);
}
} // namespace

// Appends to out, which keeps the bytes already encoded when a character fails. A character that
// has no translation, or one longer than a single byte, answers false.
bool EncodeInNamesCodePage(const char16_t* name, Korv::CString& out)
{
    for (const char16_t* p = name; *p; ++p)
    {
        const char* bytes = Unicode::TranslateUnicodeToChar(*p, CodePages::GetNamesCodePageId());
        if (!bytes || std::strlen(bytes) != 1)
            return false;
        out += bytes[0];
    }
    return true;
}

char16_t FindCharacterName(const char* name, size_t length)
{
    int lo = 0, hi = charNameCount;
    // The entries still possible are lo up to but not including hi. Zero means not found, so
    // callers go on to try ReadHexToken.
    while (lo < hi)
    {
        const int mid = (lo + hi) / 2;
        const int cmp = CompareName(charNameText + charNameOffsets[mid], name, length);
        if (cmp == 0)
            return charNameCharacters[mid];
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return 0;
}

// The prefix must have a lower-case x, while the digits may be in either case. code is written on
// success only.
bool ReadHexToken(const char* token, size_t length, char16_t& code)
{
    if (length < 2 || token[0] != '0' || token[1] != 'x')
        return false;
    unsigned value = 0;
    for (size_t i = 2; i < length; ++i)
    {
        if (!IsHexDigit(token[i]))
            return false;
        value = value * 16 + static_cast<unsigned>(HexValue(token[i]));
        // Testing after every digit keeps value far from overflow however long the token is.
        // Leading zeros are harmless: 0x000041 reads as 0x41, while 0x10041 fails at its last
        // digit.
        if (value > 0xFFFF)
            return false;
    }
    code = static_cast<char16_t>(value);
    return true;
}

Korv::CUnicodeString ParseNames(const char* names, bool withRanges)
{
    if (!names)
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString out;
    const auto* p = reinterpret_cast<const unsigned char*>(names);
    while (*p)
    {
        if (IsNamesSpace(*p))
        {
            ++p;
            continue;
        }
        const unsigned char* end = p;
        while (*end && !IsNamesSpace(*end))
            ++end;
        // One bad token rejects the whole string. end is past p here, since p stood on a character
        // that is no space, so each round moves on.
        if (!AppendToken(reinterpret_cast<const char*>(p), static_cast<size_t>(end - p), withRanges, out))
            KORV_INTERNAL_ERROR();
        p = end;
    }
    return out;
}
} // namespace Glyphery

namespace Unicode
{
// Gives the code and not the name from the table: U+0041 becomes "0x0041", which ReadHexToken
// reads back.
Korv::CString GetName(char16_t c) { return Korv::FormatCString("0x%04X", static_cast<unsigned>(c)); }

Korv::CUnicodeString GetNameW(char16_t c) { return TranslateCharToUnicode(GetName(c), CodePages::GetNamesCodePageId()); }

Korv::CString NamesStr(const Korv::CUnicodeSet& set)
{
    Korv::CString out;
    // A negative answer from Next ends the loop, which is why c is an int and not a char16_t.
    // Every name is followed by a space, the last one too.
    for (int c = set.Next(0); c >= 0; c = set.Next(c + 1))
    {
        out += GetName(static_cast<char16_t>(c));
        out += ' ';
    }
    return out;
}

Korv::CUnicodeString NamesUnicodeStr(const Korv::CUnicodeSet& set)
{
    Korv::CUnicodeString out;
    for (int c = set.Next(0); c >= 0; c = set.Next(c + 1))
    {
        out += GetNameW(static_cast<char16_t>(c));
        out += u' ';
    }
    return out;
}

Korv::CString NamesStr(const Korv::CUnicodeString& text)
{
    Korv::CString out;
    // Keeps the order and the repeats of the text, which the version for sets cannot.
    for (int i = 0; i < text.Length(); ++i)
    {
        out += GetName(text[i]);
        out += ' ';
    }
    return out;
}

Korv::CUnicodeString NamesUnicodeStr(const Korv::CUnicodeString& text)
{
    Korv::CUnicodeString out;
    for (int i = 0; i < text.Length(); ++i)
    {
        out += GetNameW(text[i]);
        out += u' ';
    }
    return out;
}

char16_t GetSymbol(const char* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    const size_t length = std::strlen(name);
    if (char16_t c = Glyphery::FindCharacterName(name, length))
        return c;
    char16_t code = 0;
    if (!Glyphery::ReadHexToken(name, length, code))
        KORV_INTERNAL_ERROR();
    // Zero is a proper answer here for "0x0000"; an unknown name never gets this far.
    return code;
}

char16_t GetSymbol(const char16_t* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    Korv::CString bytes;
    if (!Glyphery::EncodeInNamesCodePage(name, bytes))
        KORV_INTERNAL_ERROR();
    return GetSymbol(bytes.Str());
}

bool IsValidName(const char* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    return Glyphery::IsValidNameBytes(name);
}

bool IsValidName(const char16_t* name)
{
    if (!name)
        KORV_INTERNAL_ERROR();
    Korv::CString bytes;
    // A name that cannot be written in the names code page is simply not valid, where GetSymbol
    // raises the internal error for it.
    return Glyphery::EncodeInNamesCodePage(name, bytes) && Glyphery::IsValidNameBytes(bytes.Str());
}

// Ranges are switched off, so a token such as (0x0041;0x0043) is the internal error here, and
// through this function in CreateSetFromNames as well.
Korv::CUnicodeString CreateStringFromNames(const char* names) { return Glyphery::ParseNames(names, false); }

Korv::CUnicodeSet CreateSetFromNames(const char* names) { return Korv::CUnicodeSet(CreateStringFromNames(names)); }
} // namespace Unicode
