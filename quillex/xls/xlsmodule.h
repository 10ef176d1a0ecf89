// The binary workbook module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace Xls
{
extern const Quillex::CFormatModule xlsModule;
} // namespace Xls
