// Paragraphs, runs, pictures and fields of the Word text tree generator.
#include "word/texttreegenerator.h"

#include "general/rangedexport.h"
#include "general/storage.h"
#include "word/fieldcodes.h"

#include <quillex/errors.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace Quillex
{
// Ends the current paragraph: its text came in before its table level was known, so it is taken
// from where it was begun and appended to the container of that level. The list identifier is only
// recorded as an attribute here; BuildLists turns it into list blocks at the end of the import.
Text::IParagraph* CWordTextTreeGenerator::AddListParagraph(int tableLevel, int listIdentifier,
                                                           const Text::CBlockFormat& format, Text::IStyle* style,
                                                           bool deleted)
{
    EnsureParagraph();
    // Holds the paragraph while it has no parent.
    Korv::CPtr<Text::IParagraph> paragraph = m_paragraph;
    if (Text::IBlock* parent = paragraph->GetParent())
        parent->RemoveChild(paragraph.Get());
    SetTableLevel(tableLevel);
    KORV_ASSERT(m_container && m_container.Get() != MainBody());
    m_container->AppendChild(paragraph.Get());
    paragraph->SetBlockFormat(format);
    paragraph->SetStyle(style);
    // Zero means no list, which is also what ListIdentifierOf returns for a block without the
    // attribute.
    if (listIdentifier != 0)
    {
        Korv::CPtr<CIntStorage> identifier(new CIntStorage(listIdentifier, true));
        paragraph->SetAttribute(GetListIdAttributeName(m_formatCode), identifier.Get());
    }
    m_lastParagraph = paragraph;
    // The next text or picture then starts a new paragraph through EnsureParagraph.
    m_paragraph = nullptr;
    if (deleted)
        m_deletedBlocks.Add(Korv::CPtr<Text::IBlock>(paragraph.Get()));
    return paragraph.Get();
}

Korv::CPtr<Text::ITextRange> CWordTextTreeGenerator::AddTextRun(const Korv::CUnicodeString& text, bool deleted,
                                                                const Text::CCharFormat& format, Text::IStyle* style)
{
    // Text belongs to the field storage, not the document, while the innermost field is still in
    // its code or a field around it is. An inner field that is separated inside the code of an
    // outer IF collects its text in its own result. Null tells the caller that no range exists.
    if (!m_fields.IsEmpty() && (IsInFieldCode() || !m_fields.Last().field->separated))
    {
        CFieldStorage* field = m_fields.Last().field.Get();
        Korv::CUnicodeString kept = text;
        // In a kept string this character stands for a nested object, so one that came with the
        // text would upset the pairing with the field's objects.
        kept.Remove(Text::objectReplacementChar);
        (field->separated ? field->result : field->code) += kept;
        return nullptr;
    }
    EnsureParagraph();
    Korv::CPtr<Text::ITextPosition> start = GetCurrentEndPosition();
    m_document->InsertTextWithFormat(text, start.Get(), format, style);
    // The end is asked for again after the insertion, and start is relied on to stay in front of
    // the new text.
    Korv::CPtr<Text::ITextPosition> end = GetCurrentEndPosition();
    if (deleted)
    {
        Korv::CPtr<CIntStorage> mark(new CIntStorage(0, true));
        m_document->AddObjectAttribute(deletedTextAttributeName, mark.Get(), start.Get(), end.Get());
    }
    return m_document->CreateRange(start.Get(), end.Get());
}

Text::IPicture* CWordTextTreeGenerator::AddPicture(bool deleted, const Text::CCharFormat& format,
                                                   Text::IStyle* style)
{
    // Where text would go to a field storage, a picture is dropped, because the storage strings
    // have no place for it.
    if (deleted || IsInFieldCode() || (!m_fields.IsEmpty() && !m_fields.Last().field->separated))
        return nullptr;
    EnsureParagraph();
    Korv::CPtr<Text::ITextPosition> at = GetCurrentEndPosition();
    Text::IPicture* picture = m_document->InsertPicture(at.Get());
    KORV_ASSERT(picture);
    // A picture takes one position, so the format and style apply from its place to the next.
    Korv::CPtr<Text::ITextPosition> after = m_document->CreateMovedPosition(at.Get(), 1);
    m_document->SetCharFormat(format, at.Get(), after.Get(), false);
    m_document->SetCharStyle(style, at.Get(), after.Get());
    return picture;
}

void CWordTextTreeGenerator::BeginField(CFieldStorage* field)
{
    KORV_ASSERT(field);
    EnsureParagraph();
    // This flag decides whether text goes to the code or to the result, so a field has to start
    // with it cleared.
    field->separated = false;
    m_fields.Add({GetCurrentEndPosition(), Korv::CPtr<CFieldStorage>(field)});
}

CFieldStorage* CWordTextTreeGenerator::SeparateField()
{
    // A separator without an open field, or a second one for the same field, can come from the
    // file's content, so it is reported as damage and not asserted.
    if (m_fields.IsEmpty() || m_fields.Last().field->separated)
        throw Korv::CCheckException(ERR_QLX_FILE_CORRUPT);
    m_fields.Last().field->separated = true;
    return m_fields.Last().field.Get();
}

// Looks only at the fields around the innermost one, so it is false with a single open field.
// Callers test the innermost field themselves.
bool CWordTextTreeGenerator::IsInFieldCode() const
{
    for (int i = 0; i + 1 < m_fields.GetSize(); ++i)
        if (!m_fields[i].field->separated)
            return true;
    return false;
}

// Closes a field inside another one. The placeholder and the object are added together, so the nth
// placeholder in the outer field belongs to its nth object.
CFieldStorage* CWordTextTreeGenerator::EndNestedField()
{
    KORV_ASSERT(m_fields.GetSize() >= 2);
    CFieldEntry inner = m_fields.Pop();
    CFieldStorage* outer = m_fields.Last().field.Get();
    (outer->separated ? outer->result : outer->code) += Text::objectReplacementChar;
    outer->AddObject(inner.field.Get());
    return inner.field.Get();
}

// Closes a field whose result, if any, is in the document. A code such as HYPERLINK \l top yields
// the target #top and becomes a link; a code without a target becomes an attribute over the range.
CFieldStorage* CWordTextTreeGenerator::EndField()
{
    KORV_ASSERT(!m_fields.IsEmpty());
    // The paragraph may have been closed since the last text, and the end position needs one.
    EnsureParagraph();
    Korv::CPtr<Text::ITextPosition> end = GetCurrentEndPosition();
    Korv::CPtr<Text::ITextPosition> start = m_fields.Last().start;
    // A result begun in a paragraph that was dropped since (with an unfinished row or table)
    // starts where the field ends.
    if (start->GetParagraph()->GetDocument() != m_document.Get())
        start = end->Clone();
    if (start->IsEqual(end.Get()))
    {
        // Every field covers at least one character.
        m_document->InsertTextWithFormat(Korv::CUnicodeString::FromChar(Text::objectReplacementChar), end.Get(),
                                         Text::CCharFormat(), nullptr);
        end = GetCurrentEndPosition();
    }
    CFieldEntry entry = m_fields.Pop();
    const Korv::CUnicodeString target = HyperlinkTargetFromFieldCode(entry.field->code);
    if (!target.IsEmpty())
    {
        Text::IHyperLink* link = m_document->CreateHyperLink(start.Get(), end.Get());
        KORV_ASSERT(link);
        link->SetTarget(target);
        // The link carries the storage as well, so the field's full code is kept beside the
        // target.
        link->SetAttribute(rangedAttributeName, entry.field.Get());
    }
    else
        m_document->AddObjectAttribute(rangedAttributeName, entry.field.Get(), start.Get(), end.Get());
    // The storage lives on in the document.
    return entry.field.Get();
}
} // namespace Quillex
