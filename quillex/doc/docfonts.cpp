/*
 * Reads and writes the font table of a .doc file, in which a font's index is its position. An
 * entry is a size byte, a fixed body and one or two zero-terminated names; body byte 4 decides in
 * both directions whether the second name is there. Sizes are computed from the names when
 * writing, so they follow a changed name.
 */
#include "doc/docfonts.h"

#include <korv/exception.h>

namespace Doc
{
namespace
{
constexpr int weightNormal = 400;
constexpr std::uint8_t charsetAnsi = 1;
} // namespace

CFontEntry::CFontEntry(const Korv::CUnicodeString& name) : name(name)
{
    SetWord(&body[1], weightNormal);
    body[3] = charsetAnsi;
}

void CFontEntry::Read(Korv::CArchive& ar)
{
    ReadFixed(ar, body.data(), bodySize);
    ReadXst(xstTerminated, name, ar);
    alternativeName.Empty();
    if (HasAlternativeName())
        ReadXst(xstTerminated, alternativeName, ar);
    // cbFfnM1 is one byte: a longer entry is no FFN.
    if (GetFfnSizeMinusOne() > 0xFF)
        ThrowFileCorrupt();
}

int CFontEntry::GetFfnSizeMinusOne() const
{
    // The 41 are the 39 body bytes plus the name's two-byte terminator; the size byte itself is
    // not counted. "Arial" alone gives 41 + 10 = 51, and Write answers 52. A lone name may have
    // 107 units at most: 41 + 214 = 255.
    int size = 41 + 2 * name.Length();
    if (HasAlternativeName())
        size += 2 * alternativeName.Length() + 2;
    return size;
}

int CFontEntry::Write(Korv::CArchive& ar) const
{
    const int cbFfnM1 = GetFfnSizeMinusOne();
    if (cbFfnM1 > 0xFF)
        KORV_INTERNAL_ERROR();
    ar << static_cast<std::uint8_t>(cbFfnM1);
    ar.Write(body.data(), bodySize);
    ar.WriteUnicodeString(name);
    ar << std::uint16_t{0};
    if (HasAlternativeName())
    {
        ar.WriteUnicodeString(alternativeName);
        ar << std::uint16_t{0};
    }
    return cbFfnM1 + 1;
}

void CFontTable::Read(Korv::CArchive& ar)
{
    std::uint16_t count = 0;
    std::uint16_t cbExtra = 0;
    ar >> count >> cbExtra;
    if (cbExtra != 0)
        ThrowFileCorrupt();
    // Each entry takes at least its cbFfnM1, body and name terminator.
    CheckRemaining(ar, std::int64_t{count} * (1 + CFontEntry::bodySize + 2));
    fonts.clear();
    fonts.resize(count);
    for (CFontEntry& font : fonts)
    {
        // The stored size is consumed to reach the body; the entry's end follows from its
        // terminated names.
        std::uint8_t cbFfnM1 = 0;
        ar >> cbFfnM1;
        font.Read(ar);
    }
}

int CFontTable::Write(Korv::CArchive& ar) const
{
    if (fonts.size() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    ar << static_cast<std::uint16_t>(fonts.size()) << std::uint16_t{0};
    int length = 4;
    for (const CFontEntry& font : fonts)
        length += font.Write(ar);
    return length;
}

int CFontTable::FindFont(const Korv::CUnicodeString& name) const
{
    for (size_t i = 0; i < fonts.size(); ++i)
        if (fonts[i].name == name)
            return static_cast<int>(i);
    return -1;
}
} // namespace Doc
