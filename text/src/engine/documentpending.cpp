// The document's slots whose operations come with later parts of the engine: find, documents
// from ranges and inserted documents. Until then each raises the internal error.
#include "engine/documentimpl.h"

namespace Text
{
Korv::CPtr<ITextRange> CTextDocument::Find(const Korv::CUnicodeString&, ITextPosition*, int, unsigned short)
{
    KORV_INTERNAL_ERROR();
}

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

Korv::CPtr<ITextPosition> CTextDocument::InsertDocument(ITextDocument*, ITextPosition*, ITextPosition*,
                                                        IAttributePattern*)
{
    KORV_INTERNAL_ERROR();
}
} // namespace Text
