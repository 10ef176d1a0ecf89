// The records that keep OpenDocument styles the text model does not express (list styles,
// table-column styles, other style elements as XML), the naming rule between Text styles and
// OpenDocument styles, and the conversions of families, lengths, colours and borders.
#pragma once

#include <text/formats.h>
#include <text/measure.h>
#include <xmltools/xmlattributes.h>

#include <korv/archive.h>
#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <cstdint>
#include <map>
#include <unordered_map>

namespace Odf
{
class CAtomElementData;

enum TStyleFamily
{
    familyParagraph = 0,
    familyText = 1,
    familySection = 2,
    familyTable = 3,
    familyTableColumn = 4,
    familyTableRow = 5,
    familyTableCell = 6,
    familyTablePage = 7,
    familyChart = 8,
    familyDrawingPage = 9,
    familyGraphic = 10,
    familyPresentation = 11,
    familyControl = 12,
    familyRuby = 13,
};

struct COdfStyleKey
{
    int family = 0;
    Korv::CUnicodeString name;
};

// A text:list-style or text:outline-style.
class CListStyleRecord
{
public:
    // The levels it defines, ascending.
    void GetLevels(Korv::CArray<int>& out) const;
    void Serialize(Korv::CArchive& ar);

    Korv::CUnicodeString Name;
    std::map<int, int> LevelTypes; // level -> list type
    // level -> the value its count starts at, where not 1; read at import only, never archived.
    std::map<int, int> LevelStarts;
    Korv::CPtr<CAtomElementData> ElementData;
};

// A table-column style.
class CColumnStyleRecord
{
public:
    void Serialize(Korv::CArchive& ar);

    Korv::CUnicodeString Name;
    Text::measure Width;
    Korv::CUnicodeString ParentName;
    Korv::CPtr<CAtomElementData> ElementData;
};

class CStyleSection
{
public:
    void AddColumnStyle(const CColumnStyleRecord& record) { ColumnStyles.Add(record); }
    void Serialize(Korv::CArchive& ar);
    // FindColumnStyleRecord over ColumnStyles through an index of their names, which takes in the
    // records appended since the last look-up: a document that gives each of its thousands of
    // tables its own column styles looks every one up.
    CColumnStyleRecord* FindColumnStyle(const Korv::CUnicodeString& name);

    Korv::CArray<CListStyleRecord> ListStyles;
    Korv::CArray<CColumnStyleRecord> ColumnStyles;
    Korv::CArray<Korv::CUnicodeString> KeptStyleXml;

private:
    // Name -> the index of its first record, for the first m_columnsIndexed records.
    std::unordered_map<Korv::CUnicodeString, int> m_columnIndex;
    int m_columnsIndexed = 0;
};

// The first record of that name (exact), or null.
CListStyleRecord* FindListStyleRecord(Korv::CArray<CListStyleRecord>& records, const Korv::CUnicodeString& name);
CColumnStyleRecord* FindColumnStyleRecord(Korv::CArray<CColumnStyleRecord>& records,
                                          const Korv::CUnicodeString& name);

// "odf:" + family name + ":" + name.
Korv::CUnicodeString MakeOdfStyleName(const COdfStyleKey& key);
bool ParseOdfStyleName(const Korv::CUnicodeString& text, COdfStyleKey& key);
// Another code is an internal error.
Korv::CUnicodeString GetFamilyName(int family);
bool ParseFamilyName(const Korv::CUnicodeString& text, int& family);

// "#" and six hexadecimal digits.
bool ParseOdfColor(const Korv::CUnicodeString& text, std::uint32_t& color);
// Empty for -1 (none).
Korv::CUnicodeString FormatColor(std::uint32_t color);
// A number and a unit (points when it is missing or unknown). Centimetres, millimetres and inches
// are kept in thousandths; a point or pica length that is not whole in twentieths of a point.
bool ParseOdfLength(const Korv::CUnicodeString& text, Text::measure& length);
Korv::CUnicodeString FormatLength(const Text::measure& length);
// The width (or "medium" without one), the line style's name and the colour when there is one.
// A line style outside the table is an internal error.
Korv::CUnicodeString FormatBorder(const Text::CBorder& border);
// "thin", "medium", "thick".
bool ParseOdfBorderWidth(const Korv::CUnicodeString& text, Text::measure& width);

bool ReadOdfLengthAttribute(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& name,
                            Text::measure& length);
void WriteOdfLengthAttribute(const Text::measure& length, CXMLAttributesBase& attributes,
                             const Korv::CUnicodeString& name);
void WriteOdfColorAttribute(CXMLAttributesBase& attributes, const Korv::CUnicodeString& name, std::uint32_t color);
// A width, a style and an optional colour, as fo:border writes them; false leaves the border.
bool ReadOdfBorderAttribute(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& name,
                            Text::CBorder& border);
void WriteOdfBorderAttribute(const Text::CBorder& border, CXMLAttributesBase& attributes,
                             const Korv::CUnicodeString& name);

// Map archives: a 4-byte count, then the entries; every count is checked against the bytes left.
void SerializeIntMap(Korv::CArchive& ar, std::map<int, int>& map);
} // namespace Odf
