// The document's slots whose operations come with later parts of the engine: text access and
// replacement, find, attribute objects on the text, simplification, documents from ranges,
// and inserted documents. Until then each raises the internal error.
#include "engine/documentimpl.h"
#include "engine/attributedrange.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"

namespace Text
{
int CTextDocument::Simplify(int)
{
    KORV_INTERNAL_ERROR();
}

char16_t CTextDocument::GetChar(ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CTextDocument::GetTextByLength(ITextPosition*, int, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CTextDocument::GetText(ITextPosition*, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::ReplaceTextByPieces(const Korv::CArray<Korv::CPtr<Korv::IObject>>&, ITextPosition*,
                                        ITextPosition*, IAttributePattern*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::ReplaceText(const Korv::CUnicodeString&, ITextPosition*,
                                                     ITextPosition*, IAttributePattern*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::ReplaceTextWithFormat(const Korv::CUnicodeString&, ITextPosition*,
                                                               ITextPosition*, IAttributePattern*, int,
                                                               const CCharFormat&, IStyle*)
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

void CTextDocument::SplitParagraph(ITextPosition*, IAttributePattern*)
{
    KORV_INTERNAL_ERROR();
}








// The first paragraph's part starts the range; the parts of the following paragraphs are
// appended in reading order.
Korv::CPtr<IAttributedRange> CTextDocument::CopyAttributedRange(ITextPosition* start, ITextPosition* end)
{
    KORV_ASSERT(start && end);
    Korv::CPtr<CAttributedRange> range(new CAttributedRange());
    if (start->IsEqual(end))
        return range;
    CParagraphRangeIterator walk(start, end);
    int b, e;
    for (CParagraph* paragraph = walk.First(b, e); paragraph; paragraph = walk.Next(b, e))
    {
        Korv::CPtr<CAttributedRange> part = paragraph->CopyAttributedRange(b, e);
        if (!range->GetStart())
        {
            range = part;
            range->SetStart(start);
        }
        else
            range->Append(*part);
    }
    return range;
}

IHyperLink* CTextDocument::CreateHyperLink(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IHyperLink* CTextDocument::GetHyperLink(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IBookmark* CTextDocument::CreateBookmark(ITextPosition*, ITextPosition*, const Korv::CUnicodeString&)
{
    KORV_INTERNAL_ERROR();
}

IBookmark* CTextDocument::GetBookmark(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IPicture* CTextDocument::InsertPicture(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IPicture* CTextDocument::GetPicture(ITextPosition*)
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
