// The list definitions (PlfLst with its LVLs) and list overrides (PlfLfo) of a .doc file.
#pragma once

#include "doc/docstrings.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Doc
{
class CListLevel
{
public:
    static constexpr int lvlfSize = 28;

    void Read(Korv::CArchive& ar);
    // The LVLF carries the two lists' lengths as they are now.
    void Write(Korv::CArchive& ar) const;

    // Kept as raw bytes, so bits that are not interpreted here survive reading and writing; Write
    // replaces only bytes 24 and 25, in a copy.
    std::array<std::uint8_t, lvlfSize> lvlf{};
    CByteList paragraphList;
    CByteList characterList;
    Korv::CUnicodeString numberText;
};

class CListDefinition
{
public:
    static constexpr int lstfSize = 28;

    std::int32_t GetLsid() const { return static_cast<std::int32_t>(GetLong(&lstf[0])); }
    bool IsSimple() const { return (lstf[26] & 1) != 0; }
    // Fixes how many levels ReadLists reads and WriteLists demands, so a change to bit 0 of
    // lstf[26] needs levels resized to match.
    int GetExpectedLevelCount() const { return IsSimple() ? 1 : 9; }

    std::array<std::uint8_t, lstfSize> lstf{};
    std::vector<CListLevel> levels;
    Korv::CUnicodeString name;
};

class CListOverride
{
public:
    static constexpr int lfoSize = 16;
    static constexpr int lfolvlSize = 8;

    struct CLevelOverride
    {
        std::array<std::uint8_t, lfolvlSize> lfolvl{};
        // Has to be present exactly when HasFormatting() is true; WriteListOverrides raises an
        // internal error on a mismatch.
        std::optional<CListLevel> level;

        bool HasFormatting() const { return (lfolvl[4] & 0x20) != 0; }
    };

    std::int32_t GetLsid() const { return static_cast<std::int32_t>(GetLong(&lfo[0])); }
    // Stored in one byte, so at most 255; the size of levels must equal it when writing.
    int GetLevelOverrideCount() const { return lfo[12]; }

    std::array<std::uint8_t, lfoSize> lfo{};
    std::uint32_t cp = 0;
    std::vector<CLevelOverride> levels;
};

using CListDefinitions = std::vector<std::unique_ptr<CListDefinition>>;
using CListOverrides = std::vector<std::unique_ptr<CListOverride>>;

} // namespace Doc
