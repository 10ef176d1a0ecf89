/*
 * Archives the kept style records and converts families, names, lengths, colours and borders
 * between OpenDocument text and the text model's values. The length, border and style name parsers
 * return false on text they cannot read and leave the caller's output as it was. The formatters go
 * the other way and give empty text where a length or colour is absent, which the writing helpers
 * and FormatBorder rely on. A style section archives its record lists in a fixed order and drops
 * its name index, which FindColumnStyle builds again as look-ups come in.
 */
#include "odf/stylerecords.h"

#include "general/texttools.h"
#include "odf/elementdata.h"
#include "odf/odfnamespaces.h"

#include <text/styletools.h>

#include <korv/exception.h>

#include <cmath>
#include <iterator>

namespace Odf
{
namespace
{
// The index is the TStyleFamily value, so the order must follow that enum: GetFamilyName(4) gives
// "table-column" and ParseFamilyName turns that text back into 4. A new family has to enter both
// at the same place.
const char16_t* const familyNames[] = {
    u"paragraph",  u"text",  u"section", u"table",        u"table-column", u"table-row",    u"table-cell",
    u"table-page", u"chart", u"drawing-page", u"graphic", u"presentation", u"control", u"ruby",
};

struct CUnitName
{
    int unit;
    const char16_t* name;
};

// Used in both directions. A unit without a row here, such as unitTwip, is written in points by
// FormatLength.
const CUnitName unitNames[] = {
    {Text::unitThousandthCm, u"cm"}, {Text::unitMicrometre, u"mm"}, {Text::unitThousandthInch, u"in"},
    {Text::unitPoint, u"pt"},        {Text::unitPica, u"pc"},       {Text::unitPixel, u"px"},
    {Text::unitPercent, u"%"},
};

// Reading multiplies these units by 1000 and writing multiplies by 0.001. Both ask this one test,
// so a unit added to it keeps the two directions in step.
bool IsThousandths(int unit)
{
    return unit == Text::unitThousandthCm || unit == Text::unitMicrometre || unit == Text::unitThousandthInch;
}

const CUnitName* FindUnit(int unit)
{
    for (const CUnitName& row : unitNames)
        if (row.unit == unit)
            return &row;
    return nullptr;
}

struct CBorderStyleName
{
    const char16_t* name;
    int style;
};

// Two names may share a code: "hidden" reads as 0 and is therefore written back as "none".
const CBorderStyleName borderStylesRead[] = {
    {u"none", 0},   {u"hidden", 0}, {u"dotted", 2}, {u"dashed", 3},  {u"solid", 1},
    {u"double", 7}, {u"groove", 22}, {u"ridge", 21}, {u"inset", 24}, {u"outset", 23},
};

// Indexed by the line style's code, 0 to 24. Codes that borderStylesRead never yields borrow a
// name, so 4 and 5 are both written as "dashed" and would read back as 3.
const char16_t* const borderStylesWritten[] = {
    u"none",   u"solid",  u"dotted", u"dashed", u"dashed", u"dashed", u"dotted", u"double", u"solid",
    u"double", u"double", u"double", u"double", u"double", u"double", u"double", u"double", u"double",
    u"solid",  u"double", u"dashed", u"ridge",  u"groove", u"outset", u"inset",
};

// The cast cuts towards zero, so half is added on the side of the sign: 2.5 gives 3 and -2.5 gives
// -3.
long long RoundHalfAway(double value)
{
    return static_cast<long long>(value >= 0 ? value + 0.5 : value - 0.5);
}

// Has to be asked before a rounded value is cast to int. Infinities and NaN fail as well as
// numbers that are too large.
bool FitsInt(double value)
{
    return std::isfinite(value) && std::fabs(value) < 2147483647.0;
}

// The tolerance accepts a whole number that picked up a tiny error in floating point.
bool IsWhole(double value)
{
    return std::fabs(value - std::round(value)) < 1e-9;
}
} // namespace

void CListStyleRecord::GetLevels(Korv::CArray<int>& out) const
{
    // The list is replaced, not extended. The map iterates by key, which gives the ascending
    // order.
    out.RemoveAll();
    for (const auto& [level, type] : LevelTypes)
        out.Add(level);
}

void CListStyleRecord::Serialize(Korv::CArchive& ar)
{
    // The order of the fields is the archive format: storing and loading must go through them
    // alike, the version first.
    ar.SerializeVersion(0);
    if (ar.IsStoring())
        ar << Name;
    else
        ar >> Name;
    SerializeIntMap(ar, LevelTypes);
    ar.SerializeObject(ElementData);
}

void CColumnStyleRecord::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
    {
        ar << Name;
        ar.WriteSmallValue(Width.Unit);
        ar << static_cast<std::int32_t>(Width.Value) << ParentName;
    }
    else
    {
        ar >> Name;
        Width.Unit = ar.ReadSmallValue();
        // The archive holds the value as 32 bits whatever the type of the member, so loading goes
        // through a variable of that same width.
        std::int32_t value = 0;
        ar >> value >> ParentName;
        Width.Value = value;
    }
    ar.SerializeObject(ElementData);
}

