#include "xls/xlsimporter.h"

#include "general/compoundfile.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "metadata/compoundmetadata.h"
#include "officeart/shapetext.h"
#include "xls/xlsattributes.h"

#include <quillex/errors.h>
#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace Xls
{
using Korv::CUnicodeString;

namespace
{
constexpr int maxColumns = 256;
constexpr int shapeContainerType = 0xF004;

void SetIntAttribute(Text::IAttributedObject* object, const CUnicodeString& name, std::int64_t value, bool copyable)
{
    Korv::CPtr<Quillex::CObjectStorage<int>> storage(new Quillex::CObjectStorage<int>(static_cast<int>(value), copyable));
    object->SetAttribute(name, storage.Get());
}

// Present and false: the block stays when deleting text empties it.
Text::CBlockFormat KeptWhenEmptied(Text::CBlockFormat format)
{
    format.Mask |= Text::bfFlag10;
    format.Flags &= ~Text::bfFlag10;
    return format;
}

void KeepWhenEmptied(Text::IBlock* block)
{
    block->SetBlockFormat(KeptWhenEmptied(block->GetBlockFormat(false)));
}

const CUnicodeString& CellFontName()
{
    static const CUnicodeString name(cellFontAttributeName);
    return name;
}

// A position at the place, made the first time and set anew after.
Text::ITextPosition* PlaceAt(Korv::CPtr<Text::ITextPosition>& position, Text::ITextDocument& document,
                             Text::IParagraph* paragraph, int offset)
{
    if (position)
        position->Set(paragraph, offset);
    else
        position = document.CreatePosition(paragraph, offset);
    if (!position)
        KORV_INTERNAL_ERROR();
    return position.Get();
}

CUnicodeString WithLineSeparators(const CUnicodeString& text)
{
    CUnicodeString result = text;
    for (char16_t& c : result.Std())
        if (c == u'\n')
            c = Text::lineSeparator;
    return result;
}

struct CCell
{
    int row = 0;
    int column = 0;
    int xf = 0;
};

CCell ReadCell(Korv::CArchive& ar, int& remaining)
{
    CCell cell;
    cell.row = ReadU16(ar, remaining);
    cell.column = ReadU16(ar, remaining);
    cell.xf = ReadU16(ar, remaining);
    return cell;
}
} // namespace

CImporter::CImporter(Text::ITextDocument* document) : m_document(document), m_formats(new CFormatStorage)
{
    if (!document)
        KORV_INTERNAL_ERROR();
}

CImporter::~CImporter() = default;

void CImporter::Import(const CUnicodeString& path, IProgressCallback* progress)
{
    QlxUtils::CCancelScope cancel(progress);
    m_progress = std::make_unique<QlxUtils::CProgressStage>(&cancel);
    try
    {
        m_make = Quillex::CGridCreators::Find();
        m_document->CreateBody();
        Text::IBody* body = m_document->GetBody();
        Text::CBlockFormat bodyFormat = body->GetBlockFormat(false);
        bodyFormat.Mask |= Text::bfFlag10;
        bodyFormat.Flags |= Text::bfFlag10;
        body->SetBlockFormat(bodyFormat);

        Korv::CString image;
        {
            Korv::CFile file(path, Korv::CFile::modeRead);
            image = file.ReadAll();
        }
        Korv::CPtr<Quillex::CCompoundFileStorage> kept(new Quillex::CCompoundFileStorage(image));
        m_document->SetAttribute(fileAttributeName, kept.Get());
        Quillex::CCompoundFile compound(kept->Open());
        {
            std::unique_ptr<Quillex::CCompoundStreamFile> stream = compound.OpenStream(workbookStreamName, Quillex::CCompoundFile::accessRead);
            m_streamLength = stream->GetLength();
            Korv::CArchive ar(stream.get(), Korv::CArchive::load, 4096);
            ReadWorkbook(ar);
        }
        m_document->SetAttribute(formatAttributeName, m_formats.Get());
        Korv::CPtr<Quillex::CMetadataInfo> metadata(new Quillex::CMetadataInfo);
        MetadataFormats::ReadSummaryPropertySets(*compound.GetRootStorage(), metadata.Get());
        m_document->SetAttribute(Quillex::metadataInfoClassName, metadata.Get());
        m_document->Normalize();
        m_progress->Done();
    }
    catch (const Korv::CUserException&)
    {
        m_document->CreateBody();
        m_document->DeleteAllAuxBodies();
        throw;
    }
}

void CImporter::ReportPosition(const Korv::CArchive& ar)
{
    ReportPosition(ar.GetPosition());
}

void CImporter::ReportPosition(std::int64_t position)
{
    m_progress->Report(position, m_streamLength > 0 ? m_streamLength : 1);
}

void CImporter::ReadWorkbook(Korv::CArchive& ar)
{
    while (!ar.IsEndOfFile())
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        if (header.type != RecordType::BOF)
            break;
        CheckData(header.size >= bofBodySize);
        ReadSubstream(ar, 1);
    }
}

