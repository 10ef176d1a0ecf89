// The names under which an import keeps what the export of a workbook needs.
#pragma once

namespace Xls
{
// Keys that tie an imported document to its source workbook. They sit on the document, its blocks
// or their aux bodies, and several hold source stream positions, by which the exporter pairs a
// piece of content with its record.
inline constexpr const char16_t* fileAttributeName = u"ZVK.Qlx.Xls.File";
inline constexpr const char16_t* formatAttributeName = u"ZVK.Qlx.Xls.Fmt";
inline constexpr const char16_t* sheetOffsetAttributeName = u"ZVK.Qlx.Xls.SO";
inline constexpr const char16_t* sheetNameAttributeName = u"ZVK.Qlx.Xls.SN";
inline constexpr const char16_t* cellXfAttributeName = u"ZVK.Qlx.Xls.XF";
inline constexpr const char16_t* cellKeyAttributeName = u"ZVK.Qlx.Xls.Cl";
inline constexpr const char16_t* cellFontAttributeName = u"ZVK.Qlx.Xls.CF";
inline constexpr const char16_t* textBoxAttributeName = u"ZVK.Qlx.Xls.TxO";
inline constexpr const char16_t* drawingAttributeName = u"ZVK.Qlx.Xls.Dg";
// The source position just behind the SERIESTEXT record's body is appended to make the full name.
inline constexpr const char16_t* seriesTextPrefix = u"ZVK.Qlx.Xls.Str.";
inline constexpr const char16_t* workbookStreamName = u"Workbook";
} // namespace Xls
