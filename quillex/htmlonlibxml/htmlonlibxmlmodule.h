// The libxml2 HTML module as the library's start-up sees it.
#pragma once

#include "general/formatmodule.h"

namespace HtmlOnLibxml
{
extern const Quillex::CFormatModule htmlOnLibxmlModule;
} // namespace HtmlOnLibxml
