/*
 * Moves the list tables of a Word binary file between an archive and the lists and listOverrides
 * of CTableStreamData. Both tables store their fixed-size records first and the variable-size
 * parts afterwards, so reading and writing them each take two passes in the same order.
 * ReadListNames pairs names with lists by position and therefore has to run after ReadLists. The
 * writers refuse objects whose counts or flags disagree with the raw record bytes, because a
 * reader finds the next record from those bytes alone.
 */
#include "doc/doclists.h"

#include "doc/docstructures.h"

#include <korv/exception.h>

namespace Doc
{
void CListLevel::Read(Korv::CArchive& ar)
{
    ReadFixed(ar, lvlf.data(), lvlfSize);
    // The length bytes stand in the opposite order to the data: with lvlf[24] = 4 and lvlf[25] =
    // 10, ten paragraph bytes come first and four character bytes follow.
    ReadByteList(ar, paragraphList, lvlf[25]);
    ReadByteList(ar, characterList, lvlf[24]);
    ReadXst(xstCounted, numberText, ar);
}

void CListLevel::Write(Korv::CArchive& ar) const
{
    // Larger sizes would be cut by the casts below; a list of 256 bytes would be stored with
    // length 0.
    if (paragraphList.GetSize() > 0xFF || characterList.GetSize() > 0xFF || numberText.Length() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    std::array<std::uint8_t, lvlfSize> written = lvlf;
    written[24] = static_cast<std::uint8_t>(characterList.GetSize());
    written[25] = static_cast<std::uint8_t>(paragraphList.GetSize());
    ar.Write(written.data(), lvlfSize);
    WriteByteList(ar, paragraphList);
    WriteByteList(ar, characterList);
    ar << static_cast<std::uint16_t>(numberText.Length());
    ar.WriteUnicodeString(numberText);
}

void CTableStreamData::ReadLists(Korv::CArchive& ar)
{
    std::uint16_t count = 0;
    ar >> count;
    // The product is taken in 64 bits and checked before any list is allocated, so a bogus count
    // fails early.
    CheckRemaining(ar, std::int64_t{count} * CListDefinition::lstfSize);
    lists.clear();
    for (int i = 0; i < count; ++i)
    {
        auto list = std::make_unique<CListDefinition>();
        ar.Read(list->lstf.data(), CListDefinition::lstfSize);
        lists.push_back(std::move(list));
    }
    for (auto& list : lists)
    {
        list->levels.resize(static_cast<size_t>(list->GetExpectedLevelCount()));
        for (CListLevel& level : list->levels)
            level.Read(ar);
    }
}

int CTableStreamData::WriteLists(Korv::CArchive& ar) const
{
    if (lists.empty())
        return 0;
    if (lists.size() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    ar << static_cast<std::uint16_t>(lists.size());
    for (const auto& list : lists)
        ar.Write(list->lstf.data(), CListDefinition::lstfSize);
    for (const auto& list : lists)
    {
        if (static_cast<int>(list->levels.size()) != list->GetExpectedLevelCount())
            KORV_INTERNAL_ERROR();
        for (const CListLevel& level : list->levels)
            level.Write(ar);
    }
    // Covers the 2-byte count and the 28-byte records but not the levels written after them: three
    // lists give 86.
    return 2 + CListDefinition::lstfSize * static_cast<int>(lists.size());
}

void CTableStreamData::ReadListNames(Korv::CArchive& ar)
{
    CStringArray names;
    ReadSttb(names, ar);
    // The loop below takes one name per list, so too few is corruption; surplus names are ignored.
    if (names.GetSize() < static_cast<int>(lists.size()))
        ThrowFileCorrupt();
    for (size_t i = 0; i < lists.size(); ++i)
        lists[i]->name = names[static_cast<int>(i)];
}

int CTableStreamData::WriteListNames(Korv::CArchive& ar) const
{
    CStringArray names;
    for (const auto& list : lists)
        names.Add(list->name);
    return WriteSttb(names, ar);
}

void CTableStreamData::ReadListOverrides(Korv::CArchive& ar)
{
    std::uint32_t count = 0;
    ar >> count;
    CheckRemaining(ar, std::int64_t{count} * CListOverride::lfoSize);
    listOverrides.clear();
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto entry = std::make_unique<CListOverride>();
        ar.Read(entry->lfo.data(), CListOverride::lfoSize);
        listOverrides.push_back(std::move(entry));
    }
    for (auto& entry : listOverrides)
    {
        ar >> entry->cp;
        CheckRemaining(ar, std::int64_t{entry->GetLevelOverrideCount()} * CListOverride::lfolvlSize);
        entry->levels.resize(static_cast<size_t>(entry->GetLevelOverrideCount()));
        for (CListOverride::CLevelOverride& level : entry->levels)
        {
            ar.Read(level.lfolvl.data(), CListOverride::lfolvlSize);
            // A level body follows the 8-byte record only when its flag is set; reading one
            // regardless would shift the reads after it.
            if (level.HasFormatting())
                level.level.emplace().Read(ar);
        }
    }
}

int CTableStreamData::WriteListOverrides(Korv::CArchive& ar) const
{
    if (listOverrides.empty())
        return 0;
    const std::int64_t start = ar.GetPosition();
    ar << static_cast<std::uint32_t>(listOverrides.size());
    for (const auto& entry : listOverrides)
        ar.Write(entry->lfo.data(), CListOverride::lfoSize);
    for (const auto& entry : listOverrides)
    {
        if (static_cast<int>(entry->levels.size()) != entry->GetLevelOverrideCount())
            KORV_INTERNAL_ERROR();
        ar << entry->cp;
        for (const CListOverride::CLevelOverride& level : entry->levels)
        {
            if (level.HasFormatting() != level.level.has_value())
                KORV_INTERNAL_ERROR();
            ar.Write(level.lfolvl.data(), CListOverride::lfolvlSize);
            if (level.level)
                level.level->Write(ar);
        }
    }
    // Unlike the result of WriteLists, this includes the level data, whose size varies and is
    // therefore measured from archive positions.
    return static_cast<int>(ar.GetPosition() - start);
}
} // namespace Doc
