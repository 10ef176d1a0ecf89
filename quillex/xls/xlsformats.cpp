/*
 * Translates between the font and XF records kept from a workbook and the character and block
 * formats of a text document, and stores those records with the palette in an archive. Reading
 * starts from a record index, checks it in GetFont or GetXf, decodes the fields and resolves
 * colour indexes against the kept palette. The way back starts from a copy of the kept record and
 * overwrites chosen fields, so bytes without a counterpart in the text formats survive. Both ways
 * must agree on the field positions.
 */
#include "xls/xlsformats.h"

#include "general/spreadsheetcolors.h"
#include "general/texttools.h"

#include <text/styletools.h>
#include <win/platform.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <cmath>

namespace Xls
{
namespace
{
// Colour indexes 0 to 7. GetColor answers them before it looks at the palette, so a workbook's own
// palette cannot change them.
constexpr std::uint32_t builtInColors[8] = {0x000000, 0xFFFFFF, 0x0000FF, 0x00FF00,
                                            0xFF0000, 0x00FFFF, 0xFF00FF, 0xFFFF00};

struct CBorderLine
{
    int kind;
    int width;
};
// Indexed by line style, with the width in half points: style 2 gives kind 1 and width 3, which is
// 1.5 points. Styles 4 and 7 share one entry, so a style cannot be recovered from its kind and
// width.
constexpr CBorderLine borderLines[14] = {{0, 0}, {1, 1}, {1, 3}, {3, 1}, {2, 1}, {1, 5}, {7, 1},
                                         {2, 1}, {3, 3}, {5, 1}, {5, 3}, {6, 1}, {6, 3}, {20, 3}};

// The position is the colour index less 8. A short or empty kept palette is completed from the
// default colours: with an empty palette, position 3 takes default entry 11.
std::uint32_t PaletteEntry(int position, const std::vector<std::uint32_t>& palette)
{
    if (static_cast<size_t>(position) < palette.size())
        return palette[static_cast<size_t>(position)];
    return Quillex::GetDefaultIndexedColors()[static_cast<size_t>(position) + 8];
}

int Channel(std::uint32_t color, int shift)
{
    return static_cast<int>((color >> shift) & 0xFF);
}

Text::CBorder MakeBorder(int lineStyle, int colorIndex, const std::vector<std::uint32_t>& palette)
{
    const auto [kind, width] = GetBorderLine(lineStyle);
    Text::CBorder border;
    if (kind == 0)
        return border;
    border.Style = kind;
    border.Width = {Text::unitHalfPoint, width};
    border.Color = GetColor(colorIndex, palette);
    return border;
}

void SetBorder(Text::CBlockFormat& format, int side, const Text::CBorder& border)
{
    // The mask bit stays clear for a side without a line, so the format does not claim to define
    // that side when it is combined with a parent.
    if (border.Style == 0)
        return;
    format.Borders[side] = border;
    format.Mask |= Text::BorderMaskBit(side);
}

int ToTextAlignment(int code)
{
    switch (code)
    {
    case 2:
        return Text::alignCenter;
    case 3:
        return Text::alignRight;
    case 5:
        return Text::alignJustify;
    // Code 0 and the codes without a case of their own are read as left; BlockFormatToXf has to
    // allow for this.
    default:
        return Text::alignLeft;
    }
}
} // namespace

void CFormatStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Loading reads the same sequence of fonts, XF records and palette, so a change of order
        // or field size here must be made in both branches.
        ar.WriteCount(static_cast<int>(fonts.size()));
        for (const CFontRecord& font : fonts)
        {
            ar.Write(font.fixed.data(), CFontRecord::fixedSize);
            WriteShortString(font.name, ar);
        }
        ar.WriteCount(static_cast<int>(xfs.size()));
        for (const CXfRecord& xf : xfs)
            ar.Write(xf.bytes.data(), CXfRecord::size);
        ar.WriteCount(static_cast<int>(palette.size()));
        for (const std::uint32_t color : palette)
            ar << color;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        // The smallest font on disk is the fixed part plus two bytes, the character count and the
        // flags of an empty name.
        const int fontCount = ar.ReadCount(CFontRecord::fixedSize + 2);
        fonts.assign(static_cast<size_t>(fontCount), {});
        for (CFontRecord& font : fonts)
        {
            ar.Read(font.fixed.data(), CFontRecord::fixedSize);
            std::uint8_t count = 0;
            std::uint8_t flags = 0;
            ar >> count >> flags;
            // Bit 0 of the flags tells two-byte characters from single bytes, which are widened
            // below. Ten characters take 20 bytes with the bit set and 10 without, and that length
            // is checked before any character is read.
            const int width = (flags & 1) ? 2 : 1;
            ar.Check(count * width <= ar.BytesRemaining());
            font.name.Empty();
            for (int i = 0; i < count; ++i)
            {
                std::uint16_t c = 0;
                if (width == 2)
                    ar >> c;
                else
                {
                    std::uint8_t b = 0;
                    ar >> b;
                    c = b;
                }
                font.name.Std() += static_cast<char16_t>(c);
            }
        }
        const int xfCount = ar.ReadCount(CXfRecord::size);
        xfs.assign(static_cast<size_t>(xfCount), {});
        for (CXfRecord& xf : xfs)
            ar.Read(xf.bytes.data(), CXfRecord::size);
        const int colorCount = ar.ReadCount(4);
        palette.assign(static_cast<size_t>(colorCount), 0);
        for (std::uint32_t& color : palette)
            ar >> color;
    });
}

