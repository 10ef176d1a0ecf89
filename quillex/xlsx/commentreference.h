// A cell's comment as the text writers of other formats find one: the Word-family marks
// (word/wordstorages.h) on the comment's aux body and on a reference character U+FFFC at the start
// of the cell's text. The SpreadsheetML export leaves the reference out of the cell.
#pragma once

#include <text/body.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/object.h>

namespace OXml
{
// The comment body stays an aux body of its cell; index numbers the comments of the document.
void MarkCellComment(Text::ITableCell* cell, Text::IAuxBody* body, int index, const Korv::CUnicodeString& author);

// The range without the comment references at its start (a cell's text as the workbook holds it).
Korv::CPtr<Text::ITextRange> WithoutCommentReferences(Text::ITextRange* range);
} // namespace OXml