// The archive just behind a BOF header.
void CImporter::ReadSubstream(Korv::CArchive& ar, int depth)
{
    CheckData(depth <= maxSubstreamDepth);
    const std::int64_t bodyStart = ar.GetPosition();
    std::uint8_t bof[bofBodySize];
    ar.Read(bof, bofBodySize);
    const int kind = bof[2] | bof[3] << 8;
    // Some writers make the body longer than 16 bytes: the records start where its header says,
    // and the sheet is named by where the header starts.
    ar.Seek(bodyStart - 2);
    std::uint16_t size = 0;
    ar >> size;
    const std::int64_t bofOffset = bodyStart - recordHeaderSize;
    ar.Seek(bodyStart + size);
    switch (kind)
    {
    case substreamGlobals:
        ReadGlobals(ar);
        break;
    case substreamWorksheet:
        ReadWorksheet(ar, depth, bofOffset);
        break;
    case substreamChart:
        ReadChart(ar, depth, bofOffset);
        break;
    default:
        SkipSubstream(ar, depth);
        break;
    }
}

void CImporter::ReadGlobals(Korv::CArchive& ar)
{
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        const std::int64_t end = ar.GetPosition() + header.size;
        if (!m_globals.ReadRecord(header, ar))
        {
            int remaining = header.size;
            if (header.type == RecordType::FONT)
            {
                CFontRecord font;
                CheckData(remaining >= CFontRecord::fixedSize);
                ar.Read(font.fixed.data(), CFontRecord::fixedSize);
                remaining -= CFontRecord::fixedSize;
                font.name = ReadShortString(ar, remaining);
                m_formats->fonts.push_back(font);
                if (m_formats->fonts.size() == unusedFontIndex)
                    m_formats->fonts.emplace_back();
            }
            else if (header.type == RecordType::PALETTE)
            {
                const int count = ReadU16(ar, remaining);
                CheckData(count * 4 <= remaining);
                m_formats->palette.clear();
                for (int i = 0; i < count; ++i)
                {
                    std::uint8_t rgba[4];
                    ar.Read(rgba, 4);
                    m_formats->palette.push_back(rgba[0] | rgba[1] << 8 | static_cast<std::uint32_t>(rgba[2]) << 16);
                }
            }
            ar.Seek(end);
        }
        ReportPosition(ar);
        if (header.type == RecordType::EOF_)
            break;
    }
    m_formats->xfs = m_globals.xfs;
    m_stringLineFeeds.clear(); // the shared strings may have been read anew
}

void CImporter::AttachSheetAttributes(Text::IBlock* block, std::int64_t bofOffset)
{
    const CUnicodeString& name = m_globals.GetSheetName(bofOffset);
    SetIntAttribute(block, sheetOffsetAttributeName, bofOffset, true);
    Korv::CPtr<Quillex::CObjectStorage<CUnicodeString>> storage(new Quillex::CObjectStorage<CUnicodeString>(name, true));
    block->SetAttribute(sheetNameAttributeName, storage.Get());
}

