// The operations that wait for the document operations they are built on (copies of ranges and
// whole documents into a document): each raises the internal error until then.
#include "parallel/paralleltext.h"

namespace Text
{
Korv::CPtr<IParallelText> CParallelText::CreateFromFragments(IParallelFragment*, IParallelFragment*)
{
    // a text from fragments needs range copies into a document.
    KORV_INTERNAL_ERROR();
    return nullptr;
}

void CParallelText::InsertParallelText(IParallelText*, IParallelFragment*)
{
    // inserting a parallel text needs document copies.
    KORV_INTERNAL_ERROR();
}
} // namespace Text