void RegisterFormatStorage()
{
    Korv::RegisterClass<CFormatStorage>(formatStorageClassName);
}

void UnregisterFormatStorage()
{
    Korv::UnregisterCreateObjectFunction(typeid(CFormatStorage));
}

std::uint32_t GetColor(int index, const std::vector<std::uint32_t>& palette)
{
    if (index >= 0 && index < 8)
        return builtInColors[index];
    // Index 8 is palette position 0 and index 63 is position 55.
    if (index >= 8 && index < 64)
        return PaletteEntry(index - 8, palette);
    // These indexes follow the system's window colours, so the result can differ between machines.
    // Of them, 0x7FFF can come only from a font, as the XF colour fields hold seven bits.
    switch (index)
    {
    case 64:
    case 77:
    case 0x7FFF:
        return Platform::GetSysColor(Platform::COLOR_WINDOWTEXT);
    case 65:
    case 78:
        return Platform::GetSysColor(Platform::COLOR_WINDOW);
    case 79:
        return 0x000000;
    default:
        return 0xFFFFFF;
    }
}

// Returns a palette position, not a colour index; the caller adds 8. Closeness is the
// straight-line distance over the three colour channels: 0x000403 is 5 away from 0x000000.
int FindNearestColor(std::uint32_t color, const std::vector<std::uint32_t>& palette)
{
    int best = 0;
    double bestDistance = 0;
    for (int position = 0; position < paletteSize; ++position)
    {
        const std::uint32_t candidate = PaletteEntry(position, palette);
        double sum = 0;
        for (const int shift : {0, 8, 16})
        {
            const double d = Channel(color, shift) - Channel(candidate, shift);
            sum += d * d;
        }
        const double distance = std::sqrt(sum);
        // The strict comparison lets the lowest position win when two entries are equally near.
        if (position == 0 || distance < bestDistance)
        {
            best = position;
            bestDistance = distance;
        }
    }
    return best;
}

std::pair<int, int> GetBorderLine(int lineStyle)
{
    if (lineStyle < 0 || lineStyle >= 14)
        return {0, 0};
    return {borderLines[lineStyle].kind, borderLines[lineStyle].width};
}

int GetAlignmentCode(int alignment)
{
    switch (alignment)
    {
    case Text::alignLeft:
        return 1;
    case Text::alignCenter:
        return 2;
    case Text::alignRight:
        return 3;
    case Text::alignJustify:
        return 5;
    default:
        return 1;
    }
}

// The pair is a fraction, the weight of the pattern colour against the background: 0/1 for pattern
// 0, 1/1 for pattern 1, 1/8 for pattern 17.
std::pair<int, int> GetFillPatternWeight(int pattern)
{
    switch (pattern)
    {
    case 0:
        return {0, 1};
    case 1:
        return {1, 1};
    case 2:
        return {1, 2};
    case 3:
        return {3, 4};
    case 4:
    case 10:
        return {1, 4};
    case 17:
        return {1, 8};
    case 18:
        return {1, 16};
    default:
        // Valid only up to 18; a higher pattern would also end in the last return, so
        // XfToBlockFormat tests the range before calling.
        if (pattern >= 5 && pattern <= 9)
            return {1, 2};
        return {3, 4}; // 11 to 16
    }
}

