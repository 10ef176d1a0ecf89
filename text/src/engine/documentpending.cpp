// The document's slots whose operations come with later parts of the engine: find,
// simplification, documents from ranges, inserted documents and the document archive. Until then
// each raises the internal error.
#include "engine/documentimpl.h"

namespace Text
{
void CTextDocument::Serialize(Korv::CArchive&)
{
    KORV_INTERNAL_ERROR();
}

int CTextDocument::Simplify(int)
{
    KORV_INTERNAL_ERROR();
}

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
