// The operations that wait for the document operations they are built on (document
// simplification with a callback, the document archive, copies of documents and blocks into a
// document): each raises the internal error until then.
#include "parallel/paralleltext.h"

namespace Text
{
void CParallelText::Simplify(int)
{
    // parallel text simplification needs document simplification with a callback.
    KORV_INTERNAL_ERROR();
}

void CParallelText::CopySide0ToSide1()
{
    // rebuilding side 1 needs the document archive.
    KORV_INTERNAL_ERROR();
}

IBlock* CParallelText::ReplaceSide1Block(IBlock*, IBlock*)
{
    // replacing a block needs block copies into a document.
    KORV_INTERNAL_ERROR();
    return nullptr;
}

IBlock* CParallelText::InsertSide1Block(IBlock*, IBlock*, IBlock*)
{
    // inserting a block needs block copies into a document.
    KORV_INTERNAL_ERROR();
    return nullptr;
}

bool CParallelText::CopyFrom(IParallelText*)
{
    // copying a parallel text needs document copies.
    KORV_INTERNAL_ERROR();
    return false;
}

bool CParallelText::CopyFromOntoParagraphs(IParallelText*, const Korv::CArray<Korv::CPtr<IParagraph>>&)
{
    // copying a parallel text needs document copies.
    KORV_INTERNAL_ERROR();
    return false;
}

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
