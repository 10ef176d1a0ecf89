// The workbook's fonts, XF records and palette as the import keeps them, and their translation to
// and from the text engine's character and block formats.
#pragma once

#include "xls/xlsrecords.h"

#include <text/formats.h>

#include <korv/object.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace Xls
{
inline constexpr const char16_t* formatStorageClassName = u"ZVK.Qlx.Xls.Fmt";
// The font index that BIFF never uses; the stored fonts keep an empty record there.
inline constexpr int unusedFontIndex = 4;
// XF 0 stands for the default cell XF.
inline constexpr int defaultCellXf = 15;
inline constexpr int paletteSize = 56;

class CFormatStorage : public virtual Korv::IObject
{
public:
    // A negative count, or one the archive cannot hold, is "ERR_BAD_ARCHIVE".
    void Serialize(Korv::CArchive& ar) override;

    std::vector<CFontRecord> fonts;
    std::vector<CXfRecord> xfs;
    std::vector<std::uint32_t> palette;
};

void RegisterFormatStorage();
void UnregisterFormatStorage();

// The colour of a BIFF colour index.
std::uint32_t GetColor(int index, const std::vector<std::uint32_t>& palette);
// The palette position (0 to 55) nearest to the colour; the index written is position + 8.
int FindNearestColor(std::uint32_t color, const std::vector<std::uint32_t>& palette);

// The text engine's line kind and width (half points) of a BIFF line style.
std::pair<int, int> GetBorderLine(int lineStyle);
int GetAlignmentCode(int alignment);
// The share of the pattern colour in a fill pattern, as a fraction c / d.
std::pair<int, int> GetFillPatternWeight(int pattern);

// A font or XF index outside the storage is "ERR_QLX_FILE_CORRUPT".
const CFontRecord& GetFont(int fontIndex, const CFormatStorage& storage);
const CXfRecord& GetXf(int xfIndex, const CFormatStorage& storage);

Text::CCharFormat FontToCharFormat(int fontIndex, const CFormatStorage& storage);
CFontRecord CharFormatToFont(const Text::CCharFormat& format, int fontIndex, const CFormatStorage& storage);
Text::CBlockFormat XfToBlockFormat(const CXfRecord& xf, const std::vector<std::uint32_t>& palette);
// Combined over the XF's parent style.
Text::CBlockFormat GetXfBlockFormat(int xfIndex, const CFormatStorage& storage);
CXfRecord BlockFormatToXf(const Text::CBlockFormat& format, int xfIndex, const CFormatStorage& storage);
} // namespace Xls
