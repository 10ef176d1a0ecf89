/*
 * Writes a tree of export items as XML in one recursive walk: a container writes its start tag,
 * its children and its end tag, and the leaves write whole elements or characters. An item with
 * kept element data starts from the kept name and attributes, and FillAttributes then sets the
 * model's values over them; without such data the subclass supplies the name. Whitespaced text
 * items hold only a range of a paragraph and read its characters when they are written, so the
 * document has to stay unchanged from the building of the tree to the end of Write.
 */
#include "odf/odfexporttree.h"

#include "odf/elementdata.h"
#include "odf/odfnamespaces.h"
#include "odf/stylerecords.h"

#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlwriter.h>

#include <korv/exception.h>

#include <algorithm>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
void WriteEmpty(CXMLWriter& writer, const char16_t* name, const CXMLAttributes* attributes = nullptr)
{
    if (attributes)
        writer.StartElement(name, *attributes);
    else
        writer.StartElement(name);
    writer.EndElement(name);
}

void WriteKeptXml(CXMLWriter& writer, const CUnicodeString& xml)
{
    writer.WriteElement(writer.GetDocument().LoadXml(xml));
}
} // namespace

// Only sets and never removes: with an empty or default style, a style attribute copied from a
// kept element stays in the list.
void SetStyleNameAttribute(CXMLAttributes& attributes, const CUnicodeString& name,
                           const CUnicodeString& style)
{
    if (!style.IsEmpty() && style != defaultStyleName)
        attributes.SetAttribute(name, style);
}

CAtomExportItem::CAtomExportItem(CAtomElementData* data) : elementData(data) {}

// An atom is a leaf, so children, which would be missing from the output, are an internal error.
// Kept XML is preferred to WriteNew, so a subclass's own fields matter only without element data.
void CAtomExportItem::Write(CXMLWriter& writer)
{
    if (HasChildren())
        KORV_INTERNAL_ERROR();
    if (elementData)
        WriteKeptXml(writer, elementData->Xml);
    else
        WriteNew(writer);
}

void CAtomExportItem::WriteNew(CXMLWriter&)
{
    // Every atom without element data is of a kind that writes its own element.
    KORV_INTERNAL_ERROR();
}

CContainerExportItem::CContainerExportItem(CContainerElementData* data) : elementData(data) {}

const CUnicodeString& CContainerExportItem::GetElementName() const
{
    KORV_INTERNAL_ERROR();
}

// Write uses the returned reference again for the end tag, after all the children are written, so
// an override of GetElementName must return a string that outlives the call, as the static names
// and m_name do.
const CUnicodeString& CContainerExportItem::GetQualifiedName() const
{
    return elementData ? elementData->ElementName : GetElementName();
}

void CContainerExportItem::FillAttributes(CXMLAttributes&) {}

void CContainerExportItem::OnStartElement(CXMLWriter&) {}

void CContainerExportItem::Write(CXMLWriter& writer)
{
    // The list is only needed up to the start tag, before any child is written, so one list per
    // thread serves every element, and its strings' room is reused from element to element.
    thread_local CXMLAttributes attributes(OdfNamespaces);
    // The map is made again when the module is loaded again.
    if (attributes.GetNamespacesMap() != OdfNamespaces)
        attributes = CXMLAttributes(OdfNamespaces);
    // The list still holds what the last element on this thread put there, so it is replaced or
    // emptied first. FillAttributes comes after the copy so that the model's values win over the
    // kept ones.
    if (elementData)
        attributes.CopyFrom(elementData->Attributes);
    else
        attributes.RemoveAll();
    FillAttributes(attributes);
    const CUnicodeString& name = GetQualifiedName();
    writer.StartElement(name, attributes);
    if (elementData)
        for (const CUnicodeString& xml : elementData->PreludeChildrenXml)
            WriteKeptXml(writer, xml);
    OnStartElement(writer);
    // A child container refills the same thread-local list, so from here on the list no longer
    // describes this element.
    for (IExportItem* child = GetFirstChild(); child; child = child->GetNext())
        child->Write(writer);
    if (elementData)
        for (const CUnicodeString& xml : elementData->EpilogueChildrenXml)
            WriteKeptXml(writer, xml);
    writer.EndElement(name);
}

namespace
{
// A counted attribute is set only when it differs from what is there (1 when absent).
void SetCount(CXMLAttributes& attributes, const CUnicodeString& name, int value)
{
    // With value 1, an absent attribute stays absent and a kept "3" becomes "1"; with value 3, a
    // kept "3" is left alone. Text that cannot be read as a number counts as 1.
    int kept = 1;
    const int index = attributes.FindIndex(name);
    if (index >= 0 && !attributes.ValueAt(index).Value(kept))
        kept = 1;
    if (kept != value)
        attributes.SetAttribute(name, Korv::UnicodeStr(value));
}
} // namespace

const CUnicodeString& CBodyExportItem::GetElementName() const
{
    static const CUnicodeString presentation(u"office:presentation"), spreadsheet(u"office:spreadsheet"),
        text(u"office:text");
    return m_kind == 1 ? presentation : m_kind == 2 ? spreadsheet : text;
}