namespace
{
// Stores a count and then the records one by one; loading first empties the array, so it replaces
// what was there. Works for a record type that has a Serialize of its own.
template <class Record> void SerializeRecords(Korv::CArchive& ar, Korv::CArray<Record>& records)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(records.GetSize());
        for (Record& record : records)
            record.Serialize(ar);
        return;
    }
    records.RemoveAll();
    // A record takes at least its version, its name's length and a null object's empty name.
    const int count = ar.ReadCount(3);
    for (int i = 0; i < count; ++i)
    {
        Record record;
        record.Serialize(ar);
        records.Add(record);
    }
}
} // namespace

void CStyleSection::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    SerializeRecords(ar, ListStyles);
    SerializeRecords(ar, ColumnStyles);
    SerializeStrings(ar, KeptStyleXml);
    // Loading may put other records in the array without making it shorter, which the count test
    // in FindColumnStyle would not notice. The index is therefore dropped here.
    m_columnIndex.clear();
    m_columnsIndexed = 0;
}

CColumnStyleRecord* CStyleSection::FindColumnStyle(const Korv::CUnicodeString& name)
{
    const int count = ColumnStyles.GetSize();
    // Records are only appended; fewer than indexed means the array was replaced.
    if (count < m_columnsIndexed)
    {
        m_columnIndex.clear();
        m_columnsIndexed = 0;
    }
    // Carries on where the last look-up stopped: with 3 records indexed and 5 in the array, only
    // records 3 and 4 are added. emplace leaves an existing key alone, which matches the
    // first-match rule of FindColumnStyleRecord.
    for (; m_columnsIndexed < count; ++m_columnsIndexed)
        m_columnIndex.emplace(ColumnStyles[m_columnsIndexed].Name, m_columnsIndexed); // the first of a name stays
    const auto found = m_columnIndex.find(name);
    if (found == m_columnIndex.end())
        return nullptr;
    // The index stores positions, not pointers, so it does not depend on where the array keeps its
    // elements.
    CColumnStyleRecord& record = ColumnStyles[found->second];
    // A record renamed in place since it was indexed: the plain search answers.
    return record.Name == name ? &record : FindColumnStyleRecord(ColumnStyles, name);
}

CListStyleRecord* FindListStyleRecord(Korv::CArray<CListStyleRecord>& records, const Korv::CUnicodeString& name)
{
    for (CListStyleRecord& record : records)
        if (record.Name == name)
            return &record;
    return nullptr;
}

CColumnStyleRecord* FindColumnStyleRecord(Korv::CArray<CColumnStyleRecord>& records,
                                          const Korv::CUnicodeString& name)
{
    for (CColumnStyleRecord& record : records)
        if (record.Name == name)
            return &record;
    return nullptr;
}

Korv::CUnicodeString MakeOdfStyleName(const COdfStyleKey& key)
{
    return Korv::CUnicodeString(odfStylePrefix) + u":" + GetFamilyName(key.family) + u":" + key.name;
}

