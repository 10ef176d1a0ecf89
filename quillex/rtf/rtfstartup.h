// The RTF module's constant tables, filled when the library starts and emptied when it stops.
#pragma once

namespace Rtf
{
void AddRtfTables();
void RemoveRtfTables();
} // namespace Rtf
