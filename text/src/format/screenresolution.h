// The screen resolution that pixel measures use when no resolution is given.
#pragma once

#include <text/api.h>

namespace Text
{
// Asked anew on every call: a registered "ZVK.SystemParametersInfo" provider when there is one,
// otherwise the platform's screen.
TEXT_API int GetScreenResolution();
} // namespace Text
