// The OpenDocument module as the library's start-up sees it: its registrations, namespace maps,
// element-name table and messages, its three filters and their metadata filters.
#pragma once

#include "general/formatmodule.h"

namespace Odf
{
extern const Quillex::CFormatModule odfModule;
} // namespace Odf