void CImporter::ReadWorksheet(Korv::CArchive& ar, int depth, std::int64_t bofOffset)
{
    m_table = Quillex::CreateChildTable(u"ZVK.Text.Table", m_document->GetBody());
    m_container = m_table.Get();
    AttachSheetAttributes(m_table.Get(), bofOffset);
    m_cells.clear();
    const std::int64_t start = ar.GetPosition();
    GetUsedRange(ar, depth);
    if (!m_positions.empty())
        BuildGrid(start);
    ar.Seek(start);
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        const std::int64_t end = ar.GetPosition() + header.size;
        switch (header.type)
        {
        case RecordType::FORMULA:
        case RecordType::NUMBER:
        case RecordType::RK:
        case RecordType::BOOLERR:
        case RecordType::BLANK:
            ReadCellValue(ar, header);
            break;
        case RecordType::MULRK:
            ReadMulRk(ar, header.size);
            break;
        case RecordType::MULBLANK:
            ReadMulBlank(ar, header.size);
            break;
        case RecordType::LABELSST:
            ReadLabelSst(ar, header.size);
            break;
        case RecordType::TXO:
            ReadTxo(ar, header.size);
            ReportPosition(ar);
            continue; // its CONTINUE records were read with it
        case RecordType::MSODRAWING:
            ReadDrawingRecord(ar);
            break;
        case RecordType::CONTINUE:
            if (m_drawingRecords > 0)
                --m_drawingRecords;
            break;
        case RecordType::BOF:
            CheckData(header.size >= bofBodySize);
            ReadSubstream(ar, depth + 1);
            ReportPosition(ar);
            continue;
        default:
            break;
        }
        // A formula's STRING record is read with it: the archive may stand past the FORMULA's end.
        if (ar.GetPosition() < end || header.type != RecordType::FORMULA)
            ar.Seek(end);
        ReportPosition(ar);
        if (header.type == RecordType::EOF_)
        {
            // The sheet's places are not needed any more: they go before the next sheet grows.
            m_positions = {};
            m_cells = {};
            return;
        }
    }
}

void CImporter::GetUsedRange(Korv::CArchive& ar, int depth)
{
    m_left = m_top = m_right = m_bottom = 0;
    m_positions.clear();
    // The values span the used range; the blanks among them keep their formats, those outside go.
    std::vector<CPosition> blanks;
    auto add = [&](std::vector<CPosition>& places, int row, int first, int last)
    {
        CheckData(last < maxColumns && first <= last);
        for (int column = first; column <= last; ++column)
            places.push_back({row, column});
    };
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        const std::int64_t end = ar.GetPosition() + header.size;
        int remaining = header.size;
        switch (header.type)
        {
        case RecordType::FORMULA:
        case RecordType::LABELSST:
        case RecordType::NUMBER:
        case RecordType::BOOLERR:
        case RecordType::RK:
        case RecordType::BLANK:
        {
            const int row = ReadU16(ar, remaining);
            const int column = ReadU16(ar, remaining);
            add(header.type == RecordType::BLANK ? blanks : m_positions, row, column, column);
            break;
        }
        case RecordType::MULRK:
        case RecordType::MULBLANK:
        {
            const int row = ReadU16(ar, remaining);
            const int first = ReadU16(ar, remaining);
            const bool blank = header.type == RecordType::MULBLANK;
            const int count = (header.size - 6) / (blank ? 2 : 6);
            if (count > 0)
                add(blank ? blanks : m_positions, row, first, first + count - 1);
            break;
        }
        case RecordType::BOF:
            ar.Skip(header.size);
            SkipSubstream(ar, depth + 1);
            continue;
        default:
            break;
        }
        ar.Seek(end);
        if (header.type == RecordType::EOF_)
            break;
    }
    if (m_positions.empty())
        return;
    std::sort(m_positions.begin(), m_positions.end());
    m_positions.erase(std::unique(m_positions.begin(), m_positions.end()), m_positions.end());
    m_top = m_positions.front().row;
    m_bottom = m_positions.back().row + 1;
    m_left = maxColumns;
    for (const CPosition& p : m_positions)
    {
        m_left = std::min(m_left, p.column);
        m_right = std::max(m_right, p.column + 1);
    }
    const size_t values = m_positions.size();
    for (const CPosition& p : blanks)
        if (p.row >= m_top && p.row < m_bottom && p.column >= m_left && p.column < m_right)
            m_positions.push_back(p);
    if (m_positions.size() == values)
        return;
    std::sort(m_positions.begin(), m_positions.end());
    m_positions.erase(std::unique(m_positions.begin(), m_positions.end()), m_positions.end());
}