bool ParseOdfStyleName(const Korv::CUnicodeString& text, COdfStyleKey& key)
{
    // Only the first two colons divide the text, so the style's own name may contain more:
    // "odf:table-cell:a:b" gives the family table-cell and the name "a:b".
    const int first = text.Find(u':');
    if (first < 0 || text.Left(first) != odfStylePrefix)
        return false;
    const int second = text.Find(u':', first + 1);
    if (second < 0)
        return false;
    int family = 0;
    if (!ParseFamilyName(text.Mid(first + 1, second - first - 1), family))
        return false;
    // Both members are set only after every test has passed; a failed parse leaves the key alone.
    key.family = family;
    key.name = text.Mid(second + 1);
    return true;
}

Korv::CUnicodeString GetFamilyName(int family)
{
    // The code indexes the table directly, so it is checked at both ends first.
    if (family < 0 || family >= static_cast<int>(std::size(familyNames)))
        KORV_INTERNAL_ERROR();
    return familyNames[family];
}

bool ParseFamilyName(const Korv::CUnicodeString& text, int& family)
{
    for (int i = 0; i < static_cast<int>(std::size(familyNames)); ++i)
        if (text.CompareNoCase(familyNames[i]))
        {
            family = i;
            return true;
        }
    return false;
}

bool ParseOdfColor(const Korv::CUnicodeString& text, std::uint32_t& color)
{
    // The length test runs first, so text[0] is not touched on empty text. The short "#abc" form
    // is refused.
    if (text.Length() != 7 || text[0] != u'#')
        return false;
    return Quillex::ParseHexColor(text.Mid(1), color);
}

Korv::CUnicodeString FormatColor(std::uint32_t color)
{
    if (color == 0xFFFFFFFF)
        return {};
    return u"#" + Quillex::FormatHexColor(color);
}

bool ParseOdfLength(const Korv::CUnicodeString& text, Text::measure& length)
{
    // Splits the text where the number's characters end: "2.54cm" becomes "2.54" and "cm".
    int end = 0;
    const Korv::CUnicodeString numberCharacters(lengthNumberCharacters);
    while (end < text.Length() && numberCharacters.Find(text[end]) >= 0)
        ++end;
    double number = 0;
    if (!text.Left(end).Value(number))
        return false;
    // Stays in force when no row matches, so "12" and "12xyz" both come out as 12 points.
    int unit = Text::unitPoint;
    const Korv::CUnicodeString unitText = text.Mid(end);
    for (const CUnitName& row : unitNames)
        if (unitText.CompareNoCase(row.name))
            unit = row.unit;
    // "2.54cm" becomes 2540 thousandths. A whole "12pt" skips both branches and stays 12 points,
    // while "1.5pc" becomes 360 twips, a pica being 240. Pixels and percentages are rounded to
    // whole numbers below.
    if (IsThousandths(unit))
        number *= 1000;
    else if ((unit == Text::unitPoint || unit == Text::unitPica) && !IsWhole(number))
    {
        // 10.5pt and 0.06pt hairlines would round to 11 and 0 in whole points.
        number *= unit == Text::unitPica ? 240 : 20;
        unit = Text::unitTwip;
    }
    if (!FitsInt(number))
        return false;
    length = {unit, static_cast<int>(RoundHalfAway(number))};
    return true;
}

Korv::CUnicodeString FormatLength(const Text::measure& length)
{
    if (length.Unit == Text::unitNone)
        return {};
    // Undoes the scaling of ParseOdfLength: 2540 thousandths of a centimetre give 2.54 and "cm".
    if (const CUnitName* row = FindUnit(length.Unit))
    {
        const double number = IsThousandths(length.Unit) ? length.Value * 0.001 : length.Value;
        return Korv::UnicodeStr(number) + row->name;
    }
    // Units outside the table pass through twips, 20 to the point: 210 twips are written as
    // 10.5pt. A length that cannot be converted falls back to 0 and so gives empty text, like a
    // zero one.
    const int twips = Quillex::ConvertMeasureOr(length, Text::unitTwip, 0);
    if (twips == 0)
        return {};
    return Korv::UnicodeStr(twips * 0.05) + u"pt";
}

bool ParseOdfBorderWidth(const Korv::CUnicodeString& text, Text::measure& width)
{
    if (text == u"thin")
        width = {4, 1};
    else if (text == u"medium")
        width = {Text::unitPoint, 1};
    else if (text == u"thick")
        width = {Text::unitPoint, 2};
    else
        return false;
    return true;
}

