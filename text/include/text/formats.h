// The character and block format records that every layer of formatting holds by value.
//
// A record defines only the features whose bits are set in its Mask; an undefined feature's
// fields carry no meaning and the value comes from the next layer (see styletools). On/off
// features keep their value in Flags, in the same bit that Mask uses for them.
#pragma once

#include <text/api.h>
#include <text/measure.h>

#include <korv/string.h>

#include <cstdint>

namespace Korv
{
class CArchive;
}

namespace Text
{
// Colours are 0x00BBGGRR; this value means automatic (no explicit colour).
inline constexpr std::uint32_t automaticColor = 0xFFFFFFFFu;

// Bits of CCharFormat::Flags and CCharFormat::Mask.
inline constexpr std::uint32_t cfBold = 0x01;
inline constexpr std::uint32_t cfItalic = 0x02;
inline constexpr std::uint32_t cfUnderline = 0x04;
inline constexpr std::uint32_t cfStrikeThrough = 0x08;
inline constexpr std::uint32_t cfSubscript = 0x10;
inline constexpr std::uint32_t cfSuperscript = 0x20;
inline constexpr std::uint32_t cfHidden = 0x40;
inline constexpr std::uint32_t cfAllCaps = 0x80;
inline constexpr std::uint32_t cfEffects = 0xFF; // all on/off features
inline constexpr std::uint32_t cfFontName = 0x01000000;
inline constexpr std::uint32_t cfSize = 0x02000000;
inline constexpr std::uint32_t cfTextColor = 0x04000000;
inline constexpr std::uint32_t cfBackgroundColor = 0x08000000;

class TEXT_API CCharFormat
{
public:
    Korv::CUnicodeString FontName; // empty when undefined
    measure Size;
    std::uint32_t TextColor = 0;
    std::uint32_t BackgroundColor = 0;
    std::uint32_t Flags = 0;
    std::uint32_t Mask = 0;

    bool Defines(std::uint32_t bits) const { return (Mask & bits) == bits; }
    // Whole-record equality, every field exact (feature-wise equality is AreCharFormatsEqual).
    friend bool operator==(const CCharFormat&, const CCharFormat&) = default;
};

// Border styles (CBorder::Style).
enum TBorderStyle : int
{
    borderNone = 0,
    borderSingle = 1,
    borderDotted = 2,
    borderDashedSmallGaps = 3,
    borderDashed = 4,
    borderDashDot = 5,
    borderDashDotDot = 6,
    borderDouble = 7,
    borderTriple = 8,
    borderThinThickSmallGap = 9,
    borderThickThinSmallGap = 10,
    borderThinThickThinSmallGap = 11,
    borderThinThickMediumGap = 12,
    borderThickThinMediumGap = 13,
    borderThinThickThinMediumGap = 14,
    borderThinThickLargeGap = 15,
    borderThickThinLargeGap = 16,
    borderThinThickThinLargeGap = 17,
    borderWavy = 18,
    borderDoubleWavy = 19,
    borderDashDotStroked = 20,
    borderEmboss = 21,
    borderEngrave = 22,
    borderOutset = 23,
    borderInset = 24
};

// Numbering of a list item (CBlockFormat::ListType).
enum TListType : int
{
    listNone = 0,
    listDecimal = 1,
    listLowerLetter = 2,
    listUpperLetter = 3,
    listLowerRoman = 4,
    listUpperRoman = 5,
    listBullet = 6,      // U+2022
    listWhiteBullet = 7, // U+25E6
    listHyphenBullet = 8 // U+2043
};

// Alignment codes (CBlockFormat::Alignment).
enum TAlignment : int
{
    alignLeft = 0,
    alignCenter = 1,
    alignRight = 2,
    alignJustify = 3
};

// Line-spacing rules (CBlockFormat::LineSpacingRule).
enum TLineSpacingRule : int
{
    lineSpacingSingle = 0,
    lineSpacingAtLeast = 1,
    lineSpacingExactly = 2
};

// Indices of CBlockFormat::Borders.
enum TBorderSide : int
{
    borderTop = 0,
    borderBottom = 1,
    borderLeft = 2,
    borderRight = 3,
    borderInsideHorizontal = 4,
    borderInsideVertical = 5,
    borderDiagonalDown = 6, // top left to bottom right
    borderDiagonalUp = 7,   // top right to bottom left
    borderCount = 8
};

// Bits of CBlockFormat::Flags and CBlockFormat::Mask.
inline constexpr std::uint32_t bfFlag10 = 0x10; // removable when emptied; the block tree reads it
// A table cell's vertical alignment: three on/off features, defined together by the same three bits.
inline constexpr std::uint32_t bfCellAlignTop = 0x2;
inline constexpr std::uint32_t bfCellAlignMiddle = 0x4;
inline constexpr std::uint32_t bfCellAlignBottom = 0x8;
inline constexpr std::uint32_t bfCellVerticalAlignment = bfCellAlignTop | bfCellAlignMiddle | bfCellAlignBottom;
inline constexpr std::uint32_t bfBackgroundColor = 0x1000;
inline constexpr std::uint32_t bfPadding = 0x2000;
inline constexpr std::uint32_t bfAlignment = 0x4000;
inline constexpr std::uint32_t bfFirstLineIndent = 0x8000;
inline constexpr std::uint32_t bfBorderTop = 0x10000; // border i has bfBorderTop << i
inline constexpr std::uint32_t bfBorders = 0xFF0000;  // all eight borders
inline constexpr std::uint32_t bfListType = 0x1000000;
inline constexpr std::uint32_t bfListLevel = 0x2000000;
inline constexpr std::uint32_t bfLineSpacing = 0x4000000; // rule and measure together
inline constexpr std::uint32_t BorderMaskBit(int side)
{
    return bfBorderTop << side;
}

struct CBorder
{
    std::int32_t Style = borderNone;
    measure Width;
    std::uint32_t Color = 0;

