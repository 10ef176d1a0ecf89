// Checks of zip entry names before anything is written under them.
#pragma once

#include <packwell/base.h>

#include <korv/string.h>

namespace Zlib
{
enum class TEntryNameProblem
{
    none,
    empty,     // no name, or nothing left once "." segments are dropped
    absolute,  // starts with "/"
    parent,    // a ".." segment
    backslash, // a "\" anywhere: a separator on other systems
    drive,     // "C:..."
    nul,       // a NUL character
};

// Why an entry name may not be unpacked, or none. A name that passes cannot leave the folder it is
// unpacked into: it is relative, has no ".." segment and no other separator than "/".
PACKWELL_API TEntryNameProblem CheckEntryName(const Korv::CUnicodeString& name);
inline bool IsSafeEntryName(const Korv::CUnicodeString& name)
{
    return CheckEntryName(name) == TEntryNameProblem::none;
}
PACKWELL_API const char16_t* DescribeEntryNameProblem(TEntryNameProblem problem);
} // namespace Zlib
