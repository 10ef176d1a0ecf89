#include "odf/odfbodywriter.h"

#include "general/imagetools.h"
#include "general/storage.h"
#include "general/texttoolsiterator.h"
#include "odf/elementdata.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "oxml/packagefiles.h"
#include "odf/odfexporttree.h"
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

COdfBodyWriter::COdfBodyWriter(COdfExportContext& context, COdfStylesExporter& styles, CXMLWriter& writer)
    : m_context(context), m_styles(styles), m_writer(writer), m_flags(FlagsOfKind(context.kind)),
      m_paragraphs(
          context, styles, [this](CXMLWriter&, Text::IBlock* body) { WriteKeptBody(body); },
          [this](Korv::IObject* image, int& type) {
              // A pass that only names styles stores no picture.
              return m_context.dryRun ? CUnicodeString() : StorePicture(image, type);
          })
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
            SetStyleNameAttribute(attributes, u"text:style-name", m_styles.GetListStyleName(block, level));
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
    CParagraphExportItem item(data);
    if (!(m_flags & noParagraphStyles))
        item.styleName = m_styles.GetParagraphStyleName(paragraph);
    m_paragraphs.BuildParagraph(paragraph, &item);
    item.Write(m_writer);
}

CUnicodeString COdfBodyWriter::StorePicture(Korv::IObject* image, int& type)
{
    auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(image);
    type = fetcher ? fetcher->GetImageType() : Quillex::imageNone;
    if (type == Quillex::imageNone)
        return {};
    // A bitmap without its file header is written as a BMP file; every other type as itself.
    const int written = type == Quillex::imageDib ? Quillex::imageBmp : type;
    CUnicodeString name;
    Korv::CallWarningOnException([&] {
        Korv::CMemoryFile picture(1 << 16);
        fetcher->WriteImage(type, &picture);
        Korv::CString bytes = picture.ToString();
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
            SetStyleNameAttribute(cellAttributes, u"table:style-name", m_styles.GetCellStyleName(cell));
            const CUnicodeString cellName = cellData ? cellData->ElementName : CUnicodeString(u"table:table-cell");
            StartKeptElement(m_writer, cellName, cellData, cellAttributes);
            if (!HoldsOnlyAnEmptyParagraph(cell))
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
