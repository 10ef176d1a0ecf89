// The floor of reading an RTF file: its bytes read into memory and cut into tokens (control words
// with their parameters, control symbols, braces and text runs) with nothing done with them. An
// import cannot cost less than this, so it is the unit the import's cost is given in.
#pragma once

#include <cstddef>
#include <filesystem>

namespace Bench
{
struct CRtfTokenCounts
{
    std::size_t words = 0;
    std::size_t symbols = 0;
    std::size_t groups = 0;
    std::size_t textRuns = 0;
};

// Tokens of the bytes, counted so that the pass cannot be optimised away.
CRtfTokenCounts CountRtfTokens(const char* bytes, std::size_t size);

// The file read whole and its tokens counted.
CRtfTokenCounts RtfFloorPass(const std::filesystem::path& path);
} // namespace Bench