// A cell for each place that holds a value or a blank's format. The places between them hold
// nothing: each is an empty cell of its own while their run is short, and a long run (a run of a
// row, or of rows without values) is one cell over it, so that far-apart values cost no cell a place.
void CImporter::BuildGrid(std::int64_t position)
{
    const int width = m_right - m_left;
    const int height = m_bottom - m_top;
    m_table->SetSize(width, height);
    m_defaultCellFormat = GetXfBlockFormat(defaultCellXf, *m_formats);
    m_cells.assign(m_positions.size(), CGridCell{});
    m_lastCell = static_cast<size_t>(-1);
    m_blankRuns = Quillex::CBlankRunBudget(static_cast<long long>(m_positions.size()));
    size_t next = 0;
    for (int y = m_top; y < m_bottom;)
    {
        Korv::CPtr<Text::IBlock> row = Quillex::CreateChildBlock(m_make.block, m_table.Get());
        if (m_positions[next].row != y)
        {
            const int valuesRow = m_positions[next].row;
            AddBlankRun(row, 0, y - m_top, width, valuesRow - y);
            y = valuesRow;
            ReportPosition(position);
            continue;
        }
        int x = m_left;
        for (; next < m_positions.size() && m_positions[next].row == y; ++next)
        {
            const int column = m_positions[next].column;
            if (column > x)
                AddBlankRun(row, x - m_left, y - m_top, column - x, 1);
            m_cells[next] = AddGridCell(row.Get(), column - m_left, y - m_top, 1, 1);
            x = column + 1;
        }
        if (x < m_right)
            AddBlankRun(row, x - m_left, y - m_top, m_right - x, 1);
        ++y;
        ReportPosition(position);
    }
}

void CImporter::AddBlankRun(Korv::CPtr<Text::IBlock>& row, int x, int y, int columns, int rows)
{
    if (!m_blankRuns.Splits(columns, rows))
    {
        static const CUnicodeString markName(Quillex::blankRunAttributeName);
        Quillex::SetMarkAttribute(true, AddGridCell(row.Get(), x, y, columns, rows).cell, markName);
        return;
    }
    for (int r = 0; r < rows; ++r)
    {
        if (r > 0)
            row = Quillex::CreateChildBlock(m_make.block, m_table.Get());
        for (int c = 0; c < columns; ++c)
            AddGridCell(row.Get(), x + c, y + r, 1, 1);
    }
}

CImporter::CGridCell CImporter::AddGridCell(Text::IBlock* row, int x, int y, int columns, int rows)
{
    Korv::CPtr<Text::ITableCell> cell = Quillex::CreateChildTableCell(m_make.cell, row);
    cell->SetSpan(columns, rows);
    cell->SetPosition(x, y);
    cell->SetBlockFormat(m_defaultCellFormat);
    Korv::CPtr<Text::IParagraph> paragraph = Quillex::CreateChildParagraph(m_make.paragraph, cell.Get());
    return {cell.Get(), paragraph.Get()};
}

Text::IParagraph* CImporter::GetCellParagraph(int row, int column, int xfIndex, std::optional<std::int64_t> key)
{
    CheckData(column < maxColumns);
    const CPosition at{row, column};
    // Cell records mostly come in the order of their places: the one after the last is tried first.
    size_t index = m_lastCell + 1;
    if (index >= m_positions.size() || !(m_positions[index] == at))
        index = static_cast<size_t>(std::lower_bound(m_positions.begin(), m_positions.end(), at) - m_positions.begin());
    // A blank outside the used range has no cell: its record is dropped.
    if (index >= m_positions.size() || !(m_positions[index] == at) || m_cells.empty())
        return nullptr;
    m_lastCell = index;
    const CGridCell& grid = m_cells[index];
    const CCellFormats& formats = GetCellFormats(xfIndex == 0 ? defaultCellXf : xfIndex);
    static const CUnicodeString xfName(cellXfAttributeName);
    static const CUnicodeString keyName(cellKeyAttributeName);
    SetIntAttribute(grid.cell, xfName, xfIndex, false);
    if (key)
        SetIntAttribute(grid.cell, keyName, *key, false);
    grid.cell->SetBlockFormat(key ? formats.keptBlock : formats.block);
    grid.cell->SetCharFormat(formats.chars);
    return grid.paragraph;
}

