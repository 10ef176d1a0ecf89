/*
 * Builds a document by appending at a cursor made of a container and, once text arrives, a
 * paragraph inside it. Entering a container drops the current paragraph, so the next text opens a
 * new one there. AppendText gets its place from GetEndPosition, which creates the paragraph when
 * needed, and both keep the text ahead of the paragraph's mark.
 */
#include "general/treewriter.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

namespace Quillex
{
CTextTreeWriter::CTextTreeWriter(Text::ITextDocument* textDocument) : document(textDocument)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    blockFormat = document->GetDefaultBlockFormat(0);
    charFormat = document->GetDefaultCharFormat(0);
    SetContainer(document->GetBody());
}

CTextTreeWriter::~CTextTreeWriter() = default;

void CTextTreeWriter::SetContainer(Text::IBlock* block)
{
    if (dynamic_cast<Text::IParagraph*>(block))
        KORV_INTERNAL_ERROR();
    container = block;
    paragraph = nullptr;
}

void CTextTreeWriter::SetParagraph(Text::IParagraph* p)
{
    if (p && p->GetParent() != container.Get())
        KORV_INTERNAL_ERROR();
    paragraph = p;
}

void CTextTreeWriter::AppendChild(Text::IBlock* block)
{
    // Paragraphs are refused before the tree changes; SetContainer would reject them too, but only
    // after the append.
    if (!block || dynamic_cast<Text::IParagraph*>(block))
        KORV_INTERNAL_ERROR();
    Text::IBlock* parent = container ? container.Get() : document->GetBody();
    parent->AppendChild(block);
    SetContainer(block);
}

Korv::CPtr<Text::ITextPosition> CTextTreeWriter::GetEndPosition()
{
    if (!container)
        return nullptr;
    if (!paragraph)
    {
        Korv::CPtr<Text::IParagraph> made = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        container->AppendChild(made.Get());
        SetParagraph(made.Get());
    }
    return BeforeMark();
}

Korv::CPtr<Text::ITextPosition> CTextTreeWriter::BeforeMark()
{
    // The mark is the paragraph's last character; a position made there directly costs one
    // object instead of a range of two and a move.
    const int length = paragraph->GetLength();
    // The mark counts towards the length: a paragraph with no text has length 1 and gives position
    // 0, one with five characters has length 6 and gives 5.
    if (length < 1)
        KORV_INTERNAL_ERROR();
    return document->CreatePosition(paragraph.Get(), length - 1);
}

void CTextTreeWriter::AppendText(const Korv::CUnicodeString& text)
{
    Korv::CPtr<Text::ITextPosition> start = GetEndPosition();
    if (!start)
        KORV_INTERNAL_ERROR();
    document->ReplaceTextWithFormat(text, start.Get(), start.Get(), nullptr, 0, Text::CCharFormat(), nullptr);
    // The end is taken anew after the insertion, because the mark has moved behind the new text
    // and the style must cover exactly what lies between.
    Korv::CPtr<Text::ITextPosition> end = BeforeMark();
    document->SetCharStyle(charStyle.Get(), start.Get(), end.Get());
}

void CTextTreeWriter::AddPendingObject(Korv::IObject* object)
{
    pendingObjects.Add(Korv::CPtr<Korv::IObject>(object));
}
} // namespace Quillex
