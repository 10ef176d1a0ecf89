/*
 * Writes and reads the archive form of the attribute objects that carry worksheet, row, cell,
 * hyperlink and comment data, and registers their classes. A Serialize method serves both
 * directions: storing writes the fields in a fixed sequence, and loading reads that same sequence
 * before it assigns a member, so a read that throws leaves the object as it was. Cell objects
 * nest, since a merged range's top-left cell archives the cells it covers as objects of its own
 * class. Registration ties the classes to the names in the header, and removal runs in the reverse
 * order.
 */
#include "xlsx/xlsxattributes.h"

#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlvaluetables.h"

#include <korv/archive.h>
#include <korv/exception.h>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

// The fallback of GetCellType, an index into the cell-type table.
constexpr int cellTypeNumber = 3;

// Accepts offsets such as (1, 0) or (0, 2). (0, 0) is refused because it would make the top-left
// cell cover itself.
void CheckOffset(const Korv::CSize& offset)
{
    if (offset.cx < 0 || offset.cy < 0 || (offset.cx == 0 && offset.cy == 0))
        KORV_INTERNAL_ERROR();
}
} // namespace

void CSheetProperties::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        // The casts fix the width of the numbers in the archive whatever the member types are. The
        // load below must read the same widths in the same order.
        ar << static_cast<std::int64_t>(SheetId) << static_cast<std::int32_t>(Origin.x)
           << static_cast<std::int32_t>(Origin.y) << static_cast<std::int32_t>(Elements.size());
        for (const auto& [name, xml] : Elements)
            ar << name << xml;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        std::int64_t sheetId = 0;
        std::int32_t x = 0, y = 0, count = 0;
        // The count is tested before the loop relies on it: with 10 bytes left, 5 entries pass and
        // 6 are refused, so a damaged count cannot start a huge loop.
        ar >> sheetId >> x >> y >> count;
        // Each entry takes at least two bytes (two empty strings).
        ar.Check(count >= 0 && count <= ar.BytesRemaining() / 2);
        std::vector<std::pair<CUnicodeString, CUnicodeString>> elements;
        for (std::int32_t i = 0; i < count; ++i)
        {
            CUnicodeString name, xml;
            ar >> name >> xml;
            elements.emplace_back(std::move(name), std::move(xml));
        }
        SheetId = sheetId;
        Origin = {x, y};
        Elements = std::move(elements);
    });
}

bool CSheetProperties::HasElement(const CUnicodeString& name) const
{
    for (const auto& element : Elements)
        if (element.first == name)
            return true;
    return false;
}

// Callers that are not sure of the name ask HasElement first. With a repeated name the later
// elements are reached through Elements, not through this method.
CUnicodeString CSheetProperties::GetElementXml(const CUnicodeString& name) const
{
    for (const auto& element : Elements)
        if (element.first == name)
            return element.second;
    KORV_INTERNAL_ERROR();
}

// Appends without looking for the name, so repeated elements stay separate and the order of the
// calls becomes the order in the archive.
void CSheetProperties::AddElement(const CUnicodeString& name, const CUnicodeString& xml)
{
    Elements.emplace_back(name, xml);
}

// The attribute set is built on the SpreadsheetML namespace table, the same one that Serialize
// passes when it loads a replacement.
CAttributeSetProperties::CAttributeSetProperties() : Attributes(SpreadsheetMLNamespaces) {}

void CAttributeSetProperties::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        StoreXmlAttributes(ar, Attributes);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        Attributes = LoadXmlAttributes(ar, SpreadsheetMLNamespaces);
    });
}

CCellProperties::CCellProperties() : CellAttributes(SpreadsheetMLNamespaces), FormulaAttributes(SpreadsheetMLNamespaces)
{
}

