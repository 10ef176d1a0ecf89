#include "odf/odfbodywriter.h"

#include "general/imagetools.h"
#include "general/storage.h"
#include "general/texttoolsiterator.h"
#include "odf/elementdata.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "oxml/packagefiles.h"
#include "odf/odfstylesexporter.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <text/textattribute.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlwriter.h>

#include <imageplatform/pngencoder.h>
#include <korv/exception.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace Odf
{
namespace
{
using Korv::CUnicodeString;

// Builder flags by kind: tables only when kept (1), lists only when kept (2), no paragraph style
// names (4).
constexpr int keptTablesOnly = 1;
constexpr int keptListsOnly = 2;
constexpr int noParagraphStyles = 4;

int FlagsOfKind(int kind)
{
    return kind == 1 ? 1 : kind == 2 ? 15 : 0;
}

CContainerElementData* ContainerData(Korv::IObject* object)
{
    auto* attributed = dynamic_cast<Text::IAttributedObject*>(object);
    return attributed ? dynamic_cast<CContainerElementData*>(attributed->GetAttribute(elementDataAttributeName))
                      : nullptr;
}

CAtomElementData* AtomData(Text::IAttributedObject* object)
{
    return dynamic_cast<CAtomElementData*>(object->GetAttribute(elementDataAttributeName));
}

CXMLAttributes KeptAttributes(CContainerElementData* data)
{
    CXMLAttributes attributes(OdfNamespaces);
    if (data)
        attributes.CopyFrom(data->Attributes);
    return attributes;
}

void SetStyleName(CXMLAttributes& attributes, const char16_t* name, const CUnicodeString& style)
{
    if (!style.IsEmpty() && style != defaultStyleName)
        attributes.SetAttribute(name, style);
}

// A counted attribute is set only when it differs from what is there (1 when absent).
void SetCount(CXMLAttributes& attributes, const char16_t* name, int value)
{
    CUnicodeString text;
    int kept = 1;
    if (attributes.FindAttribute(name, text) && !text.Value(kept))
        kept = 1;
    if (kept != value)
        attributes.SetAttribute(name, Korv::UnicodeStr(value));
}

void WriteKeptXml(CXMLWriter& writer, const CUnicodeString& xml)
{
    writer.WriteElement(writer.GetDocument().LoadXml(xml));
}

// Without paragraph marks and object characters, and for raw text without line separators.
CUnicodeString CleanText(const CUnicodeString& text, bool raw)
{
    std::u16string out;
    for (char16_t c : text.Std())
        if (c != u'\u2029' && c != u'\uFFFC' && (!raw || c != u'\u2028'))
            out += c;
    return CUnicodeString(std::move(out));
}
} // namespace

void StartKeptElement(CXMLWriter& writer, const CUnicodeString& name, CContainerElementData* data,
                      const CXMLAttributesBase& attributes)
{
    writer.StartElement(name, attributes);
    if (data)
        for (const CUnicodeString& xml : data->PreludeChildrenXml)
            WriteKeptXml(writer, xml);
}

void EndKeptElement(CXMLWriter& writer, const CUnicodeString& name, CContainerElementData* data)
{
    if (data)
        for (const CUnicodeString& xml : data->EpilogueChildrenXml)
            WriteKeptXml(writer, xml);
    writer.EndElement(name);
}

COdfExportContext::COdfExportContext(int exportKind, Text::ITextDocument* doc, COdfPackage* odfPackage)
    : kind(exportKind), document(doc), package(odfPackage)
{
    if (!doc || !doc->GetBody())
        KORV_INTERNAL_ERROR();
    Text::IBody* body = doc->GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        if (!aux)
            KORV_INTERNAL_ERROR();
        Korv::IObject* id = aux->GetAttribute(auxIdAttributeName);
        if (!id)
            continue;
        auto* storage = dynamic_cast<Quillex::CIntStorage*>(id);
        if (!storage)
            KORV_INTERNAL_ERROR();
        auxBodies[storage->value] = Korv::CPtr<Text::IBlock>(aux);
    }
}

Text::IBlock* COdfExportContext::GetAuxBody(int id) const
{
    const auto it = auxBodies.find(id);
    if (it == auxBodies.end())
        KORV_INTERNAL_ERROR();
    return it->second.Get();
}

