// The .doc module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Doc
{
extern const Quillex::CFormatModule docModule;
} // namespace Doc
