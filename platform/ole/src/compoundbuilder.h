// The bytes of a new compound file from a tree of storages and streams held in memory: 512-byte
// sectors, streams under 4,096 bytes in the mini stream, and each storage's children as a
// balanced red-black tree, so that the work grows with the entries (a storage of a hundred
// thousand children included), never with their square.
#pragma once

#include <korv/string.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Ole
{
struct CBuiltEntry
{
    std::u16string name; // at most 31 units
    bool isStorage = false;
    std::array<unsigned char, 16> classId{};
    Korv::CString bytes;                 // a stream's
    std::vector<std::uint32_t> children; // a storage's, by position in the entry list
};

// entries[0] is the root storage; the others are listed in the order they were made, which is the
// order of the directory and of the streams' bytes. False when the file would not fit in memory
// (2 GiB).
bool BuildCompoundFile(const std::vector<CBuiltEntry>& entries, Korv::CString& bytes);
} // namespace Ole