bool COdfExportContext::TryMarkWritten(Korv::IObject* object)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    auto* attribute = dynamic_cast<Text::ITextAttribute*>(object);
    if (!attribute || !attribute->IsNamed())
        return true;
    return written.insert(object).second;
}

COdfBodyWriter::COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles, CXMLWriter& writer)
    : m_context(context), m_styles(styles), m_writer(writer), m_flags(FlagsOfKind(context.kind))
{
}

void COdfBodyWriter::WriteMainBody()
{
    Text::IBody* body = m_context.document->GetBody();
    CContainerElementData* data = ContainerData(body);
    const char16_t* const bodyNames[] = {u"office:text", u"office:presentation", u"office:spreadsheet"};
    const CUnicodeString name = data ? data->ElementName : CUnicodeString(bodyNames[std::clamp(m_context.kind, 0, 2)]);
    CXMLAttributes attributes = KeptAttributes(data);
    if (name == u"office:text")
        attributes.SetAttribute(u"text:use-soft-page-breaks", u"false");
    StartKeptElement(m_writer, name, data, attributes);
    WriteChildren(body);
    EndKeptElement(m_writer, name, data);
}

void COdfBodyWriter::WriteKeptBody(Text::IBlock* body)
{
    // Content reached from a paragraph or a master page: tables and lists only where kept.
    const int saved = m_flags;
    m_flags |= keptTablesOnly | keptListsOnly;
    Text::IBlock* block = body;
    while (!block->GetAttribute(elementDataAttributeName))
    {
        block = block->GetFirstChild();
        if (!block || block->GetNext())
            KORV_INTERNAL_ERROR();
    }
    WriteBlock(block);
    m_flags = saved;
}

void COdfBodyWriter::WriteChildren(Text::IBlock* block)
{
    if (auto* extra = dynamic_cast<CAuxData*>(block->GetAttribute(extraChildrenAttributeName)))
        for (int id : extra->AuxIds)
            WriteKeptBody(m_context.GetAuxBody(id));
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        WriteBlock(child);
}

bool COdfBodyWriter::HoldsOnlyAnEmptyParagraph(Text::IBlock* block)
{
    Text::IBlock* child = block->GetFirstChild();
    if (!child || child->GetNext() || block->GetAttribute(extraChildrenAttributeName))
        return false;
    auto* paragraph = dynamic_cast<Text::IParagraph*>(child);
    return paragraph && paragraph->GetLength() <= 1 && !AtomData(paragraph) &&
           !child->GetAttribute(extraChildrenAttributeName);
}

// In a sheet an empty paragraph is a text of no characters, which makes the cell part of the
// sheet's used area: a cell whose content block (the import's, or none) holds only an empty
// paragraph is written without it.
bool COdfBodyWriter::IsEmptySheetCell(Text::IBlock* cell)
{
    if (m_context.kind != 2)
        return false;
    Text::IBlock* content = cell->GetFirstChild();
    return content && !content->GetNext() && !dynamic_cast<Text::IParagraph*>(content) && !ContainerData(content) &&
           !cell->GetAttribute(extraChildrenAttributeName) && HoldsOnlyAnEmptyParagraph(content);
}

