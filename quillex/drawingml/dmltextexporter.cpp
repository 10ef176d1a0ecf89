#include "drawingml/dmltextexporter.h"

#include "drawingml/dmlfield.h"
#include "drawingml/dmlformat.h"
#include "general/progresscallbacks.h"
#include "general/texttools.h"
#include "general/texttoolsformats.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
constexpr int runEndFlags = 0x10000001; // not beyond the paragraph, within the body
const Korv::CUnicodeString runPropertiesXmlName = u"ZVK.Qlx.OXml.a:rPr.XmlData";

// The features of format that differ from base, base limited to what format defines.
Text::CBlockFormat DiffBlockFormat(const Text::CBlockFormat& format, Text::CBlockFormat base)
{
    base.Mask &= format.Mask;
    Text::CBlockFormat out;
    return Quillex::GetStyleTools()->DiffBlockFormats(out, format, base);
}

int OffsetIn(Text::IParagraph* paragraph, Text::ITextPosition* position, int fallback)
{
    return position && position->GetParagraph() == paragraph ? position->GetOffset() : fallback;
}
} // namespace

CDmlTextExporter::CDmlTextExporter(const Korv::CArray<Korv::CPtr<Text::IParagraph>>& paragraphs,
                                   const CXMLElement& textBody, const CThemePart* theme,
                                   CRelationships& relationships, IDMLExporterCallback* callback)
    : m_paragraphs(paragraphs), m_textBody(textBody), m_theme(theme), m_relationships(relationships),
      m_callback(callback), m_document(nullptr), m_scratch(DrawingMLNamespaces)
{
    if (m_textBody.IsEmpty() || m_paragraphs.IsEmpty() || !m_paragraphs[0])
        KORV_INTERNAL_ERROR();
    m_document = m_paragraphs[0]->GetDocument();
    if (!m_document)
        KORV_INTERNAL_ERROR();
}

Korv::CPtr<Text::ITextPosition> CDmlTextExporter::At(Text::IParagraph* paragraph, int offset) const
{
    return m_document->CreatePosition(paragraph, offset);
}

Korv::CUnicodeString CDmlTextExporter::RunText(Text::IParagraph* paragraph, int start, int end) const
{
    Korv::CUnicodeString text = m_document->GetText(At(paragraph, start).Get(), At(paragraph, end).Get(), 0);
    text.Remove(Text::lineSeparator);
    text.Remove(Text::objectReplacementChar);
    text.Remove(Text::paragraphMark);
    return text;
}

void CDmlTextExporter::Export()
{
    m_textBody.RemoveChildren(u"a:p");
    for (int i = 0; i < m_paragraphs.GetSize(); ++i)
    {
        Text::IParagraph* paragraph = m_paragraphs[i].Get();
        if (!paragraph || paragraph->GetDocument() != m_document || paragraph->GetLength() < 1)
            KORV_INTERNAL_ERROR();
        CXMLElement element = m_textBody.AddChild(u"a:p");
        element.AppendChild(MakeParagraphProperties(paragraph));
        WriteRuns(paragraph, element);
        element.AppendChild(MakeRunProperties(paragraph, paragraph->GetLength() - 1, u"a:endParaRPr"));
    }
}

CXMLElement CDmlTextExporter::MakeParagraphProperties(Text::IParagraph* paragraph)
{
    CXMLElement element = GetKeptElementOrCreate(m_scratch, paragraph, u"a:pPr");
    Text::CBlockFormat stored;
    Text::CCharFormat storedRun;
    ReadDmlParagraphProperties(m_theme, element, stored, storedRun);

    Text::CBlockFormat format = Quillex::GetBlockFormatWithListLevel(paragraph);
    Text::CCharFormat run = paragraph->GetCharFormat(true);
    if (!format.Defines(Text::bfListLevel) || format.ListLevel == 0)
    {
        format.ListLevel = 1;
        format.Mask |= Text::bfListLevel;
    }
    if (Text::IStyle* style = m_callback ? m_callback->GetLevelStyle(format.ListLevel) : nullptr)
    {
        Text::CBlockFormat styleFormat = Quillex::GetStyleBlockFormat(style);
        Text::CCharFormat styleRun = style->GetCharFormat(true);
        styleFormat.Mask &= ~stored.Mask;
        styleRun.Mask &= ~storedRun.Mask;
        format = DiffBlockFormat(format, styleFormat);
        run = Quillex::OverlayCharFormat(run, styleRun);
    }
    // What the importer assumed where the a:pPr says nothing: the top level, no list. Without
    // this, every paragraph outside a list would gain lvl="0" and a:buNone.
    if (!stored.Defines(Text::bfListLevel))
    {
        stored.ListLevel = 1;
        stored.Mask |= Text::bfListLevel;
    }
    if (!stored.Defines(Text::bfListType))
    {
        stored.ListType = Text::listNone;
        stored.Mask |= Text::bfListType;
    }
    format = DiffBlockFormat(format, stored);
    run = Quillex::OverlayCharFormat(run, storedRun);
    // An empty paragraph keeps whatever bullet its a:pPr has.
    if (paragraph->GetLength() == 1)
        format.Mask &= ~Text::bfListType;
    WriteDmlParagraphProperties(element, format, run);
    return element;
}