const CFontRecord& GetFont(int fontIndex, const CFormatStorage& storage)
{
    CheckData(fontIndex >= 0 && static_cast<size_t>(fontIndex) < storage.fonts.size());
    return storage.fonts[static_cast<size_t>(fontIndex)];
}

const CXfRecord& GetXf(int xfIndex, const CFormatStorage& storage)
{
    CheckData(xfIndex >= 0 && static_cast<size_t>(xfIndex) < storage.xfs.size());
    return storage.xfs[static_cast<size_t>(xfIndex)];
}

// Only what the font states goes into the mask. A height or colour index of 0 and a flag that is
// off stay undefined, and CharFormatToFont reads an undefined flag as off.
Text::CCharFormat FontToCharFormat(int fontIndex, const CFormatStorage& storage)
{
    const CFontRecord& font = GetFont(fontIndex, storage);
    Text::CCharFormat format;
    auto setFlag = [&](std::uint32_t bit) {
        format.Flags |= bit;
        format.Mask |= bit;
    };
    if (font.GetHeight() != 0)
    {
        format.Size = {Text::unitTwip, font.GetHeight()};
        format.Mask |= Text::cfSize;
    }
    if (font.GetOptions() & 0x0002)
        setFlag(Text::cfItalic);
    if (font.GetOptions() & 0x0008)
        setFlag(Text::cfStrikeThrough);
    if (font.GetColorIndex() != 0)
    {
        format.TextColor = GetColor(font.GetColorIndex(), storage.palette);
        format.Mask |= Text::cfTextColor;
    }
    // The threshold matches CharFormatToFont, which writes 600 for bold, so the flag survives a
    // round trip.
    if (font.GetWeight() >= 600)
        setFlag(Text::cfBold);
    if (font.GetEscapement() == 1)
        setFlag(Text::cfSuperscript);
    else if (font.GetEscapement() == 2)
        setFlag(Text::cfSubscript);
    if (font.GetUnderline() != 0)
        setFlag(Text::cfUnderline);
    format.FontName = font.name;
    format.Mask |= Text::cfFontName;
    return format;
}

CFontRecord CharFormatToFont(const Text::CCharFormat& format, int fontIndex, const CFormatStorage& storage)
{
    // The copy keeps the fixed bytes that have no counterpart in the character format.
    CFontRecord font = GetFont(fontIndex, storage);
    // A flag must be both defined and set to count, so an undefined one clears its bit in the
    // font.
    auto on = [&](std::uint32_t bit) { return format.Defines(bit) && (format.Flags & bit) != 0; };
    if (format.Defines(Text::cfSize) && format.Size.Unit != Text::unitNone)
    {
        Text::measure size = format.Size;
        // If the size cannot be converted to twips, the font keeps its height.
        if (Quillex::GetStyleTools()->ConvertMeasure(size, Text::unitTwip, 0, {}))
            font.SetWord(0, static_cast<std::uint16_t>(size.Value));
    }
    std::uint16_t options = font.GetOptions();
    options = on(Text::cfItalic) ? (options | 0x0002) : (options & ~0x0002);
    options = on(Text::cfStrikeThrough) ? (options | 0x0008) : (options & ~0x0008);
    font.SetWord(2, options);
    // The index is replaced only when the colour really differs. Otherwise a special index such as
    // 0x7FFF would be turned into a fixed palette entry. Palette position 0 is written as index 8.
    if (format.Defines(Text::cfTextColor) && format.TextColor != GetColor(font.GetColorIndex(), storage.palette))
        font.SetWord(4, static_cast<std::uint16_t>(FindNearestColor(format.TextColor, storage.palette) + 8));
    // Weights already on the right side are left alone: 700 stays 700 for bold, and 300 stays 300
    // for text that is not.
    if (on(Text::cfBold))
    {
        if (font.GetWeight() <= 600)
            font.SetWord(6, 600);
    }
    else if (font.GetWeight() > 400)
        font.SetWord(6, 400);
    font.SetWord(8, on(Text::cfSuperscript) ? 1 : on(Text::cfSubscript) ? 2 : 0);
    font.fixed[10] = on(Text::cfUnderline) ? 1 : 0;
    if (format.Defines(Text::cfFontName))
        font.name = format.FontName;
    return font;
}