void COdfBodyWriter::WriteBlock(Text::IBlock* block)
{
    CContainerElementData* data = ContainerData(block);
    if (auto* table = dynamic_cast<Text::ITable*>(block))
    {
        if ((m_flags & keptTablesOnly) && !data)
            WriteChildren(block);
        else
            WriteTable(table, data);
        return;
    }
    if (dynamic_cast<Text::IList*>(block) || dynamic_cast<Text::IListItem*>(block))
    {
        const bool isList = dynamic_cast<Text::IList*>(block) != nullptr;
        if ((m_flags & keptListsOnly) && !data)
        {
            WriteChildren(block);
            return;
        }
        const CUnicodeString name = data ? data->ElementName : CUnicodeString(isList ? u"text:list" : u"text:list-item");
        CXMLAttributes attributes = KeptAttributes(data);
        if (isList)
        {
            int level = 1;
            for (Text::IBlock* parent = block->GetParent(); parent; parent = parent->GetParent())
                if (dynamic_cast<Text::IList*>(parent))
                    ++level;
            SetStyleName(attributes, u"text:style-name", m_styles.GetListStyleName(block, level));
        }
        StartKeptElement(m_writer, name, data, attributes);
        if (!HoldsOnlyAnEmptyParagraph(block))
            WriteChildren(block);
        EndKeptElement(m_writer, name, data);
        return;
    }
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        if (CAtomElementData* atom = AtomData(paragraph))
        {
            if (paragraph->GetLength() != 2)
                KORV_INTERNAL_ERROR();
            WriteKeptXml(m_writer, atom->Xml);
            return;
        }
        WriteParagraph(paragraph, data);
        return;
    }
    if (!data)
    {
        // A block of the model without an element of its own: its content goes into the parent's.
        WriteChildren(block);
        return;
    }
    StartKeptElement(m_writer, data->ElementName, data, KeptAttributes(data));
    // A master page's headers and footers come first, in the order they are listed (header before
    // footer, as readers expect).
    if (auto* master = dynamic_cast<CMasterPageExtraData*>(block->GetAttribute(masterPageExtraDataAttributeName)))
    {
        Korv::CArray<int> ids;
        master->CollectAuxIds(ids);
        for (int id : ids)
            WriteKeptBody(m_context.GetAuxBody(id));
    }
    if (!HoldsOnlyAnEmptyParagraph(block))
        WriteChildren(block);
    EndKeptElement(m_writer, data->ElementName, data);
}

void COdfBodyWriter::WriteParagraph(Text::IParagraph* paragraph, CContainerElementData* data)
{
    const CUnicodeString name = data ? data->ElementName : CUnicodeString(u"text:p");
    CXMLAttributes attributes = KeptAttributes(data);
    if (!(m_flags & noParagraphStyles))
        SetStyleName(attributes, u"text:style-name", m_styles.GetParagraphStyleName(paragraph));
    StartKeptElement(m_writer, name, data, attributes);
    WriteChildren(paragraph);
    WriteParagraphContent(paragraph);
    EndKeptElement(m_writer, name, data);
}

void COdfBodyWriter::WriteText(const CUnicodeString& raw)
{
    const std::u16string text = CleanText(raw, false).Std();
    const auto spaces = [&](size_t count) {
        CXMLAttributes attributes(OdfNamespaces);
        if (count > 1)
            attributes.SetAttribute(u"text:c", Korv::UnicodeStr(static_cast<int>(count)));
        m_writer.StartElement(u"text:s", attributes);
        m_writer.EndElement(u"text:s");
    };
    const auto empty = [&](const char16_t* name) {
        m_writer.StartElement(name);
        m_writer.EndElement(name);
    };
    size_t at = 0;
    while (at < text.size() && text[at] == u' ')
        ++at;
    if (at > 0)
        spaces(at);
    while (at < text.size())
    {
        const char16_t c = text[at];
        if (c == u'\t')
        {
            empty(u"text:tab");
            ++at;
        }
        else if (c == u'\u2028')
        {
            empty(u"text:line-break");
            ++at;
        }
        else if (c == u' ')
        {
            size_t end = at;
            while (end < text.size() && text[end] == u' ')
                ++end;
            const size_t n = end - at;
            if (end < text.size())
            {
                m_writer.Characters(u" ");
                if (n >= 2)
                    spaces(n - 1);
            }
            else
                spaces(n);
            at = end;
        }
        else
        {
            size_t end = at;
            while (end < text.size() && text[end] != u' ' && text[end] != u'\t' && text[end] != u'\u2028')
                ++end;
            m_writer.Characters(CUnicodeString(text.substr(at, end - at)));
            at = end;
        }
    }
}
void COdfBodyWriter::CloseMark(Korv::IObject* mark)
{
    const auto it = m_openMarks.find(mark);
    if (it == m_openMarks.end())
        return;
    if (m_openBookmarks.erase(mark))
    {
        CXMLAttributes attributes(OdfNamespaces);
        attributes.SetAttribute(u"text:name", dynamic_cast<Text::IBookmark*>(mark)->GetName());
        m_writer.StartElement(u"text:bookmark-end", attributes);
        m_writer.EndElement(u"text:bookmark-end");
    }
    else if (!it->second.IsEmpty())
        WriteKeptXml(m_writer, it->second);
    m_openMarks.erase(it);
}

void COdfBodyWriter::CloseAllMarks()
{
    while (!m_openMarks.empty())
        CloseMark(m_openMarks.begin()->first);
}

