// Limits for compound files we don't trust.
#pragma once

#include <cstdint>

namespace Ole
{
// Storages nested deeper than this are refused as damaged.
constexpr int maxStorageDepth = 64;
// A directory of more entries than this is refused as damaged: its tables would take more memory
// than any real file's.
constexpr int maxDirectoryEntries = 1 << 19;
// No directory entry may lie more than this many sibling and child links below the root entry.
// The entries of one storage form a red-black tree, a few dozen links deep even for a million
// entries, but some writers (our own compound-file writer among them) chain the siblings into a
// list as long as the storage has entries. The directory is walked without recursion, so this
// leaves room for a chain of a quarter of a million.
constexpr int maxDirectoryLinkDepth = 1 << 18;
// A property-set stream longer than this is refused before it is read.
constexpr std::int64_t maxPropertySetLength = 16 * 1024 * 1024;
} // namespace Ole
