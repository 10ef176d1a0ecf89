// The document's slots whose operations come with later parts of the engine: the character-set
// search and documents from ranges. Until then each raises the internal error.
#include "engine/documentimpl.h"

namespace Text
{
Korv::CPtr<ITextPosition> CTextDocument::FindCharOfSetInRange(const Korv::CUnicodeSet&, ITextPosition*,
                                                              ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::FindCharOfSet(const Korv::CUnicodeSet&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextDocument> CTextDocument::CreateDocumentFromRanges(const Korv::CArray<Korv::CPtr<ITextRange>>&,
                                                                  bool)
{
    KORV_INTERNAL_ERROR();
}
} // namespace Text
