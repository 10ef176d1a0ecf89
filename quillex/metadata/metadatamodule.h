// The metadata readers as the library's start-up sees them.
#pragma once

#include "general/formatmodule.h"

namespace MetadataFormats
{
extern const Quillex::CFormatModule metadataModule;
} // namespace MetadataFormats
