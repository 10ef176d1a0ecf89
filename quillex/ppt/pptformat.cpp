/*
 * Reads, writes and measures the mask-driven format exceptions of PowerPoint texts and converts
 * them to and from the text engine's formats. Each Serialize handles the masks first and then just
 * the fields whose bits are set, so one routine serves loading and storing. The conversions back
 * to the file start from a copy of the stored exception and change what the engine's format
 * defines, which keeps fields the engine has no notion of. Typefaces are indexes into the
 * FontCollection, so converting a character format can append to that collection.
 */
#include "ppt/pptformat.h"

#include "general/texttools.h"
#include "ppt/pptrecords.h"
#include "ppt/pptserialize.h"

#include <quillex/errors.h>

#include <korv/exception.h>

#include <algorithm>
#include <climits>

namespace Ppt
{
namespace
{
// A field whose bits are all clear takes no bytes in the file and keeps the value it had. When
// loading, the masks must therefore have been read before the first call.
template <class T> void IoIf(Korv::CArchive& ar, std::uint32_t masks, std::uint32_t bits, T& value)
{
    if (masks & bits)
        Io(ar, value);
}

void SerializeArray(Korv::CArchive& ar, std::vector<std::uint32_t>& values, std::uint32_t count)
{
    if (ar.IsLoading())
    {
        // The count comes from the file, so it is checked at 4 bytes an element before resize
        // allocates memory for it.
        CheckCount(ar, count, 4);
        values.resize(count);
    }
    for (std::uint32_t& value : values)
        Io(ar, value);
}

// The colour of a CF's ColorIndexStruct as 0x00BBGGRR, when it names RGB bytes.
bool GetRgbColor(const CTextCFException& cf, std::uint32_t& color)
{
    // The top byte selects the meaning of the other three: 0xFE means they are RGB bytes, and with
    // another value they are not a literal colour, so the caller is told there is none to compare.
    if (!(cf.masks & CTextCFException::colorMask) || (cf.color >> 24) != 0xFE)
        return false;
    color = cf.color & 0xFFFFFF;
    return true;
}

// An empty name means that the exception sets no typeface. A reference without a collection to
// resolve it in is treated as a corrupt file.
Korv::CUnicodeString GetTypeface(const CTextCFException& cf, const Quillex::CRecord* fontCollection)
{
    if (!(cf.masks & CTextCFException::typefaceMask))
        return {};
    if (!fontCollection)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    return GetFontEntity(*fontCollection, cf.fontRef).GetFaceName();
}
} // namespace

void CTextCFException::Serialize(Korv::CArchive& ar)
{
    // The order of the lines below is the order of the fields in the file, not that of the mask
    // bits: the size (0x20000) follows the symbol font (0x800000). A reordering would shift every
    // later field.
    Io(ar, masks);
    IoIf(ar, masks, styleMask, fontStyle);
    IoIf(ar, masks, typefaceMask, fontRef);
    IoIf(ar, masks, oldEATypefaceMask, oldEAFontRef);
    IoIf(ar, masks, ansiTypefaceMask, ansiFontRef);
    IoIf(ar, masks, symbolTypefaceMask, symbolFontRef);
    IoIf(ar, masks, sizeMask, fontSize);
    IoIf(ar, masks, colorMask, color);
    IoIf(ar, masks, positionMask, position);
}

void CTextPFException::Serialize(Korv::CArchive& ar)
{
    Io(ar, masks);
    IoIf(ar, masks, bulletFlagsMask, bulletFlags);
    IoIf(ar, masks, bulletCharMask, bulletChar);
    IoIf(ar, masks, bulletFontMask, bulletFontRef);
    IoIf(ar, masks, bulletSizeMask, bulletSize);
    IoIf(ar, masks, bulletColorMask, bulletColor);
    IoIf(ar, masks, alignmentMask, textAlignment);
    IoIf(ar, masks, lineSpacingMask, lineSpacing);
    IoIf(ar, masks, spaceBeforeMask, spaceBefore);
    IoIf(ar, masks, spaceAfterMask, spaceAfter);
    IoIf(ar, masks, leftMarginMask, leftMargin);
    IoIf(ar, masks, indentMask, indent);
    IoIf(ar, masks, defaultTabSizeMask, defaultTabSize);
    if (masks & tabStopsMask)
    {
        // SerializeArray writes as many values as the vector holds, so a differing count would
        // make a reader lose its place in the record.
        if (ar.IsStoring() && tabStopCount != tabStops.size())
            KORV_INTERNAL_ERROR();
        Io(ar, tabStopCount);
        SerializeArray(ar, tabStops, tabStopCount);
    }
    IoIf(ar, masks, fontAlignMask, fontAlign);
    IoIf(ar, masks, wrapFlagsMask, wrapFlags);
    IoIf(ar, masks, textDirectionMask, textDirection);
}

void CTextPFException9::Serialize(Korv::CArchive& ar)
{
    Io(ar, masks);
    IoIf(ar, masks, bulletBlipMask, bulletBlipRef);
    IoIf(ar, masks, hasAutoNumberMask, fBulletHasAutoNumber);
    // One bit covers two fields: the scheme and the start number are both present or both absent.
    if (masks & autoNumberSchemeMask)
    {
        Io(ar, scheme);
        Io(ar, startNum);
    }
}

void CTextSIException::Serialize(Korv::CArchive& ar)
{
    Io(ar, masks);
    IoIf(ar, masks, 0x1, spellInfo);
    IoIf(ar, masks, 0x2, lang);
    IoIf(ar, masks, 0x4, altLang);
    // The field of bit 0x40 comes before that of bit 0x20 in the file.
    IoIf(ar, masks, 0x40, bidi);
    IoIf(ar, masks, 0x20, pp10);
    if (masks & 0x200)
    {
        // When storing, this is the count that gets written; when loading, Io replaces it with the
        // file's count before the array is read.
        std::uint32_t count = static_cast<std::uint32_t>(smartTags.size());
        Io(ar, count);
        SerializeArray(ar, smartTags, count);
    }
}

Korv::CArchive& operator<<(Korv::CArchive& ar, const CTextCFException& cf)
{
    // Serialize works in both directions and so cannot be const; the cast lets a const value be
    // stored through it.
    const_cast<CTextCFException&>(cf).Serialize(ar);
    return ar;
}

Korv::CArchive& operator>>(Korv::CArchive& ar, CTextCFException& cf)
{
    cf.Serialize(ar);
    return ar;
}

Korv::CArchive& operator<<(Korv::CArchive& ar, const CTextPFException& pf)
{
    const_cast<CTextPFException&>(pf).Serialize(ar);
    return ar;
}

Korv::CArchive& operator>>(Korv::CArchive& ar, CTextPFException& pf)
{
    pf.Serialize(ar);
    return ar;
}

// Must stay in step with CTextCFException::Serialize. With size and colour set the result is 4 for
// the masks, 2 for the size and 4 for the colour, 10 bytes in all.
int GetCFSize(const CTextCFException& cf)
{
    const std::uint32_t m = cf.masks;
    int size = 4;
    for (std::uint32_t bits : {CTextCFException::styleMask, CTextCFException::typefaceMask, CTextCFException::oldEATypefaceMask,
                               CTextCFException::ansiTypefaceMask, CTextCFException::symbolTypefaceMask,
                               CTextCFException::sizeMask, CTextCFException::positionMask})
        if (m & bits)
            size += 2;
    if (m & CTextCFException::colorMask)
        size += 4;
    return size;
}

int GetPFSize(const CTextPFException& pf)
{
    using P = CTextPFException;
    const std::uint32_t m = pf.masks;
    int size = 4;
    for (std::uint32_t bits : {P::bulletFlagsMask, P::bulletCharMask, P::bulletFontMask, P::bulletSizeMask, P::alignmentMask,
                               P::lineSpacingMask, P::spaceBeforeMask, P::spaceAfterMask, P::leftMarginMask, P::indentMask,
                               P::defaultTabSizeMask, P::fontAlignMask, P::wrapFlagsMask, P::textDirectionMask})
        if (m & bits)
            size += 2;
    if (m & P::bulletColorMask)
        size += 4;
    // The count field takes 2 bytes and each stop 4, so two tab stops add 10. The size relies on
    // tabStopCount, not on the length of the vector.
    if (m & P::tabStopsMask)
        size += 2 + 4 * static_cast<int>(pf.tabStopCount);
    return size;
}

CFontEntityAtom& GetFontEntity(const Quillex::CRecord& fontCollection, int index)
{
    int i = 0;
    // Children of other types do not advance the index. An index that is negative or past the last
    // entity runs through the loop and ends in the error below.
    for (Quillex::CRecord* child = fontCollection.GetFirstChild(); child; child = child->GetNext())
        if (auto* entity = dynamic_cast<CFontEntityAtom*>(child))
            if (i++ == index)
                return *entity;
    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
}

int FindFontEntity(const Quillex::CRecord& fontCollection, const Korv::CUnicodeString& name)
{
    int i = 0;
    for (Quillex::CRecord* child = fontCollection.GetFirstChild(); child; child = child->GetNext())
        if (auto* entity = dynamic_cast<CFontEntityAtom*>(child))
        {
            if (entity->GetFaceName() == name)
                return i;
            ++i;
        }
    return -1;
}

int AddFontEntity(Quillex::CRecord& fontCollection, const Korv::CUnicodeString& name)
{
    int count = 0;
    for (Quillex::CRecord* child = fontCollection.GetFirstChild(); child; child = child->GetNext())
        if (dynamic_cast<CFontEntityAtom*>(child))
            ++count;
    // The cut leaves one unit of the fixed name field free. The number of entities counted before
    // the append is the zero-based index of the new one.
    fontCollection.AppendChild(new CFontEntityAtom(name.Left(CFontEntityAtom::faceNameUnits - 1)));
    return count;
}

Text::CCharFormat ConvertCFToCharFormat(const CTextCFException& cf, const Quillex::CRecord* fontCollection)
{
    Text::CCharFormat format;
    // The same bits are used for the file's styles and the engine's flags, so these three engine
    // constants have to keep the values that the file uses.
    constexpr std::uint32_t styles = Text::cfBold | Text::cfItalic | Text::cfUnderline;
    format.Mask |= cf.masks & styles;
    format.Flags |= cf.fontStyle & styles;
    // A position of 0 leaves both bits out of the mask: the format then says nothing about super-
    // or subscript.
    if ((cf.masks & CTextCFException::positionMask) && cf.position != 0)
    {
        format.Mask |= Text::cfSubscript | Text::cfSuperscript;
        format.Flags |= cf.position > 0 ? Text::cfSuperscript : Text::cfSubscript;
    }
    format.Size = {Text::unitPoint, cf.fontSize};
    if (cf.masks & CTextCFException::sizeMask)
        format.Mask |= Text::cfSize;
    if (cf.masks & CTextCFException::typefaceMask)
    {
        format.Mask |= Text::cfFontName;
        format.FontName = GetTypeface(cf, fontCollection);
    }
    return format;
}

CTextCFException ConvertCharFormatToCF(const CTextCFException& stored, const Text::CCharFormat& format,
                                       Quillex::CRecord* fontCollection)
{
    CTextCFException cf = stored;
    for (std::uint32_t bit : {Text::cfBold, Text::cfItalic, Text::cfUnderline})
        if (format.Mask & bit)
        {
            cf.masks |= bit;
            cf.fontStyle = static_cast<std::uint16_t>((cf.fontStyle & ~bit) | (format.Flags & bit));
        }
    // A format that says "neither above nor below" leaves the run on the line.
    const std::uint32_t shift = format.Mask & format.Flags & (Text::cfSubscript | Text::cfSuperscript);
    // A position already stored is kept, so a superscript at 25 does not become 30 merely by
    // passing through the engine, which knows the direction but not the distance.
    if (shift && !(stored.masks & CTextCFException::positionMask))
    {
        cf.masks |= CTextCFException::positionMask;
        cf.position = (shift & Text::cfSuperscript) ? 30 : -30;
    }
    if (format.Mask & Text::cfSize)
    {
        cf.masks |= CTextCFException::sizeMask;
        // The clamp runs before the cast, so a huge size ends at 4000 and cannot wrap in 16 bits.
        cf.fontSize = static_cast<std::int16_t>(std::clamp(Quillex::ConvertMeasure(format.Size, Text::unitPoint), 1, 4000));
    }
    // A colour is written unless the stored CF already holds it (black included).
    std::uint32_t storedColor = 0;
    if ((format.Mask & Text::cfTextColor) && format.TextColor != Text::automaticColor &&
        !(GetRgbColor(stored, storedColor) && storedColor == (format.TextColor & 0xFFFFFF)))
    {
        cf.masks |= CTextCFException::colorMask;
        // Red, 0x0000FF in the engine's form, is stored as 0xFE0000FF.
        cf.color = (format.TextColor & 0xFFFFFF) | 0xFE000000u;
    }
    if ((format.Mask & Text::cfFontName) && !format.FontName.IsEmpty())
    {
        if (!fontCollection)
            KORV_INTERNAL_ERROR();
        // The collection holds names cut to its field, so a long name is looked up as it is stored.
        const Korv::CUnicodeString name = format.FontName.Left(CFontEntityAtom::faceNameUnits - 1);
        // Names are compared, not indexes: if the collection holds the same name twice, an
        // unchanged run keeps its own reference and is not moved to the first match.
        if (!(name == GetTypeface(stored, fontCollection)))
        {
            int index = FindFontEntity(*fontCollection, name);
            if (index < 0)
                index = AddFontEntity(*fontCollection, name);
            cf.masks |= CTextCFException::typefaceMask;
            cf.fontRef = static_cast<std::uint16_t>(index);
        }
    }
    return cf;
}

Text::CBlockFormat ConvertPFToBlockFormat(const CTextPFException& pf)
{
    Text::CBlockFormat format;
    if (pf.masks & CTextPFException::alignmentMask)
    {
        format.Mask |= Text::bfAlignment;
        format.Alignment = pf.textAlignment <= 3 ? static_cast<int>(pf.textAlignment) : static_cast<int>(Text::alignLeft);
    }
    if (pf.masks & CTextPFException::lineSpacingMask)
    {
        format.Mask |= Text::bfLineSpacing;
        format.LineSpacingRule = Text::lineSpacingExactly;
        // The sign carries the unit: from 0 up the value is a percentage, below 0 a distance in
        // units of 3175/2 EMU. For example, -576 gives 576 * 3175 / 2 = 914400 EMU, which is one
        // inch.
        if (pf.lineSpacing >= 0)
            format.LineSpacing = {Text::unitPercent, pf.lineSpacing};
        else
            format.LineSpacing = {Text::unitEmu, Quillex::RoundRational(-static_cast<long long>(pf.lineSpacing) * 3175, 2)};
    }
    if (pf.masks & CTextPFException::hasBulletMask)
    {
        format.Mask |= Text::bfListType;
        format.ListType = (pf.bulletFlags & 0x1) ? Text::listBullet : Text::listNone;
    }
    return format;
}

CTextPFException ConvertBlockFormatToPF(const CTextPFException& stored, const Text::CBlockFormat& format)
{
    CTextPFException pf = stored;
    if (format.Mask & Text::bfAlignment)
    {
        pf.masks |= CTextPFException::alignmentMask;
        pf.textAlignment = static_cast<std::uint16_t>(format.Alignment >= 0 && format.Alignment <= 3 ? format.Alignment : 0);
    }
    if (format.Mask & Text::bfLineSpacing)
    {
        long long spacing = 0;
        if (format.LineSpacing.Unit == Text::unitPercent)
            spacing = format.LineSpacing.Value;
        else
        {
            // INT_MIN serves as the mark for a measure that has no EMU value. The stored spacing
            // then stays, while an alignment set above is still returned.
            const int emu = Quillex::ConvertMeasureOr(format.LineSpacing, Text::unitEmu, INT_MIN);
            if (emu == INT_MIN)
                return pf;
            // The inverse of the reading side: 914400 EMU gives 914400 * 2 / 3175 = 576, stored as
            // -576 to mark it as a distance.
            spacing = -Quillex::RoundRational(static_cast<long long>(emu) * 2, 3175);
        }
        pf.masks |= CTextPFException::lineSpacingMask;
        pf.lineSpacing = static_cast<std::int16_t>(std::clamp<long long>(spacing, INT16_MIN, INT16_MAX));
    }
    return pf;
}

int GetAutoNumberListType(const CTextPFException9& pf9)
{
    if (!(pf9.masks & CTextPFException9::hasAutoNumberMask) || pf9.fBulletHasAutoNumber == 0)
        KORV_INTERNAL_ERROR();
    if (!(pf9.masks & CTextPFException9::autoNumberSchemeMask))
        return Text::listDecimal;
    // Schemes -1 to 15.
    static constexpr int types[] = {1, 2, 3, 1, 1, 4, 4, 4, 5, 2, 2, 3, 3, 1, 1, 5, 5};
    // The field is unsigned in the structure, so 0xFFFF has to be cast back to -1 to pass the
    // range check; adding 1 then turns it into index 0 of the table.
    const int scheme = static_cast<std::int16_t>(pf9.scheme);
    if (scheme < -1 || scheme > 15)
        return Text::listDecimal;
    return types[scheme + 1];
}
} // namespace Ppt
