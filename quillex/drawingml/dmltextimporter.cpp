/*
 * Appends one paragraph to the container for each a:p and then walks the a:p's children, inserting
 * their text just before the paragraph mark, so content keeps document order and the mark stays
 * last. A run's range is known only after its insertion, so positions are rebuilt from remembered
 * offsets before kept XML, hyperlinks and field objects are laid over it. The mark's own
 * properties follow once the content is in. List formatting stays on the paragraphs until the last
 * one exists and is converted for the whole container in one step.
 */
#include "drawingml/dmltextimporter.h"

#include "drawingml/dmlfield.h"
#include "drawingml/dmlformat.h"
#include "general/progresscallbacks.h"
#include "general/texttoolsformats.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{

// Offsets, not positions, are remembered across insertions. The mark is the last character.
int MarkOffset(Text::IParagraph* paragraph)
{
    // Positions need a document, and a length below 1 would give a negative offset. With the text
    // "ab" the length is 3, counting the mark, and the result is 2.
    if (!paragraph->GetDocument() || paragraph->GetLength() < 1)
        KORV_INTERNAL_ERROR();
    return paragraph->GetLength() - 1;
}

Korv::CPtr<Text::ITextPosition> At(Text::IParagraph* paragraph, int offset)
{
    return paragraph->GetDocument()->CreatePosition(paragraph, offset);
}
} // namespace

CDmlTextImporter::CDmlTextImporter(const CXMLElement& textBody, Text::IBlock* container,
                                   const CThemePart* theme, const CRelationships& relationships,
                                   IDMLImportCallback* callback)
    : m_textBody(textBody), m_container(container), m_theme(theme), m_relationships(relationships),
      m_callback(callback)
{
    if (m_textBody.IsEmpty() || !m_container)
        KORV_INTERNAL_ERROR();
}

void CDmlTextImporter::Import()
{
    Korv::CArray<CXMLElement> paragraphs;
    m_textBody.FindChildren(u"a:p", paragraphs);
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        QlxUtils::CCancelScope::Poll();
        ImportParagraph(paragraphs[i]);
    }
    // An error raised in the loop skips this step, so the paragraphs appended by then still carry
    // their list type and level as plain formatting.
    Quillex::ConvertListFormatsToLists(m_container);
}

void CDmlTextImporter::ImportParagraph(const CXMLElement& element)
{
    const CXMLElement properties = element.FindChild(u"a:pPr");
    Text::CBlockFormat format;
    Text::CCharFormat defaultRun;
    ReadDmlParagraphProperties(m_theme, properties, format, defaultRun);
    // Without a level in a:pPr the paragraph belongs to the top level. The mask bit is set with
    // the value because the mask is what marks a field as defined.
    if (!format.Defines(Text::bfListLevel))
    {
        format.ListLevel = 1;
        format.Mask |= Text::bfListLevel;
    }
    Text::IStyle* style = m_callback ? m_callback->GetLevelStyle(format.ListLevel) : nullptr;
    // A paragraph without text never becomes a list item, whatever its level style says.
    if (element.FindChild(u"a:r").IsEmpty() && element.FindChild(u"a:fld").IsEmpty())
    {
        // This goes into the paragraph's own format, apart from the style set below. A paragraph
        // holding only a:br counts as one without text here.
        format.ListType = Text::listNone;
        format.Mask |= Text::bfListType;
    }
    auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    // The paragraph must be in the container before anything is written to it, since MarkOffset
    // and At work through its document.
    m_container->AppendChild(paragraph.Get());
    paragraph->SetStyle(style);
    paragraph->SetBlockFormat(format);
    paragraph->SetCharFormat(defaultRun);
    KeepElementXml(paragraph.Get(), properties);
    ImportParagraphContent(element, paragraph.Get());
    ImportEndParagraphProperties(paragraph.Get(), element.FindChild(u"a:endParaRPr"));
}

void CDmlTextImporter::ImportParagraphContent(const CXMLElement& element, Text::IParagraph* paragraph)
{
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty();
         child = child.GetNextSiblingElement())
    {
        QlxUtils::CCancelScope::Poll();
        // Runs, breaks and fields add text in the order they stand. ImportParagraph reads a:pPr
        // and a:endParaRPr itself, so they are accepted here without action, and any other element
        // name fails the file check.
        const Korv::CUnicodeString name = child.GetName();
        if (name == u"a:r")
            ImportRun(paragraph, child.GetChild(u"a:t").GetText(), child.FindChild(u"a:rPr"));
        else if (name == u"a:br")
            ImportRun(paragraph, Korv::CUnicodeString::FromChar(Text::lineSeparator), child.FindChild(u"a:rPr"));
        else if (name == u"a:fld")
            ImportField(paragraph, child);
        else
            CheckFileData(name == u"a:pPr" || name == u"a:endParaRPr");
    }
}

