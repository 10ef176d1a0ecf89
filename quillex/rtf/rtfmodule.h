// The RTF module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Rtf
{
extern const Quillex::CFormatModule rtfModule;
} // namespace Rtf
