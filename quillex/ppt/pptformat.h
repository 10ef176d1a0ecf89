// The character and paragraph format exceptions of PowerPoint binary texts: the records whose
// masks say which fields follow, their byte sizes, the font references into the FontCollection,
// and the conversions between them and the text engine's formats.
#pragma once

#include <text/formats.h>

#include <korv/archive.h>

#include <cstdint>
#include <vector>

namespace Quillex
{
class CRecord;
}

namespace Ppt
{
class CFontEntityAtom;

// Character format exception.
struct CTextCFException
{
    static constexpr std::uint32_t styleMask = 0xB7 | 0x3E00;
    static constexpr std::uint32_t typefaceMask = 0x10000;
    static constexpr std::uint32_t sizeMask = 0x20000;
    static constexpr std::uint32_t colorMask = 0x40000;
    static constexpr std::uint32_t positionMask = 0x80000;
    static constexpr std::uint32_t oldEATypefaceMask = 0x200000;
    static constexpr std::uint32_t ansiTypefaceMask = 0x400000;
    static constexpr std::uint32_t symbolTypefaceMask = 0x800000;

    std::uint32_t masks = 0;
    std::uint16_t fontStyle = 0;
    std::uint16_t fontRef = 0;
    std::uint16_t oldEAFontRef = 0;
    std::uint16_t ansiFontRef = 0;
    std::uint16_t symbolFontRef = 0;
    std::int16_t fontSize = 0;
    std::uint32_t color = 0; // red, green, blue, index (0xFE: the RGB bytes)
    std::int16_t position = 0;

    // Reads (loading) or writes (storing) the file form: the masks, then the fields they name.
    void Serialize(Korv::CArchive& ar);
    friend bool operator==(const CTextCFException&, const CTextCFException&) = default;
};

// Paragraph format exception; the tab stops are (position, type) pairs of 16 bits each.
struct CTextPFException
{
    static constexpr std::uint32_t bulletFlagsMask = 0xF;
    static constexpr std::uint32_t hasBulletMask = 0x1;
    static constexpr std::uint32_t bulletFontMask = 0x10;
    static constexpr std::uint32_t bulletColorMask = 0x20;
    static constexpr std::uint32_t bulletSizeMask = 0x40;
    static constexpr std::uint32_t bulletCharMask = 0x80;
    static constexpr std::uint32_t leftMarginMask = 0x100;
    static constexpr std::uint32_t indentMask = 0x400;
    static constexpr std::uint32_t alignmentMask = 0x800;
    static constexpr std::uint32_t lineSpacingMask = 0x1000;
    static constexpr std::uint32_t spaceBeforeMask = 0x2000;
    static constexpr std::uint32_t spaceAfterMask = 0x4000;
    static constexpr std::uint32_t defaultTabSizeMask = 0x8000;
    static constexpr std::uint32_t fontAlignMask = 0x10000;
    static constexpr std::uint32_t wrapFlagsMask = 0xE0000;
    static constexpr std::uint32_t tabStopsMask = 0x100000;
    static constexpr std::uint32_t textDirectionMask = 0x200000;

    std::uint32_t masks = 0;
    std::uint16_t bulletFlags = 0;
    std::uint16_t bulletChar = 0;
    std::uint16_t bulletFontRef = 0;
    std::int16_t bulletSize = 0;
    std::uint32_t bulletColor = 0;
    std::uint16_t textAlignment = 0;
    std::int16_t lineSpacing = 0;
    std::int16_t spaceBefore = 0;
    std::int16_t spaceAfter = 0;
    std::int16_t leftMargin = 0;
    std::int16_t indent = 0;
    std::int16_t defaultTabSize = 0;
    std::uint16_t tabStopCount = 0; // must equal tabStops.size() when written
    std::vector<std::uint32_t> tabStops;
    std::uint16_t fontAlign = 0;
    std::uint16_t wrapFlags = 0;
    std::uint16_t textDirection = 0;

    void Serialize(Korv::CArchive& ar);
    friend bool operator==(const CTextPFException&, const CTextPFException&) = default;
};

// The paragraph exception of the PowerPoint 2000 extensions.
struct CTextPFException9
{
    static constexpr std::uint32_t bulletBlipMask = 0x800000;
    static constexpr std::uint32_t autoNumberSchemeMask = 0x1000000;
    static constexpr std::uint32_t hasAutoNumberMask = 0x2000000;

    std::uint32_t masks = 0;
    std::int16_t bulletBlipRef = 0;
    std::uint16_t fBulletHasAutoNumber = 0;
    std::uint16_t scheme = 0;
    std::int16_t startNum = 0;

    void Serialize(Korv::CArchive& ar);
    friend bool operator==(const CTextPFException9&, const CTextPFException9&) = default;
};

// The special-info exception.
struct CTextSIException
{
    std::uint32_t masks = 0;
    std::uint16_t spellInfo = 0;
    std::uint16_t lang = 0;
    std::uint16_t altLang = 0;
    std::uint16_t bidi = 0;
    std::uint32_t pp10 = 0; // pp10runid, reserved and grammarError
    std::vector<std::uint32_t> smartTags;

    void Serialize(Korv::CArchive& ar);
    friend bool operator==(const CTextSIException&, const CTextSIException&) = default;
};

// The archive forms are the file forms, so that the one-value storages keep them as the file does.
Korv::CArchive& operator<<(Korv::CArchive& ar, const CTextCFException& cf);
Korv::CArchive& operator>>(Korv::CArchive& ar, CTextCFException& cf);
Korv::CArchive& operator<<(Korv::CArchive& ar, const CTextPFException& pf);
Korv::CArchive& operator>>(Korv::CArchive& ar, CTextPFException& pf);

// Bytes in the file.
int GetCFSize(const CTextCFException& cf);
int GetPFSize(const CTextPFException& pf);

// Font references count the FontEntityAtom children of the FontCollection only. An index without
// an entity is "ERR_QLX_FILE_CORRUPT".
CFontEntityAtom& GetFontEntity(const Quillex::CRecord& fontCollection, int index);
// The first entity whose face name equals the name exactly, or -1.
int FindFontEntity(const Quillex::CRecord& fontCollection, const Korv::CUnicodeString& name);
// Appends an entity of the name; answers its index.
int AddFontEntity(Quillex::CRecord& fontCollection, const Korv::CUnicodeString& name);

// Bold, italic, underline, super- and subscript, the size (always as a measure) and the typeface.
Text::CCharFormat ConvertCFToCharFormat(const CTextCFException& cf, const Quillex::CRecord* fontCollection);
// The stored CF with what the format defines laid over it; new typefaces join the collection.
CTextCFException ConvertCharFormatToCF(const CTextCFException& stored, const Text::CCharFormat& format,
                                       Quillex::CRecord* fontCollection);
// Alignment, line spacing and whether the paragraph has a bullet.
Text::CBlockFormat ConvertPFToBlockFormat(const CTextPFException& pf);
// The stored PF with the format's alignment and line spacing.
CTextPFException ConvertBlockFormatToPF(const CTextPFException& stored, const Text::CBlockFormat& format);
// The list type of an auto-numbered bullet; a PF9 without a non-zero autonumber flag is an
// internal error.
int GetAutoNumberListType(const CTextPFException9& pf9);
} // namespace Ppt
