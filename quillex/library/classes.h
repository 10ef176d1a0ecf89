// The classes of the conversion framework that are created by registered name.
#pragma once

namespace Quillex
{
void RegisterMetadataInfo();
void UnregisterMetadataInfo();
void RegisterEntryObjects();
void UnregisterEntryObjects();
} // namespace Quillex
