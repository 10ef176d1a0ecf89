// The plain text format as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Quillex
{
extern const CFormatModule plainTextModule;
} // namespace Quillex