const CImporter::CCellFormats& CImporter::GetCellFormats(int xf)
{
    GetXf(xf, *m_formats); // an XF outside the table is damage
    if (m_xfFormats.size() < m_formats->xfs.size())
        m_xfFormats.resize(m_formats->xfs.size());
    std::optional<CCellFormats>& formats = m_xfFormats[static_cast<size_t>(xf)];
    if (!formats)
    {
        const Text::CBlockFormat block = GetXfBlockFormat(xf, *m_formats);
        formats = CCellFormats{block, KeptWhenEmptied(block),
                               FontToCharFormat(GetXf(xf, *m_formats).GetFontIndex(), *m_formats)};
    }
    return *formats;
}

const Quillex::CCellNumberFormat& CImporter::GetNumberFormat(int xfIndex) const
{
    return m_globals.GetNumberFormat(xfIndex == 0 ? defaultCellXf : xfIndex);
}

const CUnicodeString& CImporter::GetNumberText(int xfIndex, double value)
{
    const int xf = xfIndex == 0 ? defaultCellXf : xfIndex;
    Quillex::FormatSpreadsheetValue(m_globals.GetNumberFormat(xf), m_globals.GetValueLook(xf), value, m_numberText);
    return m_numberText;
}

void CImporter::ReadCellValue(Korv::CArchive& ar, const CRecordHeader& header)
{
    int remaining = header.size;
    const CCell cell = ReadCell(ar, remaining);
    CUnicodeString text;
    const CUnicodeString* shown = &text;
    switch (header.type)
    {
    case RecordType::FORMULA:
        text = GetFormulaValueText(remaining, GetNumberFormat(cell.xf), ar);
        break;
    case RecordType::NUMBER:
    {
        CheckData(remaining >= 8);
        double value = 0;
        ar >> value;
        shown = &GetNumberText(cell.xf, value);
        break;
    }
    case RecordType::RK:
        shown = &GetNumberText(cell.xf, GetRkValue(ReadU32(ar, remaining)));
        break;
    case RecordType::BOOLERR:
    {
        const int value = ReadU8(ar, remaining);
        const int error = ReadU8(ar, remaining);
        text = error != 0 ? GetErrorText() : GetBooleanText(value != 0);
        break;
    }
    default:
        break;
    }
    Text::IParagraph* paragraph = GetCellParagraph(cell.row, cell.column, cell.xf, std::nullopt);
    if (paragraph && !shown->IsEmpty())
        InsertAtStart(paragraph, *shown);
}

void CImporter::ReadMulRk(Korv::CArchive& ar, int size)
{
    int remaining = size;
    const int row = ReadU16(ar, remaining);
    const int first = ReadU16(ar, remaining);
    const int count = (size - 6) / 6;
    std::vector<std::pair<int, std::uint32_t>>& values = m_rkValues;
    values.clear();
    for (int i = 0; i < count; ++i)
    {
        const int xf = ReadU16(ar, remaining);
        values.emplace_back(xf, ReadU32(ar, remaining));
    }
    CheckData(ReadU16(ar, remaining) == first + count - 1);
    for (int i = 0; i < count; ++i)
    {
        const auto [xf, rk] = values[static_cast<size_t>(i)];
        const CUnicodeString& text = GetNumberText(xf, GetRkValue(rk));
        if (Text::IParagraph* paragraph = GetCellParagraph(row, first + i, xf, std::nullopt))
            InsertAtStart(paragraph, text);
    }
}

