// Common definitions of the base library.
#pragma once

#include <cstddef>
#include <cstdint>

// Keeps the symbol exported from a shared library even when the build hides symbols by default.
#define KORV_API __attribute__((visibility("default")))

namespace Korv
{
// Raises CInternalError carrying the caller's source position. Never returns.
[[noreturn]] KORV_API void GenerateInternalError(const char* file, int line);
} // namespace Korv

// A macro, so that the file and line are those of the place that uses it.
#define KORV_INTERNAL_ERROR() ::Korv::GenerateInternalError(__FILE__, __LINE__)
// The check stays in every build; the do-while makes it one statement, usable in an unbraced
// if-else.
#define KORV_ASSERT(cond)                                                                                    \
    do                                                                                                       \
    {                                                                                                        \
        if (!(cond))                                                                                         \
            KORV_INTERNAL_ERROR();                                                                           \
    } while (0)
