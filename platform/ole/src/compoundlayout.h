// A check of a compound file's own structure before libgsf reads it: libgsf cuts a sector chain
// that loops or ends early into a short stream and follows directory links without noticing
// that they come back, so damage would read as a shorter, valid file.
#pragma once

#include <cstdint>
#include <functional>

namespace Ole
{
// Reads count bytes at offset into buffer; false when the file does not hold them.
using CByteSource = std::function<bool(std::int64_t offset, void* buffer, int count)>;

// False when a FAT, DIFAT, mini FAT or directory chain loops, leaves the file or ends before the
// stream it carries, or a directory entry is reached twice.
bool IsCompoundStructureSound(const CByteSource& read, std::int64_t fileSize);
} // namespace Ole
