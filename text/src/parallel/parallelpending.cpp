// The operation that waits for the document operation it is built on (copies of ranges into a
// document): it raises the internal error until then.
#include "parallel/paralleltext.h"

namespace Text
{
Korv::CPtr<IParallelText> CParallelText::CreateFromFragments(IParallelFragment*, IParallelFragment*)
{
    // a text from fragments needs range copies into a document.
    KORV_INTERNAL_ERROR();
    return nullptr;
}
} // namespace Text
