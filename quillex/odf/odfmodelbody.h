// The frame that readers of presentations and spreadsheets require around a body made in the
// model: they show nothing of paragraphs that stand straight in office:presentation or
// office:spreadsheet. A kept body brings its own slides and sheets and is left as it is.
#pragma once

namespace Odf
{
class IExportItem;

// A spreadsheet's model tables become sheets of their own; the rest of the body (paragraphs and
// whatever else stands beside the tables) goes into one sheet, a row of one cell each, placed
// where its first content stands. Sheets are named "Sheet1", "Sheet2"... in document order.
void FrameSpreadsheetBody(IExportItem& body);
// A presentation's content goes into one slide, as the paragraphs of one text box.
void FramePresentationBody(IExportItem& body);
} // namespace Odf
