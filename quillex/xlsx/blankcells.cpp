/*
 * Stores and loads the runs of blank rows and cells, and shares equal attribute sets and cell
 * lists between them. A shared pattern has its r emptied, so the place of a run's first element is
 * worked out again from Source, Offset or OwnPlace whenever the full attributes are needed. The
 * archive holds those full attributes and neither Source nor Offset; loading derives both from r
 * and builds the sharing anew through CBlankPatterns.
 */
#include "xlsx/blankcells.h"

#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "xlsx/xlsxtools.h"

#include <korv/archive.h>
#include <korv/exception.h>

#include <cstdint>
#include <cstring>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

bool IsPlace(const CXMLAttributesBase& attributes, int index)
{
    return attributes.GetLocalName(index) == u"r" && attributes.GetNamespaceUri(index).IsEmpty();
}

template <class T> void AppendBytes(std::string& key, const T& value)
{
    // Raw memory, pointers included, so such a key means something only within the running process
    // and must not be stored.
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    key.append(bytes, sizeof(T));
}

} // namespace

CBlankPlacePtr OwnPlaceOf(const CXMLAttributesBase& attributes, const CUnicodeString& place)
{
    CUnicodeString text;
    // Null covers both an element without r and one whose r is just what would be generated;
    // AttributesWithPlace tells the two apart by whether the attributes have an r.
    if (!attributes.FindAttribute(u"r", text) || text == place)
        return nullptr;
    return std::make_shared<const CUnicodeString>(std::move(text));
}

CXMLAttributes AttributesWithPlace(const CXMLAttributes& attributes, const CUnicodeString& place)
{
    // Works on a copy because the pattern passed in may be shared by many runs. An element without
    // r stays without one.
    CXMLAttributes copy(attributes);
    if (copy.FindIndex(u"r") >= 0)
        copy.SetAttribute(u"r", place);
    return copy;
}

CXMLAttributes CBlankCells::RowAttributes(const CRowRun& row)
{
    if (!row.Attributes)
        KORV_INTERNAL_ERROR();
    // Source and not Row: the run may start at another row than the element its attributes were
    // taken from.
    return AttributesWithPlace(*row.Attributes, row.OwnPlace ? *row.OwnPlace : FormatRowReference(row.Source));
}

CXMLAttributes CBlankCells::CellAttributes(const CRowRun& row, const CCellRun& cell)
{
    if (!cell.Attributes)
        KORV_INTERNAL_ERROR();
    // Column 5 with Offset 3 in Source row 0 goes back to column 2, that is C1.
    return AttributesWithPlace(*cell.Attributes, cell.OwnPlace ? *cell.OwnPlace
                                                               : FormatCellReference({cell.Column - cell.Offset, row.Source}));
}

