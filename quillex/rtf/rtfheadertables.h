// The tables that an RTF header declares and the body refers to by number: fonts, colours,
// lists, list overrides and styles, with the default font.
#pragma once

#include <text/formats.h>

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/string.h>

#include <cstdint>

namespace Rtf
{
struct CColorEntry
{
    std::int32_t colour = -1; // red in the low byte, then green and blue; -1 automatic
    bool used = false;
};

struct CFontEntry
{
    Korv::CUnicodeString name;
    std::int32_t codePage = -1;
    bool used = false;
};

struct CListEntry
{
    Korv::CArray<std::int32_t> levelTypes; // the text engine's list type of each level
    bool used = false;
};

struct CListOverrideEntry
{
    std::int32_t listId = -1;
    Korv::CArray<std::int32_t> levelTypes;
    bool used = false;
};

// Where the counts of a list's levels start, and which levels an override starts again: read for
// the list labels of one import, and not archived.
struct CListLevelStarts
{
    Korv::CArray<std::int32_t> starts;
    Korv::CArray<std::int32_t> restarts; // 1 where the level starts again
};

struct CStyleEntry
{
    std::int32_t basedOn = -1;
    std::int32_t next = -1;
    Text::CCharFormat charFormat;
    Text::CBlockFormat blockFormat;
    Korv::CUnicodeString name;
    bool used = false;
};

class CHeaderTables
{
public:
    // The number of a font of that exact name declared with the code page of added fonts; -1 when
    // none.
    std::int32_t FindFontByName(const Korv::CUnicodeString& name) const;
    void Serialize(Korv::CArchive& ar);

    std::int32_t defaultFont = 0;
    // The code page a writer gives the fonts it adds, chosen for the text it writes; not kept.
    std::int32_t addedFontCodePage = 1251;
    Korv::CArray<CColorEntry> colours;
    Korv::CHashMap<std::int32_t, CFontEntry> fonts;
    Korv::CHashMap<std::int32_t, CListEntry> lists;
    Korv::CHashMap<std::int32_t, CListOverrideEntry> listOverrides;
    Korv::CHashMap<std::int32_t, CStyleEntry> styles;
    Korv::CHashMap<std::int32_t, CListLevelStarts> listStarts;     // by list id
    Korv::CHashMap<std::int32_t, CListLevelStarts> overrideStarts; // by override number
};
} // namespace Rtf
