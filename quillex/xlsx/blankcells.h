// The row and c elements of a worksheet that hold nothing (a style at most) and have no cell of
// their own in its table, kept for the export in runs. Sheets repeat a handful of styles over many rows, so the
// attributes of alike elements and the cell runs of alike rows are one shared object each: the
// kept runs cost per distinct style, not per row.
#pragma once

#include <text/textattribute.h>
#include <xmltools/xmlattributes.h>

#include <korv/geometry.h>
#include <korv/string.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace OXml
{
// A blank element's attributes in document order; an r among them has no value here: its text is
// the run's place, or OwnPlace where the file wrote the place otherwise.
using CBlankAttributesPtr = std::shared_ptr<const CXMLAttributes>;
using CBlankPlacePtr = std::shared_ptr<const Korv::CUnicodeString>;

// Count rows alike from Row on, each with the same cell runs. A row with cells of its own in the
// table (InTable) carries only its cells that no cell of the table takes; the other rows are kept
// whole, also those between the table's rows. The attributes are the first element's, whose row
// is Source: its r is Source's number unless OwnPlace says otherwise. The export gives each
// element its own r.
class CBlankCells : public Text::ITextAttribute
{
public:
    // Count cells alike from Column on; their first element stood Offset columns left of Column.
    struct CCellRun
    {
        int Column = 0;
        int Count = 1;
        int Offset = 0;
        CBlankAttributesPtr Attributes;
        CBlankPlacePtr OwnPlace;
    };
    using CCellRunsPtr = std::shared_ptr<const std::vector<CCellRun>>;
    struct CRowRun
    {
        int Row = 0;
        int Count = 1;
        bool InTable = false;
        int Source = 0;
        CBlankAttributesPtr Attributes;
        CBlankPlacePtr OwnPlace;
        CCellRunsPtr Cells;
    };

    // The attributes of the run's first element as the file had them.
    static CXMLAttributes RowAttributes(const CRowRun& row);
    static CXMLAttributes CellAttributes(const CRowRun& row, const CCellRun& cell);

    void Serialize(Korv::CArchive& ar) override;

    std::vector<CRowRun> Rows; // by row
};

// Makes equal attribute sets, and equal cell runs, one object each.
class CBlankPatterns
{
public:
    // The attributes with r's value left out; attributes must have the SpreadsheetML map's names.
    CBlankAttributesPtr Get(const CXMLAttributesBase& attributes);
    CBlankCells::CCellRunsPtr Get(std::vector<CBlankCells::CCellRun> cells);

private:
    std::unordered_map<std::u16string, CBlankAttributesPtr> m_attributes;
    std::unordered_map<std::string, CBlankCells::CCellRunsPtr> m_cells;
    std::u16string m_key;
};

// The element's r where it is not the given place as written, else null.
CBlankPlacePtr OwnPlaceOf(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& place);
// The attributes with r set to place where they have an r.
CXMLAttributes AttributesWithPlace(const CXMLAttributes& attributes, const Korv::CUnicodeString& place);
} // namespace OXml