void CBlankCells::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << static_cast<std::int32_t>(Rows.size());
        for (const CRowRun& row : Rows)
        {
            if (!row.Cells)
                KORV_INTERNAL_ERROR();
            ar << static_cast<std::int32_t>(row.Row) << static_cast<std::int32_t>(row.Count)
               << static_cast<std::int32_t>(row.InTable ? 1 : 0);
            // Each row is written out in full even where it shares its pattern or cells with
            // others.
            StoreXmlAttributes(ar, RowAttributes(row));
            ar << static_cast<std::int32_t>(row.Cells->size());
            for (const CCellRun& cell : *row.Cells)
            {
                ar << static_cast<std::int32_t>(cell.Column) << static_cast<std::int32_t>(cell.Count);
                StoreXmlAttributes(ar, CellAttributes(row, cell));
            }
        }
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        std::int32_t rowCount = 0;
        ar >> rowCount;
        // A row takes at least its three numbers, four empty arrays and a cell count.
        ar.Check(rowCount >= 0 && rowCount <= ar.BytesRemaining() / 32);
        // Needed only while loading: the runs hold the shared objects themselves, so these outlive
        // the maps.
        CBlankPatterns patterns;
        std::vector<CRowRun> rows;
        for (std::int32_t i = 0; i < rowCount; ++i)
        {
            std::int32_t first = 0, count = 0, inTable = 0, cellCount = 0;
            ar >> first >> count >> inTable;
            ar.Check(first >= 0 && count > 0 && (inTable == 0 || inTable == 1));
            const CXMLAttributes rowAttributes = LoadXmlAttributes(ar, SpreadsheetMLNamespaces);
            // Source starts as the run's first row and stays so when r is missing or not plainly
            // written.
            CRowRun row{first, count, inTable == 1, first, patterns.Get(rowAttributes), nullptr, nullptr};
            // The first element's row is the one its r names, where it names one plainly.
            CUnicodeString place;
            int number = 0;
            // Formatting the number back must give the same text: "7" makes Source 6, while "007"
            // fails the comparison, leaves Source alone and is kept as OwnPlace.
            if (rowAttributes.FindAttribute(u"r", place) && place.Value(number) && number >= 1 && FormatRowReference(number - 1) == place)
                row.Source = number - 1;
            row.OwnPlace = OwnPlaceOf(rowAttributes, FormatRowReference(row.Source));
            ar >> cellCount;
            // A cell takes at least two numbers and four empty arrays, 8 + 16 = 24 bytes, which
            // bounds the count before the loop trusts it.
            ar.Check(cellCount >= 0 && cellCount <= ar.BytesRemaining() / 24);
            std::vector<CCellRun> cells;
            for (std::int32_t j = 0; j < cellCount; ++j)
            {
                std::int32_t column = 0, runCount = 0;
                ar >> column >> runCount;
                ar.Check(column >= 0 && runCount > 0);
                const CXMLAttributes cellAttributes = LoadXmlAttributes(ar, SpreadsheetMLNamespaces);
                CCellRun cell{column, runCount, 0, patterns.Get(cellAttributes), nullptr};
                Korv::CPoint point;
                // Only a reference in the Source row and not right of the run can be expressed as
                // an offset: C1 for a run at column 5 gives 5 - 2 = 3. Otherwise Offset stays 0
                // and OwnPlaceOf keeps the text where it differs.
                if (cellAttributes.FindAttribute(u"r", place) && ParseCellReference(place, point) && point.y == row.Source &&
                    point.x <= column)
                    cell.Offset = column - point.x;
                cell.OwnPlace = OwnPlaceOf(cellAttributes, FormatCellReference({column - cell.Offset, row.Source}));
                cells.push_back(std::move(cell));
            }
            row.Cells = patterns.Get(std::move(cells));
            rows.push_back(std::move(row));
        }
        // Replaced only after the last row has been read, so a load that breaks off leaves the
        // former rows in place.
        Rows = std::move(rows);
    });
}

CBlankAttributesPtr CBlankPatterns::Get(const CXMLAttributesBase& attributes)
{
    // The buffer is a member so that its memory is reused from call to call.
    m_key.clear();
    for (int i = 0, count = attributes.GetCount(); i < count; ++i)
    {
        m_key += attributes.GetNamespaceUri(i).Std();
        m_key += u'\x1';
        m_key += attributes.GetLocalName(i).Std();
        m_key += u'\x1';
        // The name of r still goes into the key, so elements with and without r get different
        // patterns; its value is left out, or every row would have its own.
        if (!IsPlace(attributes, i))
            m_key += attributes.GetValue(i).Std();
        m_key += u'\x2';
    }
    CBlankAttributesPtr& found = m_attributes[m_key];
    if (!found)
    {
        auto pattern = std::make_shared<CXMLAttributes>(SpreadsheetMLNamespaces);
        pattern->CopyFrom(attributes);
        // Emptied so that the shared pattern does not carry the place of whichever element
        // happened to come first.
        if (pattern->FindIndex(u"r") >= 0)
            pattern->SetAttribute(u"r", CUnicodeString());
        found = std::move(pattern);
    }
    return found;
}

CBlankCells::CCellRunsPtr CBlankPatterns::Get(std::vector<CBlankCells::CCellRun> cells)
{
    std::string key;
    for (const CBlankCells::CCellRun& cell : cells)
    {
        AppendBytes(key, cell.Column);
        AppendBytes(key, cell.Count);
        AppendBytes(key, cell.Offset);
        // The address stands for the whole attribute set. This merges alike runs only if their
        // attributes came from the same CBlankPatterns, which gives equal sets one object and
        // keeps it alive.
        AppendBytes(key, cell.Attributes.get());
        const std::u16string& place = cell.OwnPlace ? cell.OwnPlace->Std() : std::u16string();
        // The length goes ahead of the characters so that the end of one cell's place cannot be
        // taken for the start of the next cell.
        AppendBytes(key, place.size());
        key.append(reinterpret_cast<const char*>(place.data()), place.size() * sizeof(char16_t));
    }
    CBlankCells::CCellRunsPtr& found = m_cells[key];
    if (!found)
        found = std::make_shared<const std::vector<CBlankCells::CCellRun>>(std::move(cells));
    return found;
}
} // namespace OXml
