// Hangul composition and decomposition: the syllable arithmetic of the Unicode Standard, the
// library's compound jamo and the conjoining forms of the compatibility jamo.
#include <glyphery/hangul.h>

#include "hanguldata.h"
#include "jamopairs.h"

#include <algorithm>
#include <string>

namespace Unicode
{
namespace
{
constexpr char16_t syllableBase = 0xAC00;
constexpr char16_t lastSyllable = 0xD7A3;
constexpr char16_t leadingBase = 0x1100;
constexpr char16_t vowelBase = 0x1161;
constexpr char16_t trailingBase = 0x11A7; // no trailing consonant
constexpr int leadingCount = 19;
constexpr int vowelCount = 21;
constexpr int trailingCount = 28; // with the absent one
constexpr int syllablesPerLeading = vowelCount * trailingCount;

bool IsLeading(char16_t c)
{
    return c >= leadingBase && c < leadingBase + leadingCount;
}
bool IsVowel(char16_t c)
{
    return c >= vowelBase && c < vowelBase + vowelCount;
}
bool IsTrailing(char16_t c)
{
    return c > trailingBase && c < trailingBase + trailingCount;
}
bool IsSyllable(char16_t c)
{
    return c >= syllableBase && c <= lastSyllable;
}

// The ranges inside which the pair step joins jamo.
bool ArePairable(char16_t a, char16_t b)
{
    auto leadingRange = [](char16_t c) { return c >= 0x1100 && c <= 0x1112; };
    auto trailingRange = [](char16_t c) { return c >= 0x11A7 && c <= 0x11C2; };
    return (leadingRange(a) && leadingRange(b)) || (trailingRange(a) && trailingRange(b));
}

std::u16string JoinPairs(const char16_t* text)
{
    std::u16string out(1, text[0]);
    for (const char16_t* p = text + 1; *p; ++p)
    {
        const char16_t compound = ArePairable(out.back(), *p) ? Glyphery::JoinJamo(out.back(), *p) : 0;
        if (compound)
            out.back() = compound;
        else
            out += *p;
    }
    return out;
}

std::u16string JoinSyllables(const std::u16string& jamo)
{
    std::u16string out(1, jamo[0]);
    for (size_t i = 1; i < jamo.size(); ++i)
    {
        const char16_t c = jamo[i];
        char16_t& s = out.back();
        if (IsLeading(s) && IsVowel(c))
            s = static_cast<char16_t>(syllableBase +
                                      ((s - leadingBase) * vowelCount + (c - vowelBase)) * trailingCount);
        else if (IsSyllable(s) && (s - syllableBase) % trailingCount == 0 && IsTrailing(c))
            s = static_cast<char16_t>(s + (c - trailingBase));
        else
            out += c;
    }
    return out;
}

char16_t FormOf(const char16_t* table, char16_t compatibilityJamo)
{
    return table[compatibilityJamo - Glyphery::firstCompatibilityJamo];
}

// Reads the compatibility jamo in the order of the mode; the state says what the previous jamo
// was (0: expects a leading consonant, 1: after a leading consonant, 2: after a vowel). Answers 0
// when the jamo cannot be placed.
class CCompatibilityReader
{
public:
    explicit CCompatibilityReader(TCompatibilityJamoMode mode)
        : m_mode(mode), m_start(mode == cjmRightToLeft ? 2 : 0), m_state(m_start)
    {
    }

    void Restart() { m_state = m_start; }

    char16_t Convert(char16_t c)
    {
        using namespace Glyphery;
        const char16_t leading = FormOf(compatibilityJamoLeading, c);
        const char16_t vowel = FormOf(compatibilityJamoVowel, c);
        const char16_t trailing = FormOf(compatibilityJamoTrailing, c);
        switch (m_mode)
        {
        case cjmFixed:
            return FormOf(compatibilityJamoFixed, c);
        case cjmLeftToRight:
            return LeftToRight(c, leading, vowel, trailing);
        case cjmRightToLeft:
            return RightToLeft(leading, vowel, trailing);
        default:
            return 0;
        }
    }

private:
    char16_t Enter(int state, char16_t form)
    {
        m_state = state;
        return form;
    }

    char16_t LeftToRight(char16_t c, char16_t leading, char16_t vowel, char16_t trailing)
    {
        switch (m_state)
        {
        case 0:
            return leading ? Enter(1, leading) : 0;
        case 1:
            return vowel ? Enter(2, vowel) : leading ? Enter(1, leading) : 0;
        default:
            if (trailing && leading)
                return 0; // it could end this syllable or begin the next
            if (trailing)
                return Enter(0, trailing);
            return leading ? Enter(1, leading) : c;
        }
    }

    char16_t RightToLeft(char16_t leading, char16_t vowel, char16_t trailing)
    {
        switch (m_state)
        {
        case 2:
            return trailing ? trailing : vowel ? Enter(0, vowel) : 0;
        case 0:
            return leading ? leading : 0;
        default:
            return vowel ? Enter(0, vowel) : 0;
        }
    }

    TCompatibilityJamoMode m_mode;
    int m_start;
    int m_state;
};

void AppendJamo(std::u16string& piece, char16_t jamo, bool split)
{
    const char16_t* parts = split ? Glyphery::SplitJamo(jamo) : nullptr;
    if (parts)
        piece += parts;
    else
        piece += jamo;
}
} // namespace

Korv::CUnicodeString ComposeHangul(const char16_t* text)
{
    if (!text)
        KORV_INTERNAL_ERROR();
    if (!*text)
        return {};
    return Korv::CUnicodeString(JoinSyllables(JoinPairs(text)));
}

Korv::CUnicodeString DecomposeHangul(const char16_t* text, bool split, TCompatibilityJamoMode mode)
{
    if (mode < cjmFixed || mode > cjmRejected || !text)
        KORV_INTERNAL_ERROR();
    std::u16string source(text);
    const bool backwards = mode == cjmRightToLeft;
    if (backwards)
        std::reverse(source.begin(), source.end());
    CCompatibilityReader reader(mode);
    // Right to left, each piece is written reversed and the whole result turned round at the end.
    std::u16string out;
    out.reserve(source.size() * 3);
    std::u16string piece;
    for (const char16_t c : source)
    {
        piece.clear();
        if (IsSyllable(c))
        {
            const int n = c - syllableBase;
            AppendJamo(piece, static_cast<char16_t>(leadingBase + n / syllablesPerLeading), split);
            piece += static_cast<char16_t>(vowelBase + (n % syllablesPerLeading) / trailingCount);
            if (n % trailingCount != 0)
                AppendJamo(piece, static_cast<char16_t>(trailingBase + n % trailingCount), split);
            reader.Restart();
        }
        else if (c >= Glyphery::firstCompatibilityJamo && c <= Glyphery::lastCompatibilityJamo)
        {
            const char16_t jamo = reader.Convert(c);
            if (jamo == 0)
                return {};
            AppendJamo(piece, jamo, split);
        }
        else
        {
            piece += c;
            reader.Restart();
        }
        if (backwards)
            out.append(piece.rbegin(), piece.rend());
        else
            out += piece;
    }
    if (backwards)
        std::reverse(out.begin(), out.end());
    return Korv::CUnicodeString(std::move(out));
}
} // namespace Unicode