void CNamedExportItem::FillAttributes(CXMLAttributes& attributes)
{
    for (const auto& [name, value] : m_attributes)
        attributes.SetAttribute(name, value);
}

// Asks for the qualified name and not m_kind, because a kept body is written under its kept name
// whatever the kind of the document.
void CBodyExportItem::FillAttributes(CXMLAttributes& attributes)
{
    if (GetQualifiedName() == u"office:text")
        attributes.SetAttribute(u"text:use-soft-page-breaks", u"false");
}

CTableExportItem::CTableExportItem(CContainerElementData* data, CTableExtraData* extra)
    : CContainerExportItem(data), m_extra(extra)
{
}

CTableExportItem::~CTableExportItem() = default;

// A negative count gives no columns. SetColumnStyle accepts only indexes below this count, so the
// count has to be set first.
void CTableExportItem::SetColumnCount(int count)
{
    m_columns.resize(static_cast<size_t>(std::max(0, count)));
}

void CTableExportItem::SetColumnStyle(int column, const CUnicodeString& style)
{
    if (column < 0 || column >= GetColumnCount())
        KORV_INTERNAL_ERROR();
    m_columns[static_cast<size_t>(column)] = style;
}

void CTableExportItem::FillAttributes(CXMLAttributes& attributes)
{
    if (!name.IsEmpty())
        attributes.SetAttribute(u"table:name", name);
}

void CTableExportItem::OnStartElement(CXMLWriter& writer)
{
    // A kept table brings its own column elements among its kept children.
    if (elementData)
        return;
    // Styles A, A, B give two elements: c = 0 finds run = 2 and writes A with a repeat of 2, then
    // c = 2 finds run = 3 and writes B without one, since a missing repeat means 1.
    for (size_t c = 0; c < m_columns.size();)
    {
        size_t run = c + 1;
        while (run < m_columns.size() && m_columns[run] == m_columns[c])
            ++run;
        CXMLAttributes column(OdfNamespaces);
        if (run - c != 1)
            column.SetAttribute(u"table:number-columns-repeated", Korv::UnicodeStr(static_cast<int>(run - c)));
        if (!m_columns[c].IsEmpty())
            column.SetAttribute(u"table:style-name", m_columns[c]);
        WriteEmpty(writer, u"table:table-column", &column);
        c = run;
    }
}

// The attribute names set on every row, cell and paragraph, made once.
void CTableRowExportItem::FillAttributes(CXMLAttributes& attributes)
{
    static const CUnicodeString rowsRepeatedName(u"table:number-rows-repeated");
    SetCount(attributes, rowsRepeatedName, rowsRepeated);
}

void CTableCellBaseExportItem::FillAttributes(CXMLAttributes& attributes)
{
    static const CUnicodeString columnsRepeatedName(u"table:number-columns-repeated");
    SetCount(attributes, columnsRepeatedName, columnsRepeated);
}

void CTableCellExportItem::FillAttributes(CXMLAttributes& attributes)
{
    static const CUnicodeString rowsSpannedName(u"table:number-rows-spanned"),
        columnsSpannedName(u"table:number-columns-spanned"), styleNameName(u"table:style-name");
    // A cell that spans others cannot also be repeated: a span of 2 by 1 with columnsRepeated 3 is
    // an internal error.
    if ((span.cx != 1 || span.cy != 1) && columnsRepeated != 1)
        KORV_INTERNAL_ERROR();
    // The height of the span counts rows and its width columns. A new 1 by 1 cell writes neither,
    // while a kept span that the model has reduced to 1 is overwritten.
    SetCount(attributes, rowsSpannedName, span.cy);
    SetCount(attributes, columnsSpannedName, span.cx);
    SetStyleNameAttribute(attributes, styleNameName, styleName);
    CTableCellBaseExportItem::FillAttributes(attributes);
}

void CStyledContainerExportItem::FillAttributes(CXMLAttributes& attributes)
{
    static const CUnicodeString styleNameName(u"text:style-name");
    SetStyleNameAttribute(attributes, styleNameName, styleName);
}

void CListExportItem::FillAttributes(CXMLAttributes& attributes)
{
    CStyledContainerExportItem::FillAttributes(attributes);
    if (!id.IsEmpty())
        attributes.SetAttribute(u"xml:id", id);
    if (!continuedId.IsEmpty())
        attributes.SetAttribute(u"text:continue-list", continuedId);
}

void CParagraphExportItem::FillAttributes(CXMLAttributes& attributes)
{
    CStyledContainerExportItem::FillAttributes(attributes);
    // A kept paragraph or heading keeps its own name and level. For a new one the test matches
    // GetElementName, so the level is written only on text:h.
    if (outlineLevel > 0 && !elementData)
        attributes.SetAttribute(u"text:outline-level", Korv::UnicodeStr(outlineLevel));
}

void CListItemExportItem::FillAttributes(CXMLAttributes& attributes)
{
    // A header has no label to give a value.
    if (startValue != 0 && !header)
        attributes.SetAttribute(u"text:start-value", Korv::UnicodeStr(startValue));
}

