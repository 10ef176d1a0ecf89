/*
 * Saves and loads the header tables through one archive routine, and finds an added font's number
 * by its name. CHeaderTables::Serialize takes the tables in a fixed order; its maps pass through
 * TransferMap, which calls the Transfer overload of the entry type, and styles go on to the Store
 * and Load pairs for their formats. The archive's direction picks the branch. The stream carries
 * no field names, so both branches of a step must keep the same order and widths, and the minimum
 * sizes must agree with them.
 */
#include "rtf/rtfheadertables.h"

namespace Rtf
{
namespace
{
// The smallest stored form of each entry with its key, so that a count can be checked against
// the bytes that remain before anything is allocated.
constexpr int minColourBytes = 1 + 4 + 1;
// Key 4, version 1, code page 4, empty name 1, used flag 1: 11 bytes. With 110 bytes left, a count
// above 10 cannot be true.
constexpr int minFontBytes = 4 + 1 + 4 + 1 + 1;
constexpr int minListBytes = 4 + 1 + 4 + 1;
constexpr int minOverrideBytes = 4 + 1 + 4 + 4 + 1;
constexpr int minCharFormatBytes = 1 + 1 + 5 * 4;
// Background and paddings 20, alignment 1, indent 5, spacing rule 1, spacing 5, eight borders of
// 10 (style 1, width 5, colour 4), list type 1, then level, flags and mask 12: 125 bytes.
constexpr int minBlockFormatBytes = 5 * 4 + 1 + 5 + 1 + 5 + 8 * 10 + 1 + 3 * 4;
// 14 bytes up to the formats, then 22 and 125, and 1 for an empty name: 162. Too high a minimum
// would reject good archives; too low a one only weakens the check.
constexpr int minStyleBytes = 4 + 1 + 1 + 4 + 4 + minCharFormatBytes + minBlockFormatBytes + 1;

// The text engine's archive forms of the two format records. libquillex reaches the engine only
// through registered names, so it writes the records itself, byte for byte as the engine does.
void StoreCharFormat(Korv::CArchive& ar, const Text::CCharFormat& f)
{
    ar << f.FontName;
    ar.WriteSmallValue(f.Size.Unit);
    ar << static_cast<std::int32_t>(f.Size.Value) << f.TextColor << f.BackgroundColor << f.Flags << f.Mask;
}

void LoadCharFormat(Korv::CArchive& ar, Text::CCharFormat& f)
{
    ar >> f.FontName;
    f.Size.Unit = ar.ReadSmallValue();
    // Read through a 32-bit local to match the cast in StoreCharFormat, whatever type the field
    // itself has.
    std::int32_t value = 0;
    ar >> value >> f.TextColor >> f.BackgroundColor >> f.Flags >> f.Mask;
    f.Size.Value = value;
}

void StoreMeasure(Korv::CArchive& ar, const Text::measure& m)
{
    ar.WriteSmallValue(m.Unit);
    ar << static_cast<std::int32_t>(m.Value);
}

void LoadMeasure(Korv::CArchive& ar, Text::measure& m)
{
    m.Unit = ar.ReadSmallValue();
    std::int32_t value = 0;
    ar >> value;
    m.Value = value;
}

void StoreBlockFormat(Korv::CArchive& ar, const Text::CBlockFormat& f)
{
    ar << f.BackgroundColor << f.Padding.Left << f.Padding.Top << f.Padding.Right << f.Padding.Bottom;
    ar.WriteSmallValue(f.Alignment);
    StoreMeasure(ar, f.FirstLineIndent);
    ar.WriteSmallValue(f.LineSpacingRule);
    StoreMeasure(ar, f.LineSpacing);
    // The number of borders is not stored: both directions rely on the array's fixed size, and so
    // does the 8 in minBlockFormatBytes.
    for (const Text::CBorder& b : f.Borders)
    {
        ar.WriteSmallValue(b.Style);
        StoreMeasure(ar, b.Width);
        ar << b.Color;
    }
    ar.WriteSmallValue(f.ListType);
    ar << f.ListLevel << f.Flags << f.Mask;
}

void LoadBlockFormat(Korv::CArchive& ar, Text::CBlockFormat& f)
{
    ar >> f.BackgroundColor >> f.Padding.Left >> f.Padding.Top >> f.Padding.Right >> f.Padding.Bottom;
    f.Alignment = ar.ReadSmallValue();
    LoadMeasure(ar, f.FirstLineIndent);
    f.LineSpacingRule = ar.ReadSmallValue();
    LoadMeasure(ar, f.LineSpacing);
    for (Text::CBorder& b : f.Borders)
    {
        b.Style = ar.ReadSmallValue();
        LoadMeasure(ar, b.Width);
        ar >> b.Color;
    }
    f.ListType = ar.ReadSmallValue();
    ar >> f.ListLevel >> f.Flags >> f.Mask;
}

void TransferLevelTypes(Korv::CArchive& ar, Korv::CArray<std::int32_t>& levels)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(levels.GetSize());
        for (std::int32_t type : levels)
            ar.WriteSmallValue(type);
        return;
    }
    // A level type takes at least one byte, hence the minimum of 1.
    int count = ar.ReadCount(1);
    levels.RemoveAll();
    levels.Reserve(count);
    for (int i = 0; i < count; ++i)
        levels.Add(ar.ReadSmallValue());
}

