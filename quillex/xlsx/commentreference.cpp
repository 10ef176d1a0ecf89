/*
 * Ties a comment to its cell through a reference character in the cell's text, and finds the text
 * behind such characters again. The same index goes on the comment's body and on the character,
 * which links the two. WithoutCommentReferences undoes the effect for a reader without changing
 * the document.
 */
#include "xlsx/commentreference.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "word/wordstorages.h"
#include "xlsx/sheetimporter.h"

#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
void MarkCellComment(Text::ITableCell* cell, Text::IAuxBody* body, int index, const Korv::CUnicodeString& author)
{
    if (!cell || !body || !cell->GetDocument())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = cell->GetDocument();
    body->SetAttribute(Quillex::commentPartAttributeName,
                       Korv::MakeObject<Quillex::CAuxPartStorage>(Quillex::wordPartComment, index).Get());
    if (!author.IsEmpty())
        body->SetAttribute(Quillex::commentAuthorAttributeName, Korv::MakeObject<Quillex::CStringStorage>(author, false).Get());
    Text::IParagraph* paragraph = CSheetImporter::GetCellParagraph(cell);
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph, 0);
    if (!start)
        KORV_INTERNAL_ERROR();
    // Goes in ahead of the existing text, so with several comments on a cell the one marked last
    // stands first.
    document->ReplaceText(Korv::CUnicodeString(Text::objectReplacementText), start.Get(), start.Get(), nullptr, 0);
    // Both positions are made after the insertion, so that the attribute covers exactly the new
    // character, from 0 to 1.
    start = document->CreatePosition(paragraph, 0);
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(start.Get(), 1);
    if (!start || !end)
        KORV_INTERNAL_ERROR();
    document->AddObjectAttribute(Quillex::commentAnchorAttributeName,
                                 Korv::MakeObject<Quillex::CIntStorage>(index, false).Get(), start.Get(), end.Get());
}

Korv::CPtr<Text::ITextRange> WithoutCommentReferences(Text::ITextRange* range)
{
    if (!range || !range->GetStart() || !range->GetEnd() || !range->GetStart()->GetParagraph())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = range->GetStart()->GetParagraph()->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
    int index = 0;
    while (start->Compare(range->GetEnd()) < 0 &&
           Quillex::TryGetIntStorageAt(start.Get(), Quillex::commentAnchorAttributeName, index))
    {
        Korv::CPtr<Text::ITextPosition> next = document->CreateMovedPosition(start.Get(), 1);
        // Both the anchor attribute and the character are required: an object character without
        // the attribute, or ordinary text that carries it, belongs to the cell and ends the
        // search. Two references before "abc" move the start by 2.
        if (!next || document->GetText(start.Get(), next.Get(), 0) != Korv::CUnicodeString(Text::objectReplacementText))
            break;
        start = next;
    }
    return start->IsEqual(range->GetStart()) ? range->Clone() : document->CreateRange(start.Get(), range->GetEnd());
}
} // namespace OXml