void CHyperlinkExportItem::FillAttributes(CXMLAttributes& attributes)
{
    attributes.SetAttribute(u"xlink:href", target);
    // Readers of ODF 1.2 require the link type; a kept one stays.
    if (CUnicodeString type; !attributes.FindAttribute(u"xlink:type", type))
        attributes.SetAttribute(u"xlink:type", u"simple");
}

void CBookmarkerExportItem::WriteNew(CXMLWriter& writer)
{
    CXMLAttributes attributes(OdfNamespaces);
    attributes.SetAttribute(u"text:name", name);
    WriteEmpty(writer,
               kind == bookmarkStart ? u"text:bookmark-start"
               : kind == bookmarkEnd ? u"text:bookmark-end"
                                     : u"text:bookmark",
               &attributes);
}

// The size belongs to the frame, and the image inside it names only the path. A length that
// FormatLength gives as an empty string leaves its attribute out.
void CPictureExportItem::WriteNew(CXMLWriter& writer)
{
    CXMLAttributes frame(OdfNamespaces);
    const CUnicodeString w = FormatLength(width);
    const CUnicodeString h = FormatLength(height);
    if (!w.IsEmpty())
        frame.SetAttribute(u"svg:width", w);
    if (!h.IsEmpty())
        frame.SetAttribute(u"svg:height", h);
    writer.StartElement(u"draw:frame", frame);
    CXMLAttributes image(OdfNamespaces);
    image.SetAttribute(u"xlink:href", path);
    image.SetAttribute(u"xlink:type", u"simple");
    WriteEmpty(writer, u"draw:image", &image);
    writer.EndElement(u"draw:frame");
}

// A count of 0 would still write one space, because text:s without text:c stands for one;
// WriteWhitespacedText passes at least 1.
void WriteSpacesElement(CXMLWriter& writer, int count)
{
    CXMLAttributes attributes(OdfNamespaces);
    if (count > 1)
        attributes.SetAttribute(u"text:c", Korv::UnicodeStr(count));
    WriteEmpty(writer, u"text:s", &attributes);
}

void WriteWhitespacedText(CXMLWriter& writer, const CUnicodeString& raw)
{
    // Most text (a number, a word) has nothing to leave out or to write as an element.
    const auto special = [](char16_t c)
    {
        return c == u' ' || c == u'\t' || c == Text::lineSeparator || c == Text::paragraphMark ||
               c == Text::objectReplacementChar;
    };
    if (std::none_of(raw.Std().begin(), raw.Std().end(), special))
    {
        if (!raw.IsEmpty())
            writer.Characters(raw);
        return;
    }
    // Marks and placeholders are dropped before spaces are counted, so a space on each side of a
    // placeholder makes one run of two, written as a literal space and one text:s.
    std::u16string text;
    for (char16_t c : raw.Std())
        if (c != Text::paragraphMark && c != Text::objectReplacementChar)
            text += c;
    // Spaces at the start are all written as elements, because a reader drops literal ones at the
    // start of a paragraph. Two spaces, a, two spaces, b and one space become text:s with text:c
    // 2, a, a literal space, text:s, b, text:s. Text of spaces alone is finished here, as the loop
    // below finds nothing left.
    size_t at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    if (at > 0)
        WriteSpacesElement(writer, static_cast<int>(at));
    while (at < text.size())
    {
        const char16_t c = text[at];
        if (c == u'\t' || c == Text::lineSeparator)
        {
            WriteEmpty(writer, c == u'\t' ? u"text:tab" : u"text:line-break");
            ++at;
            continue;
        }
        size_t end = at;
        if (c == u' ')
        {
            while (end < text.size() && text[end] == u' ')
                ++end;
            const int n = static_cast<int>(end - at);
            // A run inside the text keeps one literal space; one at the end is all elements.
            if (end < text.size())
            {
                writer.Characters(u" ");
                if (n >= 2)
                    WriteSpacesElement(writer, n - 1);
            }
            else
                WriteSpacesElement(writer, n);
        }
        else
        {
            while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != Text::lineSeparator)
                ++end;
            writer.Characters(CUnicodeString(text.substr(at, end - at)));
        }
        at = end;
    }
}

CWhitespacedTextExportItem::CWhitespacedTextExportItem(Text::IParagraph* paragraph, int start, int end)
    : m_paragraph(paragraph), m_start(start), m_end(end)
{
}

void CWhitespacedTextExportItem::Write(CXMLWriter& writer)
{
    Text::ITextDocument* document = m_paragraph ? m_paragraph->GetDocument() : nullptr;
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(m_paragraph.Get(), m_start);
    WriteWhitespacedText(writer, document->GetTextByLength(start.Get(), m_end - m_start, 0));
}

// The text goes out as it stands: spaces, tabs and line separators get no elements here, unlike in
// WriteWhitespacedText.
void CRawTextExportItem::Write(CXMLWriter& writer)
{
    writer.Characters(m_text);
}
} // namespace Odf
