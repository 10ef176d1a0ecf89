// Latin and Cyrillic letters that look alike, for correcting words typed in the wrong layout.
#include <glyphery/lookalikes.h>

#include <algorithm>

namespace Unicode
{
namespace
{
struct CLookAlike
{
    char16_t From;
    char16_t To;
};

// Cyrillic letters of U+0410..U+0458 to their Latin look-alikes.
constexpr CLookAlike cyrillicToLatin[] = {
    {0x0410, u'A'}, {0x0412, u'B'}, {0x0415, u'E'}, {0x041A, u'K'}, {0x041C, u'M'}, {0x041D, u'H'},
    {0x041E, u'O'}, {0x0420, u'P'}, {0x0421, u'C'}, {0x0422, u'T'}, {0x0425, u'X'}, {0x0430, u'a'},
    {0x0435, u'e'}, {0x0438, u'u'}, {0x043E, u'o'}, {0x0440, u'p'}, {0x0441, u'c'}, {0x0443, u'y'},
    {0x0445, u'x'}, {0x0456, u'i'}, {0x0458, u'j'},
};

// Characters below U+0100 to their Cyrillic look-alikes.
constexpr CLookAlike latinToCyrillic[] = {
    {0x0041, 0x0410}, {0x0042, 0x0412}, {0x0043, 0x0421}, {0x0045, 0x0415}, {0x0048, 0x041D},
    {0x004B, 0x041A}, {0x004D, 0x041C}, {0x004F, 0x041E}, {0x0050, 0x0420}, {0x0054, 0x0422},
    {0x0058, 0x0425}, {0x0061, 0x0430}, {0x0062, 0x044C}, {0x0063, 0x0441}, {0x0065, 0x0435},
    {0x0067, 0x0434}, {0x0069, 0x0456}, {0x006A, 0x0458}, {0x006D, 0x0442}, {0x006F, 0x043E},
    {0x0070, 0x0440}, {0x0075, 0x0438}, {0x0078, 0x0445}, {0x0079, 0x0443}, {0x00C1, 0x0410},
    {0x00C9, 0x0415}, {0x00D3, 0x041E}, {0x00E1, 0x0430}, {0x00E9, 0x0435}, {0x00F3, 0x043E},
    {0x00FA, 0x0438}, {0x00FD, 0x0443},
};

template <size_t N> constexpr bool IsSorted(const CLookAlike (&table)[N])
{
    for (size_t i = 1; i < N; ++i)
        if (table[i - 1].From >= table[i].From)
            return false;
    return true;
}
static_assert(IsSorted(cyrillicToLatin) && IsSorted(latinToCyrillic));

template <size_t N> char16_t Find(const CLookAlike (&table)[N], char16_t c)
{
    auto it = std::lower_bound(std::begin(table), std::end(table), c,
                               [](const CLookAlike& e, char16_t code) { return e.From < code; });
    return it != std::end(table) && it->From == c ? it->To : c;
}

template <class Correct> bool CorrectInPlace(Korv::CUnicodeString& text, Correct correct)
{
    bool changed = false;
    for (char16_t& c : text.Std())
    {
        const char16_t corrected = correct(c);
        changed |= corrected != c;
        c = corrected;
    }
    return changed;
}
} // namespace

char16_t CorrectCyrillicLetters(char16_t c)
{
    return Find(cyrillicToLatin, c);
}

bool CorrectCyrillicLetters(Korv::CUnicodeString& text)
{
    return CorrectInPlace(text, [](char16_t c) { return Find(cyrillicToLatin, c); });
}

char16_t CorrectToCyrillicLetters(char16_t c)
{
    return Find(latinToCyrillic, c);
}

bool CorrectToCyrillicLetters(Korv::CUnicodeString& text)
{
    return CorrectInPlace(text, [](char16_t c) { return Find(latinToCyrillic, c); });
}
} // namespace Unicode
