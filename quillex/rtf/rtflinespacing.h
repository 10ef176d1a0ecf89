// Line spacing of a block format as a kind and a value: 0 none, 1 a multiple in 240ths of a line,
// 2 at least and 3 exactly, both in twips.
#pragma once

#include <text/formats.h>

namespace Rtf
{
struct CLineSpacing
{
    int kind = 0;
    int value = 0;
};

// Another kind is an internal error.
void SetLineSpacing(Text::CBlockFormat& format, int kind, int value);
CLineSpacing GetLineSpacing(const Text::CBlockFormat& format);
} // namespace Rtf
