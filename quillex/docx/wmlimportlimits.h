// Bounds on what a WordprocessingML document may ask the importer to build.
#pragma once

namespace OXml
{
// Grid columns of one table row: w:gridBefore, each w:gridSpan and their sum.
inline constexpr int maxWmlTableColumns = 4096;
// Tables inside table cells.
inline constexpr int maxWmlTableNesting = 64;
} // namespace OXml