bool ReadOdfLengthAttribute(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& name,
                            Text::measure& length)
{
    Korv::CUnicodeString value;
    return attributes.FindAttribute(name, value) && ParseOdfLength(value, length);
}

void WriteOdfLengthAttribute(const Text::measure& length, CXMLAttributesBase& attributes,
                             const Korv::CUnicodeString& name)
{
    // A zero length writes nothing, and an attribute already set under that name stays.
    if (length.Value != 0)
        attributes.SetAttribute(name, FormatLength(length));
}

void WriteOdfColorAttribute(CXMLAttributesBase& attributes, const Korv::CUnicodeString& name, std::uint32_t color)
{
    const Korv::CUnicodeString text = FormatColor(color);
    if (!text.IsEmpty())
        attributes.SetAttribute(name, text);
}

bool ReadOdfBorderAttribute(const CXMLAttributesBase& attributes, const Korv::CUnicodeString& name,
                            Text::CBorder& border)
{
    Korv::CUnicodeString value;
    if (!attributes.FindAttribute(name, value))
        return false;
    Korv::CArray<Korv::CUnicodeString> pieces;
    // Cuts at each space: "0.5pt solid #ff0000" gives three pieces. When no space is left, -1
    // makes Mid take the rest and the loop ends.
    for (int from = 0;;)
    {
        const int space = value.Find(u' ', from);
        pieces.Add(value.Mid(from, space < 0 ? -1 : space - from));
        if (space < 0)
            break;
        from = space + 1;
    }
    if (pieces.GetSize() != 2 && pieces.GetSize() != 3)
        return false;
    // Filled on the side and copied to the caller's border only when every piece has been read, so
    // a bad colour cannot leave a new width behind.
    Text::CBorder read;
    // The keywords are tried before the number, since ParseOdfLength reads only text that begins
    // with one.
    if (!ParseOdfBorderWidth(pieces[0], read.Width) && !ParseOdfLength(pieces[0], read.Width))
        return false;
    bool styleFound = false;
    for (const CBorderStyleName& row : borderStylesRead)
        if (pieces[1].CompareNoCase(row.name))
        {
            read.Style = row.style;
            styleFound = true;
            break;
        }
    if (!styleFound)
        return false;
    if (pieces.GetSize() == 3 && !ParseOdfColor(pieces[2], read.Color))
        return false;
    border = read;
    return true;
}

Korv::CUnicodeString FormatBorder(const Text::CBorder& border)
{
    // The style indexes borderStylesWritten, so a code of 25 or more must not get past here.
    if (border.Style < 0 || border.Style >= static_cast<int>(std::size(borderStylesWritten)))
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString text = FormatLength(border.Width);
    // The width must not be left out, because ReadOdfBorderAttribute takes the first piece as the
    // width.
    if (text.IsEmpty())
        text = u"medium";
    text += u" ";
    text += borderStylesWritten[border.Style];
    const Korv::CUnicodeString color = FormatColor(border.Color);
    if (!color.IsEmpty())
        text += u" " + color;
    return text;
}

void WriteOdfBorderAttribute(const Text::CBorder& border, CXMLAttributesBase& attributes,
                             const Korv::CUnicodeString& name)
{
    attributes.SetAttribute(name, FormatBorder(border));
}

void SerializeIntMap(Korv::CArchive& ar, std::map<int, int>& map)
{
    if (ar.IsStoring())
    {
        ar.WriteCount(static_cast<int>(map.size()));
        for (const auto& [key, value] : map)
            ar << static_cast<std::int32_t>(key) << static_cast<std::int32_t>(value);
        return;
    }
    map.clear();
    // An entry is two 32-bit numbers, hence at least 8 bytes for each one counted.
    const int count = ar.ReadCount(8);
    for (int i = 0; i < count; ++i)
    {
        std::int32_t key = 0;
        std::int32_t value = 0;
        ar >> key >> value;
        // If a key comes twice in the archive, the later value wins.
        map[key] = value;
    }
}
} // namespace Odf