Text::CBlockFormat XfToBlockFormat(const CXfRecord& xf, const std::vector<std::uint32_t>& palette)
{
    Text::CBlockFormat format;
    format.Alignment = ToTextAlignment(xf.bytes[6] & 7);
    format.Mask |= Text::bfAlignment;

    // Line styles take four bits each and colour indexes seven. The first value holds the styles
    // of left, right, top and bottom from bit 0, then the left and right colours from bits 16 and
    // 23. The second holds the top, bottom and diagonal colours from bits 0, 7 and 14, the
    // diagonal style from bit 21 and the fill pattern from bit 26.
    const std::uint32_t lines = xf.Long(10);
    const std::uint32_t colors = xf.Long(14);
    const std::uint16_t fill = xf.Word(18);
    // The pattern colour is in the low seven bits and the background in the next seven: 0x20C0
    // gives 64 and 65, the window text and window colours.
    const std::uint32_t pattern = GetColor(fill & 0x7F, palette);
    const std::uint32_t background = GetColor((fill >> 7) & 0x7F, palette);
    const int fillPattern = static_cast<int>(colors >> 26);
    // The field has six bits and can hold up to 63; patterns without a weight show the pattern
    // colour alone.
    if (fillPattern <= 18)
    {
        const auto [c, d] = GetFillPatternWeight(fillPattern);
        format.BackgroundColor = Quillex::MixColors(pattern, background, c, d);
    }
    else
        format.BackgroundColor = pattern;
    format.Mask |= Text::bfBackgroundColor;

    SetBorder(format, Text::borderTop, MakeBorder(static_cast<int>((lines >> 8) & 0xF), static_cast<int>(colors & 0x7F), palette));
    SetBorder(format, Text::borderBottom,
              MakeBorder(static_cast<int>((lines >> 12) & 0xF), static_cast<int>((colors >> 7) & 0x7F), palette));
    SetBorder(format, Text::borderLeft, MakeBorder(static_cast<int>(lines & 0xF), static_cast<int>((lines >> 16) & 0x7F), palette));
    SetBorder(format, Text::borderRight,
              MakeBorder(static_cast<int>((lines >> 4) & 0xF), static_cast<int>((lines >> 23) & 0x7F), palette));
    const Text::CBorder diagonal =
        MakeBorder(static_cast<int>((colors >> 21) & 0xF), static_cast<int>((colors >> 14) & 0x7F), palette);
    SetBorder(format, Text::borderDiagonalDown, diagonal);
    SetBorder(format, Text::borderDiagonalUp, diagonal);
    return format;
}

Text::CBlockFormat GetXfBlockFormat(int xfIndex, const CFormatStorage& storage)
{
    // Index 0 stands for the default cell XF. BlockFormatToXf makes the same substitution, so both
    // work on the same record.
    if (xfIndex == 0)
        xfIndex = defaultCellXf;
    const CXfRecord& xf = GetXf(xfIndex, storage);
    Text::CBlockFormat format = XfToBlockFormat(xf, storage.palette);
    // One level is resolved: the parent is decoded by itself, and a parent of its own is not
    // followed. Its index passes the same range check in GetXf.
    if (xf.GetParent() != CXfRecord::noParent)
    {
        const Text::CBlockFormat parent = XfToBlockFormat(GetXf(xf.GetParent(), storage), storage.palette);
        Text::CBlockFormat combined;
        Quillex::GetStyleTools()->CombineBlockFormats(combined, parent, format);
        format = combined;
    }
    return format;
}

// Alignment is the one property carried back; borders, fill and the other bytes stay as kept.
CXfRecord BlockFormatToXf(const Text::CBlockFormat& format, int xfIndex, const CFormatStorage& storage)
{
    if (xfIndex == 0)
        xfIndex = defaultCellXf;
    CXfRecord xf = GetXf(xfIndex, storage);
    const Text::CBlockFormat stored = GetXfBlockFormat(xfIndex, storage);
    // Compares with the decoded record, not with the raw code. A record with code 0 reads as left,
    // so text still aligned left keeps the 0 instead of getting the explicit code 1. The mask ~7
    // preserves the upper five bits of the byte.
    if ((format.Defines(Text::bfAlignment) && !stored.Defines(Text::bfAlignment)) || format.Alignment != stored.Alignment)
        xf.bytes[6] = static_cast<std::uint8_t>((xf.bytes[6] & ~7) | GetAlignmentCode(format.Alignment));
    return xf;
}
} // namespace Xls
