// The provider of code-page conversions that Glyphery gives the base library.
#pragma once

namespace Glyphery
{
void InstallTextServices();
void RemoveTextServices();
} // namespace Glyphery
