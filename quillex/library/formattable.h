// The format modules of libquillex, in the order their start-up runs: the layers the formats
// stand on first, then the formats in collection order. A new format module is one row here.
#pragma once

#include "general/formatmodule.h"

namespace Quillex
{
std::span<const CFormatModule* const> GetFormatTable();
} // namespace Quillex
