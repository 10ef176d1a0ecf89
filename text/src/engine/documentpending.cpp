// The document's slots whose operations come with later parts of the engine: simplification,
// inserted documents and the document archive. Until then each raises the internal error.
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

Korv::CPtr<ITextPosition> CTextDocument::InsertDocument(ITextDocument*, ITextPosition*, ITextPosition*,
                                                        IAttributePattern*)
{
    KORV_INTERNAL_ERROR();
}
} // namespace Text
