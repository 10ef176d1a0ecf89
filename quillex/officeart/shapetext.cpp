/*
 * Looks up the property table among the direct children of a shape container and converts its
 * entries to and from text and character formats. The table found still belongs to the container's
 * tree, so a change made through the pointer is part of the drawing when the container is written.
 */
#include "officeart/shapetext.h"

namespace Quillex
{
namespace
{
// Bits of property 255: the style bit and its use bit, per format bit.
struct CTextBoolean
{
    std::uint32_t formatBit;
    std::uint32_t valueBit;
    std::uint32_t useBit;
};

// Each use bit is its value bit shifted left by 16.
constexpr CTextBoolean textBooleans[] = {
    {Text::cfBold, 1u << 5, 1u << 21},
    {Text::cfItalic, 1u << 4, 1u << 20},
    {Text::cfUnderline, 1u << 3, 1u << 19},
    {Text::cfStrikeThrough, 1u << 0, 1u << 16},
};

constexpr int defaultTextPoints = 36;
} // namespace

COfficeArtFOPT* FindShapeProperties(const CRecord& container)
{
    // The type alone does not settle the class: a 0xF00B record of another version is read as an
    // atom, so the cast passes over it and the search goes on.
    for (CRecord* child = container.GetFirstChild(); child; child = child->GetNext())
        if (child->GetType() == recordTypeFOPT)
            if (auto* table = dynamic_cast<COfficeArtFOPT*>(child))
                return table;
    return nullptr;
}

Korv::CUnicodeString GetShapeText(const CRecord& container)
{
    const COfficeArtFOPT* table = FindShapeProperties(container);
    return table ? table->GetStringValue(table->FindProperty(propertyTextUnicode)) : Korv::CUnicodeString();
}

void SetShapeText(CRecord& container, const Korv::CUnicodeString& text)
{
    COfficeArtFOPT* table = FindShapeProperties(container);
    // One test covers both a missing table and a missing property.
    const int index = table ? table->FindProperty(propertyTextUnicode) : -1;
    if (index < 0)
        KORV_INTERNAL_ERROR();
    table->SetStringValue(index, text);
}

Text::CCharFormat GetShapeTextCharFormat(const COfficeArtFOPT& table)
{
    Text::CCharFormat format;
    format.Size = Text::measure{Text::unitPoint, defaultTextPoints};
    format.Mask = Text::cfSize;
    // When a number occurs twice, the later size or font wins and style bits add up, while
    // FindProperty answers the first entry.
    for (int i = 0; i < table.GetCount(); ++i)
    {
        const COfficeArtFOPT::CEntry& entry = table.GetEntry(i);
        switch (entry.GetNumber())
        {
        case propertyTextSize:
            // The upper half holds the whole points: 0x00180000 gives 24, and a fraction is
            // dropped.
            format.Size = Text::measure{Text::unitPoint, static_cast<int>(entry.value >> 16)};
            format.Mask |= Text::cfSize;
            break;
        case propertyTextFont:
            format.FontName = table.GetStringValue(i);
            format.Mask |= Text::cfFontName;
            break;
        case propertyTextBooleans:
            // Value and use bits are taken separately: 0x00200020 is bold switched on, 0x00200000
            // is bold defined as off.
            for (const CTextBoolean& b : textBooleans)
            {
                if (entry.value & b.valueBit)
                    format.Flags |= b.formatBit;
                if (entry.value & b.useBit)
                    format.Mask |= b.formatBit;
            }
            break;
        default:
            break;
        }
    }
    return format;
}

void SetShapeTextCharFormat(const Text::CCharFormat& format, COfficeArtFOPT& table)
{
    if (format.Defines(Text::cfFontName))
        table.SetStringValue(FindOrAddProperty(table, propertyTextFont), format.FontName);
    const int index = FindOrAddProperty(table, propertyTextBooleans);
    // Starting from the stored value keeps the other bits of property 255; a new entry starts at
    // 0. Bits are only added, so a style already on stays on.
    std::uint32_t value = table.GetEntry(index).value;
    for (const CTextBoolean& b : textBooleans)
    {
        if (format.Flags & b.formatBit)
            value |= b.valueBit;
        if (format.Mask & b.formatBit)
            value |= b.useBit;
    }
    // Bold and italic, both on and both in the mask, make 0x00300030 in an empty entry.
    table.SetSimpleValue(index, value);
}
} // namespace Quillex