void CDmlTextImporter::ImportRun(Text::IParagraph* paragraph, const Korv::CUnicodeString& text,
                                 const CXMLElement& properties)
{
    // Without characters there is nothing to carry the a:rPr, so an empty run leaves no trace in
    // the paragraph.
    if (text.IsEmpty())
        return;
    Text::CCharFormat format;
    ReadDmlRunProperties(m_theme, properties, format);
    // The old mark offset becomes the run's start and the new one its end: with "ab" present the
    // mark is at 2, inserting "cde" moves it to 5, and the run covers 2 to 5.
    const int offset = MarkOffset(paragraph);
    Text::ITextDocument* document = paragraph->GetDocument();
    document->InsertTextWithFormat(text, At(paragraph, offset).Get(), format, nullptr);
    // An insertion that did not move the mark would leave an empty range for the kept XML and the
    // link.
    if (MarkOffset(paragraph) == offset)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextPosition> start = At(paragraph, offset);
    Korv::CPtr<Text::ITextPosition> end = At(paragraph, MarkOffset(paragraph));
    if (properties.IsEmpty())
        return;
    KeepElementXmlOnRange(properties, start.Get(), end.Get());
    const Korv::CUnicodeString target = GetDmlHyperlinkTarget(m_relationships, properties);
    if (target.IsEmpty())
        return;
    Text::IHyperLink* link = document->CreateHyperLink(start.Get(), end.Get());
    if (!link)
        KORV_INTERNAL_ERROR();
    link->SetTarget(target);
}

void CDmlTextImporter::ImportField(Text::IParagraph* paragraph, const CXMLElement& field)
{
    // An a:t that is there but empty would leave the field without a character to sit on; it
    // takes the placeholder like a field without a:t.
    Korv::CUnicodeString text;
    if (const CXMLElement t = field.FindChild(u"a:t"); !t.IsEmpty())
        text = t.GetText();
    if (text.IsEmpty())
        text = Korv::CUnicodeString::FromChar(Text::objectReplacementChar);
    // The id is required, while a missing type is kept as an empty string.
    const Korv::CUnicodeString id = field.GetRequiredValue(u"id");
    const Korv::CUnicodeString type = field.GetValueOrDefault(u"type", {});
    const CXMLElement properties = field.FindChild(u"a:pPr");
    const Korv::CUnicodeString propertiesXml =
        properties.IsEmpty() ? Korv::CUnicodeString() : properties.GetXml();

    // ImportRun does not return its range, so the offset is remembered here. The placeholder above
    // ensures that the run is not empty and that the mark moves.
    const int offset = MarkOffset(paragraph);
    ImportRun(paragraph, text, field.FindChild(u"a:rPr"));
    if (MarkOffset(paragraph) == offset)
        KORV_INTERNAL_ERROR();
    // The field object is set last, over characters that already have their format and kept a:rPr.
    Korv::CPtr<CDMLField> object(new CDMLField(id, type, propertiesXml));
    paragraph->GetDocument()->SetObjectAttribute(dmlFieldName, object.Get(), At(paragraph, offset).Get(),
                                                 At(paragraph, MarkOffset(paragraph)).Get());
}

void CDmlTextImporter::ImportEndParagraphProperties(Text::IParagraph* paragraph,
                                                    const CXMLElement& properties)
{
    if (properties.IsEmpty())
        return;
    Text::ITextDocument* document = paragraph->GetDocument();
    Korv::CPtr<Text::ITextPosition> mark = At(paragraph, MarkOffset(paragraph));
    // The range is held in a local because its end is used through a plain pointer until the last
    // call below.
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!range)
        KORV_INTERNAL_ERROR();
    Text::ITextPosition* end = range->GetEnd();
    Text::CCharFormat format;
    ReadDmlRunProperties(m_theme, properties, format);
    // Only the mark is covered: with the text "abc" that is the one character at offset 3, and the
    // runs before it keep their own format.
    document->SetCharFormat(format, mark.Get(), end, false);
    KeepElementXmlOnRange(properties, mark.Get(), end);
}
} // namespace OXml
