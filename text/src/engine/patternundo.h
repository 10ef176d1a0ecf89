// The undo event of laying an attribute pattern over part of a paragraph: the part as it was,
// with all its attributes, put back in place, as a text replacement of the same length.
#pragma once

#include "engine/paragraphundo.h"

namespace Text
{
// Before a pattern is applied to [begin, end) of the paragraph; begin < end.
TEXT_API void RecordApplyAttributePatternUndo(ITextDocument* document, CParagraph* paragraph, int begin,
                                              int end);

class TEXT_API CApplyAttributePatternUndoEvent : public CReplaceTextUndoEvent
{
public:
    CApplyAttributePatternUndoEvent(CParagraph* paragraph, int begin, int end)
        : CReplaceTextUndoEvent(paragraph, begin, end, end - begin)
    {
    }
};
} // namespace Text