void CImporter::ReadMulBlank(Korv::CArchive& ar, int size)
{
    int remaining = size;
    const int row = ReadU16(ar, remaining);
    const int first = ReadU16(ar, remaining);
    const int count = (size - 6) / 2;
    std::vector<int> xfs;
    for (int i = 0; i < count; ++i)
        xfs.push_back(ReadU16(ar, remaining));
    CheckData(ReadU16(ar, remaining) == first + count - 1);
    for (int i = 0; i < count; ++i)
        GetCellParagraph(row, first + i, xfs[static_cast<size_t>(i)], std::nullopt);
}

void CImporter::ReadLabelSst(Korv::CArchive& ar, int size)
{
    int remaining = size;
    const CCell cell = ReadCell(ar, remaining);
    const std::uint32_t index = ReadU32(ar, remaining);
    CheckData(index < m_globals.strings.size());
    const std::int64_t key = ar.GetPosition();
    Text::IParagraph* paragraph = GetCellParagraph(cell.row, cell.column, cell.xf, key);
    if (!paragraph)
        return;
    const CSstEntry& entry = m_globals.strings[index];
    Text::ITextRange* range = InsertRichText(paragraph, entry.text, entry.runs, SharedStringHasLineFeed(index));
    if (range && !range->IsEmpty())
    {
        const int xf = cell.xf == 0 ? defaultCellXf : cell.xf;
        const int font = GetXf(xf, *m_formats).GetFontIndex();
        // The cell's own character format is its font's.
        m_document->ChangeCharFormat(GetCellFormats(xf).chars, range->GetStart(), range->GetEnd());
        Korv::CPtr<Quillex::CObjectStorage<int>> storage(new Quillex::CObjectStorage<int>(font, false));
        m_document->AddObjectAttribute(CellFontName(), storage.Get(), range->GetStart(), range->GetEnd());
    }
}

void CImporter::InsertAtStart(Text::IParagraph* paragraph, const CUnicodeString& text)
{
    Text::ITextDocument* document = paragraph->GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::ITextPosition* start = PlaceAt(m_insertAt, *document, paragraph, 0);
    document->ReplaceText(text, start, start, nullptr, 0);
}

bool CImporter::SharedStringHasLineFeed(std::uint32_t index)
{
    if (m_stringLineFeeds.size() != m_globals.strings.size())
        m_stringLineFeeds.assign(m_globals.strings.size(), 0);
    std::uint8_t& answer = m_stringLineFeeds[index];
    if (answer == 0)
        answer = m_globals.strings[index].text.Find(u'\n') >= 0 ? 2 : 1;
    return answer == 2;
}

Text::ITextRange* CImporter::InsertRichText(Text::IParagraph* paragraph, const CUnicodeString& text,
                                            const std::vector<CFormatRun>& runs, bool hasLineFeed)
{
    if (hasLineFeed)
        InsertAtStart(paragraph, WithLineSeparators(text));
    else if (!text.IsEmpty())
        InsertAtStart(paragraph, text);
    // The paragraph's characters, its mark included: the same pieces as its block range, whose
    // end would first be moved to the next paragraph and back again by every change over it.
    if (m_cellRange)
    {
        m_cellRange->GetStart()->Set(paragraph, 0);
        m_cellRange->GetEnd()->Set(paragraph, paragraph->GetLength());
    }
    else
    {
        const Korv::CPtr<Text::ITextPosition> start = m_document->CreatePosition(paragraph, 0);
        const Korv::CPtr<Text::ITextPosition> end = m_document->CreatePosition(paragraph, paragraph->GetLength());
        m_cellRange = m_document->CreateRange(start.Get(), end.Get());
        if (!m_cellRange)
            KORV_INTERNAL_ERROR();
    }
    Text::ITextRange* range = m_cellRange.Get();
    int limit = text.Length();
    for (auto run = runs.rbegin(); run != runs.rend(); ++run)
    {
        QlxUtils::CCancelScope::Poll();
        // A run at or past the text's end, or out of order, formats nothing.
        if (run->ich >= limit)
            continue;
        Korv::CPtr<Text::ITextPosition> position = m_document->CreateMovedPosition(range->GetStart(), run->ich);
        m_document->ChangeCharFormat(FontToCharFormat(run->ifnt, *m_formats), position.Get(), range->GetEnd());
        Korv::CPtr<Quillex::CObjectStorage<int>> storage(new Quillex::CObjectStorage<int>(run->ifnt, false));
        m_document->AddObjectAttribute(CellFontName(), storage.Get(), position.Get(), range->GetEnd());
        range->GetEnd()->Assign(position.Get());
        limit = run->ich;
    }
    return range;
}

