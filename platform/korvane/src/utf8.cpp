#include <korv/utf8.h>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Korv
{
namespace
{
constexpr char16_t replacementCharacter = 0xFFFD;
#if defined(__SSE2__)
constexpr bool haveVectors = true;
#else
constexpr bool haveVectors = false; // the fast path is then the scalar one
#endif

bool IsSurrogate(char32_t v) { return (v & 0xFFFFF800) == 0xD800; }

// The scalar step of every decoder: one sequence, or 0 when ill-formed or truncated.
inline int DecodeOne(const unsigned char* p, size_t left, char32_t& cp, bool keepSurrogates)
{
    const unsigned b0 = p[0];
    if (b0 < 0x80)
    {
        cp = b0;
        return 1;
    }
    if (b0 < 0xE0)
    {
        unsigned b1;
        if (b0 < 0xC2 || left < 2 || (b1 = p[1] ^ 0x80u) > 0x3F)
            return 0;
        cp = (b0 & 0x1F) << 6 | b1;
        return 2;
    }
    // Each later byte is tested before the next is read, so that a sequence cut short by a zero
    // byte is never read past it, whatever left says.
    auto continuation = [&](size_t k, unsigned& b) { return k < left && (b = p[k] ^ 0x80u) <= 0x3F; };
    unsigned b1, b2, b3;
    if (b0 < 0xF0)
    {
        if (!continuation(1, b1) || !continuation(2, b2))
            return 0;
        const char32_t v = (b0 & 0x0F) << 12 | b1 << 6 | b2;
        if (v < 0x800 || (!keepSurrogates && IsSurrogate(v)))
            return 0;
        cp = v;
        return 3;
    }
    if (b0 > 0xF4 || !continuation(1, b1) || !continuation(2, b2) || !continuation(3, b3))
        return 0;
    const char32_t v = (b0 & 0x07) << 18 | b1 << 12 | b2 << 6 | b3;
    if (v < 0x10000 || v > 0x10FFFF)
        return 0;
    cp = v;
    return 4;
}

// The scalar step of every encoder: writes cp (at most U+10FFFF) and answers its length.
inline int EncodeOne(char* o, char32_t cp)
{
    if (cp < 0x80)
    {
        o[0] = static_cast<char>(cp);
        return 1;
    }
    if (cp < 0x800)
    {
        o[0] = static_cast<char>(0xC0 | cp >> 6);
        o[1] = static_cast<char>(0x80 | (cp & 0x3F));
        return 2;
    }
    if (cp < 0x10000)
    {
        o[0] = static_cast<char>(0xE0 | cp >> 12);
        o[1] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        o[2] = static_cast<char>(0x80 | (cp & 0x3F));
        return 3;
    }
    o[0] = static_cast<char>(0xF0 | cp >> 18);
    o[1] = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    o[2] = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    o[3] = static_cast<char>(0x80 | (cp & 0x3F));
    return 4;
}

// Decodes from p towards end into out, which has room for one unit per byte; stops at the first
// bad sequence. Both pointers are left where the decoding stopped.
template <bool UseVectors>
void DecodeWellFormed(const unsigned char*& p, const unsigned char* end, char16_t*& out, bool keepSurrogates)
{
    constexpr bool Vector = UseVectors && haveVectors;
    const unsigned char* s = p;
    char16_t* o = out;
    while (s < end)
    {
#if defined(__SSE2__)
        if constexpr (Vector)
        {
            // A unit per byte consumed leaves room for all 16 widened bytes, even when only the
            // leading ASCII ones count.
            const __m128i zero = _mm_setzero_si128();
            while (end - s >= 16)
            {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(v, zero));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(v, zero));
                const unsigned high = static_cast<unsigned>(_mm_movemask_epi8(v));
                if (high == 0)
                {
                    s += 16;
                    o += 16;
                    continue;
                }
                const int ascii = __builtin_ctz(high);
                s += ascii;
                o += ascii;
                break;
            }
        }
#endif
        // Non-ASCII sequences, and the tail shorter than a vector.
        while (s < end && (!Vector || *s >= 0x80 || end - s < 16))
        {
            char32_t cp;
            const int length = DecodeOne(s, static_cast<size_t>(end - s), cp, keepSurrogates);
            if (length == 0)
            {
                p = s;
                out = o;
                return;
            }
            s += length;
            if (cp < 0x10000)
                *o++ = static_cast<char16_t>(cp);
            else
            {
                *o++ = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
            }
        }
    }
    p = s;
    out = o;
}

void DecodeWellFormed(const unsigned char*& p, const unsigned char* end, char16_t*& out, bool keepSurrogates,
                      TUtfPath path)
{
    if (path == TUtfPath::Fast)
        DecodeWellFormed<true>(p, end, out, keepSurrogates);
    else
        DecodeWellFormed<false>(p, end, out, keepSurrogates);
}

// How many bytes one U+FFFD stands for at a bad sequence: a complete three- or four-byte
// sequence that is ill-formed only for its value counts as one character, any other bad byte
// as one of its own.
size_t BadSequenceLength(const unsigned char* p, size_t left)
{
    auto continuation = [&](size_t k) { return k < left && (p[k] & 0xC0) == 0x80; };
    const unsigned b0 = p[0];
    if (b0 >= 0xE0 && b0 < 0xF0 && continuation(1) && continuation(2))
        return 3;
    if (b0 >= 0xF0 && b0 < 0xF5 && continuation(1) && continuation(2) && continuation(3))
        return 4;
    return 1;
}

