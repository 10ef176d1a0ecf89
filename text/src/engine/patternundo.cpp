/*
 * Checks for a paragraph and a non-empty range, then hands the document a maker that saves that
 * stretch.
 */
#include "engine/patternundo.h"

#include "engine/paragraphimpl.h"
#include "engine/undoevents.h"

namespace Text
{
void RecordApplyAttributePatternUndo(ITextDocument* document, CParagraph* paragraph, int begin, int end)
{
    KORV_ASSERT(paragraph && begin >= 0 && begin < end);
    Hand(document,
         [&] { return Korv::CPtr<IUndoEvent>(new CApplyAttributePatternUndoEvent(paragraph, begin, end)); });
}
} // namespace Text