// Recursive through the covered cells: WriteObject and ReadObject handle further CCellProperties
// objects, which bring their own attributes, value and formula.
void CCellProperties::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        StoreXmlAttributes(ar, CellAttributes);
        ar << Value;
        StoreXmlAttributes(ar, FormulaAttributes);
        ar << Formula << static_cast<std::int32_t>(CoveredCells.size());
        for (const auto& [offset, properties] : CoveredCells)
        {
            ar << static_cast<std::int32_t>(offset.x) << static_cast<std::int32_t>(offset.y);
            ar.WriteObject(properties.Get());
        }
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CXMLAttributes cellAttributes = LoadXmlAttributes(ar, SpreadsheetMLNamespaces);
        CUnicodeString value;
        ar >> value;
        CXMLAttributes formulaAttributes = LoadXmlAttributes(ar, SpreadsheetMLNamespaces);
        CUnicodeString formula;
        std::int32_t count = 0;
        // The divisor 9 is two 4-byte coordinates plus at least one byte for the object. With 90
        // bytes left a count of 10 passes and 11 is refused.
        ar >> formula >> count;
        // Each entry takes at least its two coordinates and an object name.
        ar.Check(count >= 0 && count <= ar.BytesRemaining() / 9);
        std::vector<std::pair<Korv::CPoint, Korv::CPtr<CCellProperties>>> covered;
        for (std::int32_t i = 0; i < count; ++i)
        {
            std::int32_t dx = 0, dy = 0;
            ar >> dx >> dy;
            Korv::CPtr<CCellProperties> properties = ar.ReadObject<CCellProperties>();
            // The same rule as CheckOffset, but a breach here comes from the stored data and is
            // reported through the archive, not as an internal error. A null object is refused
            // too, as in AddCoveredCell.
            ar.Check(properties && dx >= 0 && dy >= 0 && (dx != 0 || dy != 0));
            covered.emplace_back(Korv::CPoint(dx, dy), properties);
        }
        CellAttributes = cellAttributes;
        Value = std::move(value);
        FormulaAttributes = formulaAttributes;
        Formula = std::move(formula);
        CoveredCells = std::move(covered);
    });
}

// On a miss the constant is returned instead of the local, so the result does not depend on what a
// failed lookup leaves in it.
int CCellProperties::GetCellType() const
{
    CUnicodeString name;
    int type = cellTypeNumber;
    if (!CellAttributes.FindAttribute(u"t", name) || !GetCellTypeValue(name, type))
        return cellTypeNumber;
    return type;
}

// An offset that is already present gets the new object in its old place, so an offset added here
// is held once and the stored order does not change.
void CCellProperties::AddCoveredCell(CCellProperties* properties, const Korv::CSize& offset)
{
    if (!properties)
        KORV_INTERNAL_ERROR();
    CheckOffset(offset);
    // The size becomes a point with cx as x and cy as y: the cell two columns right and one row
    // down has the key (2, 1).
    const Korv::CPoint key(offset.cx, offset.cy);
    for (auto& entry : CoveredCells)
        if (entry.first == key)
        {
            entry.second = properties;
            return;
        }
    CoveredCells.emplace_back(key, Korv::CPtr<CCellProperties>(properties));
}

// Returns null when no cell was added for a valid offset; an invalid offset is an internal error,
// as when adding.
Korv::CPtr<CCellProperties> CCellProperties::GetCoveredCell(const Korv::CSize& offset) const
{
    CheckOffset(offset);
    const Korv::CPoint key(offset.cx, offset.cy);
    for (const auto& entry : CoveredCells)
        if (entry.first == key)
            return entry.second;
    return nullptr;
}

void CCommentProperties::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << Author << Guid;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CUnicodeString author, guid;
        ar >> author >> guid;
        Author = std::move(author);
        Guid = std::move(guid);
    });
}

void RegisterXlsxAttributes()
{
    Korv::RegisterClass<CSheetProperties>(sheetPropertiesName);
    Korv::RegisterClass<CRowProperties>(rowPropertiesName);
    Korv::RegisterClass<CCellProperties>(cellPropertiesName);
    Korv::RegisterClass<CHyperlinkProperties>(hyperlinkPropertiesName);
    // This name is for the class. The attribute on a comment body is looked up under
    // commentPropertiesName, which is a different string.
    Korv::RegisterClass<CCommentProperties>(commentPropertiesClassName);
    Korv::RegisterClass<CBlankCells>(blankCellsName);
}

void UnregisterXlsxAttributes()
{
    Korv::UnregisterCreateObjectFunction(typeid(CBlankCells));
    Korv::UnregisterCreateObjectFunction(typeid(CCommentProperties));
    Korv::UnregisterCreateObjectFunction(typeid(CHyperlinkProperties));
    Korv::UnregisterCreateObjectFunction(typeid(CCellProperties));
    Korv::UnregisterCreateObjectFunction(typeid(CRowProperties));
    Korv::UnregisterCreateObjectFunction(typeid(CSheetProperties));
}
} // namespace OXml
