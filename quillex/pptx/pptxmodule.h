// The PresentationML module as the library's start-up sees it: both package forms.
#pragma once

#include "general/formatmodule.h"

namespace OXml
{
extern const Quillex::CFormatModule pptxModule;
} // namespace OXml
