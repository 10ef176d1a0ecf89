// The limits applied to compressed input we don't trust, in one place.
#pragma once

#include <cstdint>

namespace Zlib::Limits
{
// At most this many entries in one zip archive.
inline constexpr int maxZipEntries = 10000;
// No zip entry may inflate past this many bytes, counted while inflating.
inline constexpr std::int64_t maxZipEntrySize = std::int64_t{1} << 30;
// Once a zip entry has inflated past this many bytes, its compressed size must be at least
// minZipRatioPercent of what it has produced so far. Below it the cost of inflating is small, and
// sound repetitive files (a large simple spreadsheet's content.xml) deflate to 0.3 % and less.
inline constexpr std::int64_t zipEntryRatioCheckSize = std::int64_t{64} << 20;
inline constexpr int minZipRatioPercent = 1;
// Other deflated streams inside a file (serialized images, metafiles) take the same minimum ratio
// once past this many bytes.
inline constexpr std::int64_t zipRatioCheckSize = 100 * 1024;
// Default cap on what one CZlibFile may inflate.
inline constexpr std::int64_t maxInflateSize = std::int64_t{1} << 30;
} // namespace Zlib::Limits

namespace Zlib
{
// The limits one zip archive applies while reading; tests and callers with smaller needs may lower them.
struct CZipLimits
{
    int maxEntries = Limits::maxZipEntries;
    std::int64_t maxEntrySize = Limits::maxZipEntrySize;
    std::int64_t ratioCheckSize = Limits::zipEntryRatioCheckSize;
    int minRatioPercent = Limits::minZipRatioPercent;
};
} // namespace Zlib