void CDmlTextExporter::WriteRuns(Text::IParagraph* paragraph, CXMLElement& element)
{
    const int end = paragraph->GetLength() - 1;
    for (int pos = 0; pos < end;)
    {
        QlxUtils::CCancelScope::Poll();
        Korv::CPtr<Text::ITextPosition> at = At(paragraph, pos);
        if (m_document->GetObjectAttribute(dmlFieldName, at.Get()))
            pos = WriteField(paragraph, pos, end, element);
        else if (m_document->GetChar(at.Get(), 0) == Text::lineSeparator)
        {
            element.AddChild(u"a:br").AppendChild(MakeRunProperties(paragraph, pos, u"a:rPr"));
            ++pos;
        }
        else
        {
            const int runEnd = FindRunEnd(paragraph, pos, end);
            WriteRun(paragraph, pos, runEnd, element);
            pos = runEnd;
        }
    }
}

int CDmlTextExporter::FindRunEnd(Text::IParagraph* paragraph, int start, int end)
{
    Korv::CPtr<Text::ITextPosition> from = At(paragraph, start);
    Korv::CPtr<Text::ITextPosition> styleEnd = m_document->FindCharStyleRunEnd(from.Get(), runEndFlags);
    if (!styleEnd)
        KORV_INTERNAL_ERROR();
    const int runEnd = std::min(OffsetIn(paragraph, styleEnd.Get(), end), end);
    if (runEnd <= start)
        KORV_INTERNAL_ERROR();
    // One written run never mixes two kept a:rPr elements, nor kept and new text, and holds no
    // field, no line break and one link at most: it ends at the first character after its start
    // where any of these changes. They change only where the attributes do, so the walk goes from
    // one attribute run to the next and asks at each of their starts, once: a paragraph of many
    // runs costs its runs, not a search through all of them for each.
    const Korv::CUnicodeString text = m_document->GetText(from.Get(), At(paragraph, runEnd).Get(), 0);
    if ((!text.IsEmpty() && text[0] == Text::lineSeparator) ||
        m_document->GetObjectAttribute(dmlFieldName, from.Get()))
        KORV_INTERNAL_ERROR();
    Korv::IObject* kept = m_document->GetObjectAttribute(runPropertiesXmlName, from.Get());
    Text::IHyperLink* link = m_document->GetHyperLink(from.Get());
    for (int at = start;;)
    {
        Korv::CPtr<Text::ITextPosition> next = m_document->FindFormatRunEnd(At(paragraph, at).Get(), runEndFlags);
        int stop = next ? std::min(OffsetIn(paragraph, next.Get(), runEnd), runEnd) : runEnd;
        if (stop <= at)
            stop = at + 1;
        for (int i = std::max(at, start + 1); i < stop && i - start < text.Length(); ++i)
            if (text[i - start] == Text::lineSeparator)
                return i;
        if (stop >= runEnd)
            return runEnd;
        Korv::CPtr<Text::ITextPosition> place = At(paragraph, stop);
        if (m_document->GetObjectAttribute(runPropertiesXmlName, place.Get()) != kept ||
            m_document->GetObjectAttribute(dmlFieldName, place.Get()) || m_document->GetHyperLink(place.Get()) != link)
            return stop;
        at = stop;
    }
}

void CDmlTextExporter::WriteRun(Text::IParagraph* paragraph, int start, int end, CXMLElement& element)
{
    const Korv::CUnicodeString text = RunText(paragraph, start, end);
    if (text.IsEmpty())
        return;
    CXMLElement run = element.AddChild(u"a:r");
    run.AppendChild(MakeRunProperties(paragraph, start, u"a:rPr"));
    run.AddChild(u"a:t").SetText(text);
}

int CDmlTextExporter::WriteField(Text::IParagraph* paragraph, int start, int end, CXMLElement& element)
{
    Korv::IObject* object = m_document->GetObjectAttribute(dmlFieldName, At(paragraph, start).Get());
    auto* field = dynamic_cast<CDMLField*>(object);
    if (!field)
        KORV_INTERNAL_ERROR();
    // The field ends where its object does, at the paragraph's end at the latest.
    int fieldEnd = start + 1;
    while (fieldEnd < end &&
           m_document->GetObjectAttribute(dmlFieldName, At(paragraph, fieldEnd).Get()) == object)
        ++fieldEnd;
    const Korv::CUnicodeString text = RunText(paragraph, start, fieldEnd);

    CXMLElement written = element.AddChild(u"a:fld");
    written.SetAttribute(u"id", field->GetId());
    if (!field->GetType().IsEmpty())
        written.SetAttribute(u"type", field->GetType());
    written.AppendChild(MakeRunProperties(paragraph, start, u"a:rPr"));
    if (!field->GetParagraphPropertiesXml().IsEmpty())
        written.AppendChild(m_scratch.LoadXml(field->GetParagraphPropertiesXml()));
    if (!text.IsEmpty())
        written.AddChild(u"a:t").SetText(text);
    return fieldEnd;
}

CXMLElement CDmlTextExporter::MakeRunProperties(Text::IParagraph* paragraph, int offset,
                                                const Korv::CUnicodeString& name)
{
    Korv::CPtr<Text::ITextPosition> at = At(paragraph, offset);
    CXMLElement element = GetKeptRangeElementOrCreate(m_scratch, at.Get(), name);
    Text::CCharFormat stored;
    ReadDmlRunProperties(m_theme, element, stored);
    const Text::CCharFormat format =
        Quillex::OverlayCharFormat(m_document->GetCharFormat(at.Get(), true), stored);
    WriteDmlRunProperties(element, format);
    Text::IHyperLink* link = m_document->GetHyperLink(at.Get());
    SetDmlHyperlinkTarget(element, m_relationships, link ? link->GetTarget() : Korv::CUnicodeString());
    return element;
}
} // namespace OXml