void COdfBodyWriter::WriteParagraphContent(Text::IParagraph* paragraph)
{
    Text::ITextDocument* document = m_context.document.Get();
    const int last = paragraph->GetLength() - 1; // the paragraph mark is never written
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!range || last <= 0)
        return;
    Quillex::CTextIterator pieces(range.Get(), Quillex::CTextIterator::breakCharFormat |
                                                   Quillex::CTextIterator::breakCharStyle |
                                                   Quillex::CTextIterator::breakHyperLink |
                                                   Quillex::CTextIterator::breakBookmark |
                                                   Quillex::CTextIterator::breakPicture);
    for (const char16_t* name : {elementDataAttributeName, markDataAttributeName, auxIdAttributeName})
        pieces.names.Add(name);
    const auto offsetOf = [&](Text::ITextPosition* p, int otherwise) {
        return p && p->GetParagraph() == paragraph ? std::min(p->GetOffset(), last) : otherwise;
    };
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        const int start = offsetOf(piece->GetStart(), 0);
        const int end = offsetOf(piece->GetEnd(), last);
        if (end <= start)
            continue;
        Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(paragraph, start);
        Korv::IObject* mark = document->GetObjectAttribute(markDataAttributeName, at.Get());
        Text::IBookmark* bookmark = document->GetBookmark(at.Get());
        // Marks that this piece no longer carries end before it.
        std::vector<Korv::IObject*> ended;
        for (const auto& [open, endXml] : m_openMarks)
            if (open != mark && open != bookmark)
                ended.push_back(open);
        for (Korv::IObject* open : ended)
            CloseMark(open);
        if (auto* markData = dynamic_cast<CMarkData*>(mark);
            markData && !m_openMarks.count(mark) && m_context.TryMarkWritten(mark))
        {
            if (markData->StartData)
                WriteKeptXml(m_writer, markData->StartData->Xml);
            if (markData->EndData)
                m_openMarks[mark] = markData->EndData->Xml;
        }
        if (bookmark && !m_openMarks.count(bookmark) && m_context.TryMarkWritten(bookmark))
        {
            CXMLAttributes attributes(OdfNamespaces);
            attributes.SetAttribute(u"text:name", bookmark->GetName());
            m_writer.StartElement(u"text:bookmark-start", attributes);
            m_writer.EndElement(u"text:bookmark-start");
            m_openMarks[bookmark] = {};
            m_openBookmarks.insert(bookmark);
        }
        if (auto* aux = dynamic_cast<Quillex::CIntStorage*>(document->GetObjectAttribute(auxIdAttributeName, at.Get())))
        {
            WriteKeptBody(m_context.GetAuxBody(aux->value));
            continue;
        }
        Korv::IObject* element = document->GetObjectAttribute(elementDataAttributeName, at.Get());
        if (auto* atom = dynamic_cast<CAtomElementData*>(element))
        {
            if (m_context.TryMarkWritten(atom))
                WriteKeptXml(m_writer, atom->Xml);
            continue;
        }
        if (Text::IPicture* picture = document->GetPicture(at.Get()); picture && !element)
        {
            WritePicture(picture->GetImage());
            continue;
        }
        const CUnicodeString text = document->GetTextByLength(at.Get(), end - start, 0);
        if (auto* container = dynamic_cast<CContainerElementData*>(element);
            container && m_context.TryMarkWritten(container))
        {
            StartKeptElement(m_writer, container->ElementName, container, KeptAttributes(container));
            m_writer.Characters(CleanText(text, true));
            EndKeptElement(m_writer, container->ElementName, container);
            continue;
        }
        const CUnicodeString style = m_styles.GetTextStyleName(at.Get());
        const bool span = !style.IsEmpty() && style != defaultStyleName;
        if (span)
        {
            CXMLAttributes attributes(OdfNamespaces);
            attributes.SetAttribute(u"text:style-name", style);
            m_writer.StartElement(u"text:span", attributes);
        }
        Text::IHyperLink* link = document->GetHyperLink(at.Get());
        if (link)
        {
            CXMLAttributes attributes = KeptAttributes(ContainerData(link));
            attributes.SetAttribute(u"xlink:href", link->GetTarget());
            if (CUnicodeString type; !attributes.FindAttribute(u"xlink:type", type))
                attributes.SetAttribute(u"xlink:type", u"simple");
            m_writer.StartElement(u"text:a", attributes);
        }
        WriteText(text);
        if (link)
            m_writer.EndElement(u"text:a");
        if (span)
            m_writer.EndElement(u"text:span");
    }
    // A mark whose characters stop before the paragraph mark ends in this paragraph.
    Korv::CPtr<Text::ITextPosition> markPosition = document->CreatePosition(paragraph, last);
    std::vector<Korv::IObject*> ended;
    for (const auto& [open, endXml] : m_openMarks)
        if (document->GetObjectAttribute(markDataAttributeName, markPosition.Get()) != open &&
            document->GetBookmark(markPosition.Get()) != open)
            ended.push_back(open);
    for (Korv::IObject* open : ended)
        CloseMark(open);
}