void CImporter::ReadTxo(Korv::CArchive& ar, int size)
{
    const std::int64_t offset = ar.GetPosition();
    CUnicodeString text;
    std::vector<CFormatRun> runs;
    ReadTxoText(ar, size, text, runs);
    if (!m_container)
        return; // a text box outside any sheet has nowhere to go
    Text::IAuxBody* body = m_container->CreateAuxBody();
    Korv::CPtr<Text::IParagraph> paragraph = Quillex::CreateChildParagraph(u"ZVK.Text.Paragraph", body);
    SetIntAttribute(body, textBoxAttributeName, offset, true);
    KeepWhenEmptied(body);
    InsertRichText(paragraph.Get(), text, runs, text.Find(u'\n') >= 0);
}

void CImporter::ReadDrawingRecord(Korv::CArchive& ar)
{
    if (m_drawingRecords > 0)
    {
        --m_drawingRecords;
        return;
    }
    const std::int64_t offset = ar.GetPosition();
    std::unique_ptr<Quillex::CRecord> tree = ReadDrawing(ar, m_drawingRecords);
    --m_drawingRecords;
    if (!m_container)
        return;
    Text::IAuxBody* body = m_container->CreateAuxBody();
    SetIntAttribute(body, drawingAttributeName, offset, true);
    AddShapeTexts(*tree, body);
    KeepWhenEmptied(body);
    if (!body->GetFirstChild())
        m_container->DeleteAuxBody(body);
}

void CImporter::AddShapeTexts(const Quillex::CRecord& record, Text::IAuxBody* body)
{
    if (record.GetType() == shapeContainerType)
    {
        const CUnicodeString text = Quillex::GetShapeText(record);
        if (!text.IsEmpty())
        {
            Korv::CPtr<Text::IBlock> block = Quillex::CreateChildBlock(u"ZVK.Text.Block", body);
            Korv::CPtr<Text::IParagraph> paragraph = Quillex::CreateChildParagraph(u"ZVK.Text.Paragraph", block.Get());
            InsertAtStart(paragraph.Get(), text);
        }
        return;
    }
    for (const Quillex::CRecord* child = record.GetFirstChild(); child; child = child->GetNext())
        AddShapeTexts(*child, body);
}

void CImporter::ReadChart(Korv::CArchive& ar, int depth, std::int64_t bofOffset)
{
    if (m_globals.sheetNames.count(bofOffset))
    {
        Korv::CPtr<Text::IBlock> block = Quillex::CreateChildBlock(u"ZVK.Text.Block", m_document->GetBody());
        m_container = block;
        AttachSheetAttributes(block.Get(), bofOffset);
    }
    for (;;)
    {
        const CRecordHeader header = ReadRecordHeader(ar);
        const std::int64_t end = ar.GetPosition() + header.size;
        if (header.type == RecordType::SERIESTEXT)
        {
            int remaining = header.size;
            SkipBytes(ar, 2, remaining);
            const CUnicodeString text = ReadShortString(ar, remaining);
            Text::IAuxBody* body = m_document->GetBody()->CreateAuxBody();
            Quillex::AddAuxStringBody(body, seriesTextPrefix + Korv::UnicodeStr(static_cast<long long>(end)), text);
        }
        else if (header.type == RecordType::BOF)
        {
            ar.Skip(header.size);
            SkipSubstream(ar, depth + 1);
            ReportPosition(ar);
            continue;
        }
        ar.Seek(end);
        ReportPosition(ar);
        if (header.type == RecordType::EOF_)
            return;
    }
}
} // namespace Xls
