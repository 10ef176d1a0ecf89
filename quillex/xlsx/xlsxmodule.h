// The SpreadsheetML module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace OXml
{
extern const Quillex::CFormatModule xlsxModule;
} // namespace OXml