namespace
{
// The metafile drawn into a bitmap and that written as PNG; false when either step fails, so that
// the picture can still be written as the metafile it is.
bool RenderAsPng(Quillex::IImageFetcher* fetcher, Korv::CString& png)
{
    std::string encoded;
    try
    {
        Korv::CMemoryFile dib(1 << 16);
        Quillex::ConvertImage(fetcher, Quillex::imageDib, &dib);
        if (!ImagePlatform::ConvertDibToPng(dib.Data(), static_cast<std::size_t>(dib.Size()), encoded))
            return false;
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
    png = Korv::CString(std::move(encoded));
    return true;
}
} // namespace

CUnicodeString COdfBodyWriter::StorePicture(Korv::IObject* image, int& type)
{
    auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(image);
    type = fetcher ? fetcher->GetImageType() : Quillex::imageNone;
    if (type == Quillex::imageNone)
        return {};
    // A bitmap without its file header is written as a BMP file, a metafile as PNG where it
    // renders; every other type as itself.
    int written = type == Quillex::imageDib ? Quillex::imageBmp : type;
    CUnicodeString name;
    Korv::CallWarningOnException([&] {
        Korv::CString bytes;
        if ((type == Quillex::imageWmf || type == Quillex::imageEmf) && RenderAsPng(fetcher, bytes))
            written = Quillex::imagePng;
        else
        {
            Korv::CMemoryFile picture(1 << 16);
            fetcher->WriteImage(type, &picture);
            bytes = picture.ToString();
        }
        if (type == Quillex::imageDib)
            bytes = Korv::CString(Quillex::DibToBmp(bytes.Std()));
        const CUnicodeString extension = Quillex::ImageTypeToExtension(written);
        CUnicodeString candidate;
        do
        {
            if (m_context.pictureCounter == UINT_MAX)
                KORV_INTERNAL_ERROR();
            candidate = u"Pictures/" + Korv::UnicodeStr(m_context.pictureCounter++, 16) + extension;
        } while (m_context.package->HasFile(candidate));
        OXml::WritePartFile(m_context.package->GetFilePath(candidate), std::move(bytes));
        name = candidate;
    });
    type = written;
    return name;
}

void COdfBodyWriter::WritePicture(Korv::IObject* image)
{
    if (m_context.dryRun)
        return;
    int type = Quillex::imageNone;
    const CUnicodeString name = StorePicture(image, type);
    if (name.IsEmpty())
        return;
    m_context.package->Manifest->SetMediaType(name, Quillex::ImageTypeToMimeType(type));
    auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(image);
    CXMLAttributes frame(OdfNamespaces);
    const CUnicodeString width = FormatOdfLength(fetcher->GetWidth());
    const CUnicodeString height = FormatOdfLength(fetcher->GetHeight());
    if (!width.IsEmpty())
        frame.SetAttribute(u"svg:width", width);
    if (!height.IsEmpty())
        frame.SetAttribute(u"svg:height", height);
    m_writer.StartElement(u"draw:frame", frame);
    CXMLAttributes picture(OdfNamespaces);
    picture.SetAttribute(u"xlink:href", name);
    picture.SetAttribute(u"xlink:type", u"simple");
    m_writer.StartElement(u"draw:image", picture);
    m_writer.EndElement(u"draw:image");
    m_writer.EndElement(u"draw:frame");
}

void COdfBodyWriter::WriteTable(Text::ITable* table, CContainerElementData* data)
{
    // The cells on their grid, whatever blocks (kept rows) stand between them and the table.
    std::vector<Text::ITableCell*> cells;
    std::vector<Text::IBlock*> foreign;
    std::vector<Text::IBlock*> stack;
    for (Text::IBlock* child = table->GetLastChild(); child; child = child->GetPrevious())
        stack.push_back(child);
    while (!stack.empty())
    {
        Text::IBlock* block = stack.back();
        stack.pop_back();
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
            cells.push_back(cell);
        else if (ContainerData(block) || (!dynamic_cast<Text::IParagraph*>(block) && !dynamic_cast<Text::ITable*>(block)))
            for (Text::IBlock* child = block->GetLastChild(); child; child = child->GetPrevious())
                stack.push_back(child);
        else
            foreign.push_back(block);
    }
    // Content that stands in the table outside any cell is written before it.
    for (Text::IBlock* block : foreign)
        WriteBlock(block);
    int columns = 0;
    int rows = 0;
    std::map<std::pair<int, int>, Text::ITableCell*> origins; // (row, column)
    for (Text::ITableCell* cell : cells)
    {
        const Korv::CPoint p = cell->GetPosition();
        const Korv::CSize span = cell->GetSpan();
        if (!origins.emplace(std::make_pair(p.y, p.x), cell).second)
            KORV_INTERNAL_ERROR();
        columns = std::max(columns, p.x + std::max(1, static_cast<int>(span.cx)));
        rows = std::max(rows, p.y + std::max(1, static_cast<int>(span.cy)));
    }
    // A kept row repeat and a kept cell repeat became spans at import: they are written as
    // repeats again, the places they stand for not written a second time.
    std::map<int, CContainerElementData*> rowData;
    std::map<int, int> rowRepeats;
    for (const auto& [place, cell] : origins)
        if (CContainerElementData* parent = ContainerData(cell->GetParent());
            parent && parent->ElementName == u"table:table-row" && !rowData.count(place.first))
        {
            rowData[place.first] = parent;
            CUnicodeString text;
            int repeat = 1;
            if (parent->Attributes.FindAttribute(u"table:number-rows-repeated", text) && text.Value(repeat))
                rowRepeats[place.first] = std::max(1, repeat);
        }
    const auto rowRepeat = [&](int r) {
        const auto it = rowRepeats.find(r);
        return it == rowRepeats.end() ? 1 : it->second;
    };
    const auto columnRepeat = [&](Text::ITableCell* cell) {
        CContainerElementData* kept = ContainerData(cell);
        CUnicodeString text;
        int repeat = 1;
        if (kept && kept->Attributes.FindAttribute(u"table:number-columns-repeated", text) && text.Value(repeat) &&
            repeat > 1)
            return std::max(1, static_cast<int>(cell->GetSpan().cx));
        return 1;
    };
    std::set<std::pair<int, int>> covered;
    for (const auto& [place, cell] : origins)
    {
        if (columnRepeat(cell) > 1)
            continue;
        const Korv::CSize span = cell->GetSpan();
        for (int r = place.first; r < place.first + std::max(1, static_cast<int>(span.cy)); ++r)
            for (int c = place.second; c < place.second + std::max(1, static_cast<int>(span.cx)); ++c)
                if (r != place.first || c != place.second)
                    covered.insert({r, c});
    }
    auto* extra = dynamic_cast<CTableExtraData*>(table->GetAttribute(tableExtraDataAttributeName));
    const int leadingColumns = extra ? std::max(0, extra->OriginColumn) : 0;
    const int leadingRows = extra ? std::max(0, extra->OriginRow) : 0;
    const auto repeatedCell = [&](int count) {
        CXMLAttributes attributes(OdfNamespaces);
        if (count != 1)
            attributes.SetAttribute(u"table:number-columns-repeated", Korv::UnicodeStr(count));
        m_writer.StartElement(u"table:table-cell", attributes);
        m_writer.EndElement(u"table:table-cell");
    };

    const CUnicodeString name = data ? data->ElementName : CUnicodeString(u"table:table");
    StartKeptElement(m_writer, name, data, KeptAttributes(data));
    if (!data)
    {
        // One column element for each run of equal column styles.
        std::vector<CUnicodeString> styles(static_cast<size_t>(columns));
        for (int c = 0; c < columns; ++c)
            for (int r = 0; r < rows; ++r)
                if (const auto it = origins.find({r, c}); it != origins.end() && it->second->GetSpan().cx <= 1)
                {
                    styles[static_cast<size_t>(c)] = m_styles.GetColumnStyleName(it->second->GetWidth());
                    break;
                }
        for (size_t c = 0; c < styles.size();)
        {
            size_t run = c + 1;
            while (run < styles.size() && styles[run] == styles[c])
                ++run;
            CXMLAttributes column(OdfNamespaces);
            if (run - c != 1)
                column.SetAttribute(u"table:number-columns-repeated", Korv::UnicodeStr(static_cast<int>(run - c)));
            if (!styles[c].IsEmpty())
                column.SetAttribute(u"table:style-name", styles[c]);
            m_writer.StartElement(u"table:table-column", column);
            m_writer.EndElement(u"table:table-column");
            c = run;
        }
    }
    // The empty rows and columns that the import cut off come back first.
    if (leadingRows > 0)
    {
        CXMLAttributes attributes(OdfNamespaces);
        if (leadingRows != 1)
            attributes.SetAttribute(u"table:number-rows-repeated", Korv::UnicodeStr(leadingRows));
        m_writer.StartElement(u"table:table-row", attributes);
        repeatedCell(columns + leadingColumns);
        m_writer.EndElement(u"table:table-row");
    }
    for (int r = 0; r < rows; r += rowRepeat(r))
    {
        CContainerElementData* kept = rowData.count(r) ? rowData[r] : nullptr;
        StartKeptElement(m_writer, u"table:table-row", kept, KeptAttributes(kept));
        if (leadingColumns > 0)
            repeatedCell(leadingColumns);
        for (int c = 0; c < columns;)
        {
            const auto it = origins.find({r, c});
            if (it == origins.end())
            {
                if (covered.count({r, c}))
                    WriteCoveredCell(extra, leadingColumns + c, leadingRows + r);
                else
                    repeatedCell(1);
                ++c;
                continue;
            }
            Text::ITableCell* cell = it->second;
            const int repeat = columnRepeat(cell);
            CContainerElementData* cellData = ContainerData(cell);
            CXMLAttributes cellAttributes = KeptAttributes(cellData);
            const Korv::CSize span = cell->GetSpan();
            const int rowSpan = std::max(1, static_cast<int>(span.cy) - rowRepeat(r) + 1);
            SetCount(cellAttributes, u"table:number-rows-spanned", repeat > 1 ? 1 : rowSpan);
            SetCount(cellAttributes, u"table:number-columns-spanned", repeat > 1 ? 1 : std::max(1, static_cast<int>(span.cx)));
            SetCount(cellAttributes, u"table:number-columns-repeated", repeat);
            SetStyleName(cellAttributes, u"table:style-name", m_styles.GetCellStyleName(cell));
            const CUnicodeString cellName = cellData ? cellData->ElementName : CUnicodeString(u"table:table-cell");
            StartKeptElement(m_writer, cellName, cellData, cellAttributes);
            if (!HoldsOnlyAnEmptyParagraph(cell) && !IsEmptySheetCell(cell))
                WriteChildren(cell);
            EndKeptElement(m_writer, cellName, cellData);
            c += repeat;
        }
        EndKeptElement(m_writer, u"table:table-row", kept);
    }
    EndKeptElement(m_writer, name, data);
}

void COdfBodyWriter::WriteCoveredCell(CTableExtraData* extra, int column, int row)
{
    int id = -1;
    if (extra)
        if (const auto it = extra->CoveredCells.find({column, row}); it != extra->CoveredCells.end())
            id = it->second;
    if (id == -1)
    {
        m_writer.StartElement(u"table:covered-table-cell");
        m_writer.EndElement(u"table:covered-table-cell");
        return;
    }
    // The content the source kept in this covered cell, in the cell's own element.
    Text::IBlock* block = m_context.GetAuxBody(id);
    while (!ContainerData(block))
    {
        block = block->GetFirstChild();
        if (!block || block->GetNext())
            KORV_INTERNAL_ERROR();
    }
    CContainerElementData* data = ContainerData(block);
    const int saved = m_flags;
    m_flags = keptTablesOnly | keptListsOnly | noParagraphStyles;
    StartKeptElement(m_writer, u"table:covered-table-cell", data, KeptAttributes(data));
    WriteChildren(block);
    EndKeptElement(m_writer, u"table:covered-table-cell", data);
    m_flags = saved;
}
} // namespace Odf
