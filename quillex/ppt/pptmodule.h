// The PowerPoint binary module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Ppt
{
extern const Quillex::CFormatModule pptModule;
} // namespace Ppt
