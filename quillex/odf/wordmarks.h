// The Word-family marks on what an OpenDocument import makes of notes, annotations, headers and
// footers, so that the RTF and DOCX writers find them as they find their own importers' (the
// marks are described in word/wordstorages.h). The aux id names the note on both sides.
#pragma once

#include <text/block.h>
#include <text/document.h>
#include <text/position.h>
#include <xmltools/xmlelement.h>

#include <korv/array.h>

namespace Odf
{
class CContainerElementData;

// The aux block of a "text:note" or an annotation and its reference character, from start to end.
void MarkWordNote(Text::ITextDocument* document, Text::IBlock* auxBlock, const CContainerElementData& element,
                  int auxId, Text::ITextPosition* start, Text::ITextPosition* end);
// The author, initials and date of an annotation, read from its prelude children (dc:creator,
// meta:creator-initials, dc:date), on its aux block as the Word-family writers read them.
void MarkWordCommentProperties(Text::IBlock* auxBlock, const Korv::CArray<CXMLElement>& prelude);
// The aux block of a header or footer of a kind as FindHeaderFooterKind names them; a left one
// gives the document facing pages.
void MarkWordHeaderFooter(Text::ITextDocument* document, Text::IBlock* auxBlock, int kind);

// The marks above that go from an aux block to the aux body made of it.
inline constexpr int wordBodyMarkCount = 6;
extern const char16_t* const wordBodyMarkNames[wordBodyMarkCount];
} // namespace Odf