// Encodes from s until stopAt (the last pair may read one unit past it, up to end) into out, which
// has room for three bytes per unit plus one; stops at an unpaired surrogate.
template <bool UseVectors>
void EncodeWellFormed(const char16_t*& s, const char16_t* stopAt, const char16_t* end, char*& out)
{
    constexpr bool Vector = UseVectors && haveVectors;
    const char16_t* u = s;
    char* o = out;
    while (u < stopAt)
    {
#if defined(__SSE2__)
        if constexpr (Vector)
        {
            const __m128i notAscii = _mm_set1_epi16(static_cast<short>(0xFF80));
            const __m128i zero = _mm_setzero_si128();
            while (stopAt - u >= 16)
            {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + 8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(a, b));
                // One bit per unit that is ASCII, after packing the two comparisons to bytes.
                const __m128i isAscii = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(a, notAscii), zero),
                                                        _mm_cmpeq_epi16(_mm_and_si128(b, notAscii), zero));
                const unsigned ascii = static_cast<unsigned>(_mm_movemask_epi8(isAscii));
                if (ascii == 0xFFFF)
                {
                    u += 16;
                    o += 16;
                    continue;
                }
                const int run = __builtin_ctz(~ascii);
                u += run;
                o += run;
                break;
            }
        }
#endif
        while (u < stopAt && (!Vector || *u >= 0x80 || stopAt - u < 16))
        {
            const char32_t c = *u;
            if (!IsSurrogate(c))
            {
                o += EncodeOne(o, c);
                ++u;
            }
            else if (c < 0xDC00 && end - u >= 2 && (u[1] & 0xFC00) == 0xDC00)
            {
                o += EncodeOne(o, 0x10000 + ((c & 0x3FF) << 10) + (u[1] & 0x3FF));
                u += 2;
            }
            else
            {
                s = u;
                out = o;
                return;
            }
        }
    }
    s = u;
    out = o;
}

// Encodes a piece at a time so that the output never holds more than a piece's worst case
// beyond what it needs; answers false at an unpaired surrogate, with s pointing at it.
bool EncodeWellFormed(const char16_t*& s, const char16_t* end, std::string& out, TUtfPath path)
{
    constexpr size_t pieceUnits = 4096;
    while (s < end)
    {
        const size_t piece = std::min(static_cast<size_t>(end - s), pieceUnits);
        const size_t used = out.size();
        out.resize(used + 3 * piece + 1);
        char* o = out.data() + used;
        const char16_t* stopAt = s + piece;
        if (path == TUtfPath::Fast)
            EncodeWellFormed<true>(s, stopAt, end, o);
        else
            EncodeWellFormed<false>(s, stopAt, end, o);
        out.resize(static_cast<size_t>(o - out.data()));
        if (s < stopAt)
            return false;
    }
    return true;
}
} // namespace

int DecodeUtf8Sequence(const unsigned char* p, size_t left, char32_t& cp, TEncodedSurrogates surrogates)
{
    if (!p || left == 0)
        return 0;
    return DecodeOne(p, left, cp, surrogates == TEncodedSurrogates::Keep);
}

size_t Utf8ToUtf16Strict(std::string_view bytes, std::u16string& out, TEncodedSurrogates surrogates, TUtfPath path)
{
    const size_t used = out.size();
    out.resize(used + bytes.size());
    const auto* begin = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* p = begin;
    char16_t* o = out.data() + used;
    DecodeWellFormed(p, begin + bytes.size(), o, surrogates == TEncodedSurrogates::Keep, path);
    out.resize(static_cast<size_t>(o - out.data()));
    return static_cast<size_t>(p - begin);
}

void Utf8ToUtf16Lenient(std::string_view bytes, std::u16string& out, TUtfPath path)
{
    const size_t used = out.size();
    out.resize(used + bytes.size());
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    char16_t* o = out.data() + used;
    for (;;)
    {
        DecodeWellFormed(p, end, o, false, path);
        if (p == end)
            break;
        *o++ = replacementCharacter;
        p += BadSequenceLength(p, static_cast<size_t>(end - p));
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

bool ValidateUtf8(std::string_view bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const unsigned char* end = p + bytes.size();
    while (p < end)
    {
#if defined(__SSE2__)
        while (end - p >= 16 && _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))) == 0)
            p += 16;
        if (p == end)
            break;
#endif
        char32_t cp;
        const int length = DecodeOne(p, static_cast<size_t>(end - p), cp, false);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp)
{
    KORV_ASSERT(cp <= 0x10FFFF);
    char bytes[4];
    out.append(bytes, static_cast<size_t>(EncodeOne(bytes, cp)));
}

size_t Utf16ToUtf8Strict(std::u16string_view units, std::string& out, TUtfPath path)
{
    const char16_t* s = units.data();
    EncodeWellFormed(s, units.data() + units.size(), out, path);
    return static_cast<size_t>(s - units.data());
}

void Utf16ToUtf8Lenient(std::u16string_view units, std::string& out, TUtfPath path)
{
    const char16_t* s = units.data();
    const char16_t* end = s + units.size();
    while (!EncodeWellFormed(s, end, out, path))
    {
        AppendUtf8(out, replacementCharacter);
        ++s;
    }
}

CByteOrderMark DetectByteOrderMark(const void* head, size_t length)
{
    const auto* b = static_cast<const unsigned char*>(head);
    if (length >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF)
        return {65001, 3};
    if (length >= 2 && b[0] == 0xFF && b[1] == 0xFE)
        return {1200, 2};
    if (length >= 2 && b[0] == 0xFE && b[1] == 0xFF)
        return {1201, 2};
    return {};
}
} // namespace Korv
