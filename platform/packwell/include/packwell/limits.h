// The limits applied to compressed input we don't trust, in one place.
#pragma once

#include <cstdint>

namespace Zlib::Limits
{
// At most this many entries in one zip archive.
inline constexpr int maxZipEntries = 10000;
// No zip entry may inflate past this many bytes, counted while inflating.
inline constexpr std::int64_t maxZipEntrySize = std::int64_t{1} << 30;
// Once an entry has inflated past this many bytes, its compressed size must be at least
// minZipRatioPercent of what it has produced so far.
inline constexpr std::int64_t zipRatioCheckSize = 100 * 1024;
inline constexpr int minZipRatioPercent = 1;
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
    std::int64_t ratioCheckSize = Limits::zipRatioCheckSize;
    int minRatioPercent = Limits::minZipRatioPercent;
};
} // namespace Zlib
