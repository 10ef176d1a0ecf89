// Limits for compound files we don't trust.
#pragma once

#include <cstdint>

namespace Ole
{
// Storages nested deeper than this are refused as damaged.
constexpr int maxStorageDepth = 64;
// A property-set stream longer than this is refused before it is read.
constexpr std::int64_t maxPropertySetLength = 16 * 1024 * 1024;
} // namespace Ole
