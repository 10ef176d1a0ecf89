// The document's slots whose operations come with later parts of the engine: text access and
// replacement, find, formats over ranges, named character attributes and their run searches,
// attribute patterns, attribute objects on the text, aux bodies, simplification, documents from
// ranges, inserted documents and the document archive. Until then each raises the internal error.
#include "engine/documentimpl.h"
#include "engine/attributedrange.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"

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

IAuxBody* CTextDocument::CreateAuxBody(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::DeleteAuxBody(IAuxBody*)
{
    KORV_INTERNAL_ERROR();
}

int CTextDocument::GetAuxBodyCountAt(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IAuxBody* CTextDocument::GetAuxBodyAt(ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::DeleteAllAuxBodies()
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

CCharFormat CTextDocument::GetCharFormat(ITextPosition*, bool)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetCharFormat(const CCharFormat&, ITextPosition*, ITextPosition*, bool)
{
    KORV_INTERNAL_ERROR();
}

CCharFormat CTextDocument::GetCommonCharFormat(ITextPosition*, ITextPosition*, bool)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::ChangeCharFormat(const CCharFormat&, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

CBlockFormat CTextDocument::GetBlockFormat(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetBlockFormat(const CBlockFormat&, ITextPosition*, ITextPosition*, bool)
{
    KORV_INTERNAL_ERROR();
}

IStyle* CTextDocument::GetCommonCharStyle(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

IStyle* CTextDocument::GetCharStyle(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetCharStyle(IStyle*, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::FindCharStyleRunEnd(ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<IFormatPattern> CTextDocument::GetFormatPattern(ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::ApplyFormatPattern(IFormatPattern*, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

int CTextDocument::GetDataAttribute(const Korv::CUnicodeString&, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetDataAttribute(const Korv::CUnicodeString&, int, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::AddDataAttribute(const Korv::CUnicodeString&, int, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CTextDocument::GetStringAttribute(const Korv::CUnicodeString&, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetStringAttribute(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                       ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::AddStringAttribute(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                       ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::IObject* CTextDocument::GetObjectAttribute(const Korv::CUnicodeString&, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::SetObjectAttribute(const Korv::CUnicodeString&, Korv::IObject*, ITextPosition*,
                                       ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::AddObjectAttribute(const Korv::CUnicodeString&, Korv::IObject*, ITextPosition*,
                                       ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::IObject* CTextDocument::GetObjectAttributeDirect(const Korv::CUnicodeString&, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindDataRunInRange(const Korv::CUnicodeString&, int, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindDataRun(const Korv::CUnicodeString&, int, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindObjectRunInRange(const Korv::CUnicodeString&, Korv::IObject*,
                                                           ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindObjectRun(const Korv::CUnicodeString&, Korv::IObject*,
                                                    ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindStringRunInRange(const Korv::CUnicodeString&,
                                                           const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindStringRun(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                                    ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastDataRunInRange(const Korv::CUnicodeString&, int, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastDataRun(const Korv::CUnicodeString&, int, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastObjectRunInRange(const Korv::CUnicodeString&, Korv::IObject*,
                                                               ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastObjectRun(const Korv::CUnicodeString&, Korv::IObject*,
                                                        ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastStringRunInRange(const Korv::CUnicodeString&,
                                                               const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastStringRun(const Korv::CUnicodeString&,
                                                        const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyDataRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyDataRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyObjectRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyObjectRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyStringRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindAnyStringRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyDataRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyDataRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyObjectRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyObjectRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyStringRunInRange(const Korv::CUnicodeString&, ITextRange*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CTextDocument::FindLastAnyStringRun(const Korv::CUnicodeString&, ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextPosition> CTextDocument::FindFormatRunEnd(ITextPosition*, int)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<IAttributePattern> CTextDocument::CreateAttributePattern(ITextPosition*, ITextPosition*, bool)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<IAttributePattern> CTextDocument::GetAttributePatternAt(ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

void CTextDocument::ApplyAttributePattern(IAttributePattern*, ITextPosition*, ITextPosition*)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<IDiffAttributePattern> CTextDocument::CompareFormatting(ITextPosition*, ITextPosition*, bool)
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
