// The HTML module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Html
{
extern const Quillex::CFormatModule htmlModule;
} // namespace Html
