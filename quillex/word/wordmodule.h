// What the Word-family formats share, as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Quillex
{
extern const CFormatModule wordModule;
} // namespace Quillex