    friend bool operator==(const CBorder&, const CBorder&) = default;
};

// Inner spacing between a block's edge and its content, in twips.
struct CPadding
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    friend bool operator==(const CPadding&, const CPadding&) = default;
};

// 47 32-bit words; importers fill it field by field.
class TEXT_API CBlockFormat
{
public:
    std::uint32_t BackgroundColor = 0;
    CPadding Padding;
    std::int32_t Alignment = alignLeft;
    measure FirstLineIndent; // negative: a hanging indent
    std::int32_t LineSpacingRule = lineSpacingSingle;
    measure LineSpacing; // unit 9 with rule 2: a multiple of the single line (240 = one line)
    CBorder Borders[borderCount];
    std::int32_t ListType = listNone;
    std::int32_t ListLevel = 0; // 1 for the outermost list
    std::uint32_t Flags = 0;
    std::uint32_t Mask = 0;

    void Clear() { *this = CBlockFormat(); }
    bool Defines(std::uint32_t bits) const { return (Mask & bits) == bits; }
    // Whole-record equality: all 47 words (feature-wise equality is AreBlockFormatsEqual).
    friend bool operator==(const CBlockFormat&, const CBlockFormat&) = default;
};

static_assert(sizeof(measure) == 8 && sizeof(CBorder) == 16 && sizeof(CPadding) == 16);
static_assert(sizeof(CBlockFormat) == 47 * 4, "the block format is 47 words");

// Archive forms (both records are read back field by field, unvalidated).
TEXT_API Korv::CArchive& operator<<(Korv::CArchive& ar, const CCharFormat& f);
TEXT_API Korv::CArchive& operator>>(Korv::CArchive& ar, CCharFormat& f);
TEXT_API Korv::CArchive& operator<<(Korv::CArchive& ar, const CBlockFormat& f);
TEXT_API Korv::CArchive& operator>>(Korv::CArchive& ar, CBlockFormat& f);

// The engine's default block format: everything 0 and only the alignment (left) defined.
// Filled once at load; the document hands it out as its default block format.
TEXT_API const CBlockFormat& InitDefaultBlockFormat();
TEXT_API const CBlockFormat& GetEngineDefaultBlockFormat();

// The document's default character formats: kind 0 proportional, kind 1 fixed pitch.
// Another kind is an internal error.
TEXT_API CCharFormat MakeDefaultCharFormat(int kind);
} // namespace Text
