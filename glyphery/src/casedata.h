// The generated case tables: simple mappings with the library's additions, and case classes.
#pragma once

#include "symboltable.h"

#include <cstdint>

namespace Glyphery
{
extern const CCharTable caseUpperTable;
extern const CCharTable caseLowerTable;

// Runs over the BMP: Starts[i] begins a run of class Classes[i] that lasts up to Starts[i + 1].
struct CCaseClassRuns
{
    std::span<const char16_t> Starts;
    const std::uint8_t* Classes;
};
extern const CCaseClassRuns caseClassRuns;
} // namespace Glyphery
