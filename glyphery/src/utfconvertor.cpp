// UTF-8, UTF-16 and UTF-32 conversions that stop at the first bad sequence.
#include <glyphery/utf.h>

#include <korv/utf8.h>

#include <utility>

namespace Unicode
{
namespace
{
// The bound on v matters because callers pass full code points: 0x1D800 masked with 0xFC00 also
// gives 0xD800 and would pass for a surrogate.
bool IsHighSurrogate(std::uint32_t v) { return v <= 0xFFFF && (v & 0xFC00) == 0xD800; }
bool IsLowSurrogate(std::uint32_t v) { return v <= 0xFFFF && (v & 0xFC00) == 0xDC00; }
std::uint32_t JoinSurrogates(std::uint32_t high, std::uint32_t low)
{
    // For example D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((high & 0x3FF) << 10) + (low & 0x3FF);
}

void AppendUtf16(Korv::CUnicodeString& target, std::uint32_t cp)
{
    if (cp > 0x10FFFF)
        KORV_INTERNAL_ERROR();
    // Surrogate values also take this branch and are stored as they are, so a pair that arrives as
    // two separate values still ends up as a valid UTF-16 pair.
    if (cp < 0x10000)
        target += static_cast<char16_t>(cp);
    else
    {
        // 0x1F600 becomes 0xD800 + 0x3D = D83D, then 0xDC00 + 0x200 = DE00. The low half can skip
        // the subtraction because 0x10000 has no bits in the lowest ten.
        target += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        target += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// The elements of a UTF-32 input: up to its first 0 or its end.
int Utf32Length(const CUtf32Array& source)
{
    int n = 0;
    while (n < source.GetSize() && source[n] != 0)
        ++n;
    return n;
}

// 1 or 2 units, or 0 at an unpaired surrogate.
int DecodeUtf16Sequence(const char16_t* p, int left, std::uint32_t& cp)
{
    if (!p || left < 1)
        KORV_INTERNAL_ERROR();
    std::uint32_t unit = p[0];
    if (IsLowSurrogate(unit))
        return 0;
    if (!IsHighSurrogate(unit))
    {
        cp = unit;
        return 1;
    }
    // A high surrogate at the very end of the input counts as unpaired, just like one followed by
    // another kind of unit.
    if (left < 2 || !IsLowSurrogate(p[1]))
        return 0;
    cp = JoinSurrogates(unit, p[1]);
    return 2;
}
} // namespace

int Utf8ToUtf16(const Korv::CString& source, Korv::CUnicodeString& target)
{
    target.Empty();
    return static_cast<int>(Korv::Utf8ToUtf16Strict(source.Std(), target.Std(), Korv::TEncodedSurrogates::Keep));
}

// Decodes a single sequence and appends it, without emptying target first. Returns the bytes used,
// or 0 with target unchanged when the sequence is bad, so a caller can advance by the result.
int Utf8ToUtf16(const char* data, int length, Korv::CUnicodeString& target)
{
    if (!data || length < 1)
        KORV_INTERNAL_ERROR();
    char32_t cp;
    int used = Korv::DecodeUtf8Sequence(reinterpret_cast<const unsigned char*>(data), static_cast<size_t>(length),
                                        cp, Korv::TEncodedSurrogates::Keep);
    if (used > 0)
        AppendUtf16(target, cp);
    return used;
}

int Utf16ToUtf8(const Korv::CUnicodeString& source, Korv::CString& target)
{
    target.Empty();
    return static_cast<int>(Korv::Utf16ToUtf8Strict(source.Std(), target.Std()));
}

// Returns the number of source units converted, which equals the source length only when no
// unpaired surrogate stopped it. The target gets its closing 0 in either case.
int Utf16ToUtf32(const Korv::CUnicodeString& source, CUtf32Array& target)
{
    target.RemoveAll();
    const int n = source.Length();
    // One element for each unit is the most there can be, plus the terminator; pairs only make the
    // result shorter.
    target.Reserve(n + 1);
    int pos = 0;
    while (pos < n)
    {
        std::uint32_t cp;
        int length = DecodeUtf16Sequence(source.Str() + pos, n - pos, cp);
        if (length == 0)
            break;
        target.Add(cp);
        pos += length;
    }
    target.Add(0);
    return pos;
}

int Utf32ToUtf16(const CUtf32Array& source, Korv::CUnicodeString& target)
{
    target.Empty();
    const int n = Utf32Length(source);
    // Only a lower bound, since values above 0xFFFF take two units each.
    target.Reserve(n);
    for (int i = 0; i < n; ++i)
        AppendUtf16(target, source[i]);
    return n;
}

int Utf32ToUtf8(const CUtf32Array& source, Korv::CString& target)
{
    std::string out;
    const int n = Utf32Length(source);
    out.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        Korv::AppendUtf8(out, source[i]);
    // The target is replaced only here, after the whole input has been encoded.
    target = Korv::CString(std::move(out));
    return n;
}

// Surrogates encoded as three bytes each are joined: ED A0 BD ED B8 80 decodes to D83D and DE00
// and is stored as the one value 0x1F600. A high surrogate is therefore held back in high until
// the next sequence is known. A low one with no high before it is stored as it is.
int Utf8ToUtf32(const Korv::CString& source, CUtf32Array& target)
{
    target.RemoveAll();
    const int n = source.Length();
    const unsigned char* p = source.Bytes();
    int pos = 0, lastStart = 0;
    bool pending = false;
    std::uint32_t high = 0;
    while (pos < n)
    {
        char32_t v;
        int length = Korv::DecodeUtf8Sequence(p + pos, static_cast<size_t>(n - pos), v, Korv::TEncodedSurrogates::Keep);
        if (length == 0)
            break;
        lastStart = pos;
        pos += length;
        if (pending)
        {
            if (!IsLowSurrogate(v))
                break; // the sequence after the lone high surrogate is neither stored nor counted
            target.Add(JoinSurrogates(high, v));
            pending = false;
        }
        else if (IsHighSurrogate(v))
        {
            high = v;
            pending = true;
        }
        else
            target.Add(v);
    }
    target.Add(0);
    // When the input ends right after a high surrogate, the count returns to where that surrogate
    // began: for 41 ED A0 BD the result is 1, and only 0x41 and the closing 0 are stored.
    return pending ? lastStart : pos;
}

void ChangeUTF16ByteOrder(Korv::CUnicodeString& text)
{
    char16_t* p = text.Buffer();
    // The cast drops the bits shifted above 16: 0x1234 becomes 0x123412 in int arithmetic and is
    // stored as 0x3412. Running the function twice restores the text.
    for (int i = 0, n = text.Length(); i < n; ++i)
        p[i] = static_cast<char16_t>((p[i] >> 8) | (p[i] << 8));
}

void ChangeUTF32ByteOrder(CUtf32Array& values)
{
    // Each term moves one byte to its mirrored place, so 0x0001F600 becomes 0x00F60100. A closing
    // 0 stays 0.
    for (std::uint32_t& v : values)
        v = (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
} // namespace Unicode