void Transfer(Korv::CArchive& ar, CFontEntry& e)
{
    ar.SerializeVersion(0);
    ar.Transfer(e.codePage).Transfer(e.name).Transfer(e.used);
}

void Transfer(Korv::CArchive& ar, CListEntry& e)
{
    ar.SerializeVersion(0);
    TransferLevelTypes(ar, e.levelTypes);
    ar.Transfer(e.used);
}

void Transfer(Korv::CArchive& ar, CListOverrideEntry& e)
{
    ar.SerializeVersion(0);
    ar.Transfer(e.listId);
    TransferLevelTypes(ar, e.levelTypes);
    ar.Transfer(e.used);
}

void Transfer(Korv::CArchive& ar, CStyleEntry& e)
{
    ar.SerializeVersion(0);
    // The stream's order, not the struct's: the used flag comes first and the name last, after
    // both formats.
    ar.Transfer(e.used).Transfer(e.basedOn).Transfer(e.next);
    if (ar.IsStoring())
    {
        StoreCharFormat(ar, e.charFormat);
        StoreBlockFormat(ar, e.blockFormat);
    }
    else
    {
        LoadCharFormat(ar, e.charFormat);
        LoadBlockFormat(ar, e.blockFormat);
    }
    ar.Transfer(e.name);
}

// A map as its count, then key and entry of each; then its largest key (0 when none is above 0),
// which loading reads and drops.
template <class E> void TransferMap(Korv::CArchive& ar, Korv::CHashMap<std::int32_t, E>& map, int minEntryBytes)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(map.GetCount());
        std::int32_t largest = 0;
        for (auto& entry : map)
        {
            ar << entry.first;
            // The overloads live in the unnamed namespace, where argument-dependent lookup does
            // not find them, so one for a new entry type must be declared above this template.
            Transfer(ar, entry.second);
            largest = std::max(largest, entry.first);
        }
        // Keys 3 and 7 give 7; an empty map gives 0.
        ar << largest;
        return;
    }
    int count = ar.ReadCount(minEntryBytes);
    map.RemoveAll();
    for (int i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        ar >> key;
        // Made anew in each round, so nothing carries over from the entry before.
        E entry;
        Transfer(ar, entry);
        map.SetAt(key, std::move(entry));
    }
    // Must be read although unused, or the next table would start four bytes early.
    std::int32_t largest = 0;
    ar >> largest;
}
} // namespace

std::int32_t CHeaderTables::FindFontByName(const Korv::CUnicodeString& name) const
{
    // A linear search; among several matches, the first in the map's own order wins.
    for (const auto& entry : fonts)
        if (entry.second.codePage == addedFontCodePage && entry.second.name == name)
            return entry.first;
    return -1;
}

void CHeaderTables::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
    {
        ar.WriteCount(colours.GetSize());
        for (const CColorEntry& c : colours)
        {
            // Colours have no stored key: a colour's number is its position, so unused ones are
            // written too.
            ar.SerializeVersion(0);
            ar << c.colour << c.used;
        }
    }
    else
    {
        int count = ar.ReadCount(minColourBytes);
        colours.RemoveAll();
        colours.Reserve(count);
        for (int i = 0; i < count; ++i)
        {
            CColorEntry c;
            ar.SerializeVersion(0);
            ar >> c.colour >> c.used;
            colours.Add(c);
        }
    }
    // The level starts and addedFontCodePage are not in the stream, so loading leaves them as they
    // were.
    ar.Transfer(defaultFont);
    TransferMap(ar, fonts, minFontBytes);
    TransferMap(ar, lists, minListBytes);
    TransferMap(ar, listOverrides, minOverrideBytes);
    TransferMap(ar, styles, minStyleBytes);
}
} // namespace Rtf
