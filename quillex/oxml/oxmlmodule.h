// The Office Open XML package layer as the library's start-up sees it: its tables and the package
// probes of format detection.
#pragma once

#include "general/formatmodule.h"

namespace OXml
{
extern const Quillex::CFormatModule oxmlModule;
} // namespace OXml
