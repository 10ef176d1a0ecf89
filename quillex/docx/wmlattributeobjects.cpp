/*
 * Carries pieces of WordprocessingML inside a text document: ranges, kept elements, fields and
 * pictures that are still packed in their package. The attributes and fields save and load in one
 * Serialize method each, which handles a version first and then the same values in the same order
 * both ways. The attributes read into local values and take them over after the last read, so a
 * load that throws leaves them unchanged. Pictures are unpacked when their bytes are first needed.
 * The two functions at the end register and unregister the classes and must list the same ones.
 */
#include "docx/wmlattributeobjects.h"

#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>
#include <climits>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;
using CStrings = Korv::CArray<CUnicodeString>;
} // namespace

// An empty object for Serialize to fill. The attributes need their namespace table even when
// empty, and it is the same one that loading uses.
CStructureRangeAttribute::CStructureRangeAttribute() : attributes(WordprocessingMLNamespaces) {}

CStructureRangeAttribute::CStructureRangeAttribute(int order_, int level_, const CUnicodeString& elementName_,
                                                   const CXMLAttributes& attributes_, const CStrings& keptXml_,
                                                   const CUnicodeString& contentElementName_)
    : order(order_), level(level_), elementName(elementName_), attributes(attributes_), keptXml(keptXml_),
      contentElementName(contentElementName_)
{
}

void CStructureRangeAttribute::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The order of these writes is the stored format: a change here needs the same change in
        // the load below, and a new version number.
        ar.SerializeVersion(0);
        ar << static_cast<std::int32_t>(order);
        ar.WriteSmallValue(level);
        ar << elementName;
        StoreXmlAttributes(ar, attributes);
        ar << keptXml << contentElementName;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        std::int32_t newOrder = 0;
        ar >> newOrder;
        const int newLevel = ar.ReadSmallValue();
        CUnicodeString newName;
        ar >> newName;
        CXMLAttributes newAttributes = LoadXmlAttributes(ar, WordprocessingMLNamespaces);
        CStrings newKept;
        CUnicodeString newContent;
        ar >> newKept >> newContent;
        // Reached only when all reads have succeeded, so the members are never a mix of old and
        // loaded values.
        order = newOrder;
        level = newLevel;
        elementName = std::move(newName);
        attributes = newAttributes;
        keptXml = std::move(newKept);
        contentElementName = std::move(newContent);
    });
}

CCrossLevelRangeAttribute::CCrossLevelRangeAttribute(int order_, const CUnicodeString& startXml_,
                                                     const CUnicodeString& endElementName_, int id_)
    : order(order_), startXml(startXml_), endElementName(endElementName_), id(id_)
{
}

// Only the end element name tells a comment range from other ranges. For the others the mark is
// left untouched, so callers must look at the result first.
bool CCrossLevelRangeAttribute::GetCommentMark(Quillex::CWordStoryMark& mark) const
{
    if (endElementName != u"w:commentRangeEnd")
        return false;
    mark = {Quillex::wordMarksDocx, Quillex::wordStoryComment, id};
    return true;
}

CUnicodeString CCrossLevelRangeAttribute::GetName()
{
    // Drops "End" and adds the id: w:commentRangeEnd with id 4 gives "w:commentRange.4".
    CUnicodeString name = endElementName;
    name.Replace(u"End", u"");
    return name + u"." + Korv::UnicodeStr(id);
}

void CCrossLevelRangeAttribute::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << static_cast<std::int32_t>(order) << startXml << endElementName << static_cast<std::int32_t>(id);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        std::int32_t newOrder = 0;
        std::int32_t newId = 0;
        CUnicodeString newStart;
        CUnicodeString newEnd;
        ar >> newOrder >> newStart >> newEnd >> newId;
        order = newOrder;
        startXml = std::move(newStart);
        endElementName = std::move(newEnd);
        id = newId;
    });
}

CObjectAttribute::CObjectAttribute(int level_, const CUnicodeString& elementXml_, const CStrings& auxNames_)
    : level(level_), elementXml(elementXml_), auxNames(auxNames_)
{
}

int CObjectAttribute::GetSortKey()
{
    // No key can be greater, and the level of the object has no influence on it.
    return INT_MAX;
}

CUnicodeString CObjectAttribute::GetAuxName(int index) const
{
    if (index < 0 || index >= auxNames.GetSize())
        KORV_INTERNAL_ERROR();
    return auxNames[index];
}

void CObjectAttribute::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(1);
        ar.WriteSmallValue(level);
        ar << elementXml << auxNames;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        const int version = ar.SerializeVersion(1);
        const int newLevel = ar.ReadSmallValue();
        CUnicodeString newXml;
        CStrings newNames;
        ar >> newXml;
        // Version 0 has no names. The list then stays empty and replaces whatever the object held
        // before.
        if (version >= 1)
            ar >> newNames;
        level = newLevel;
        elementXml = std::move(newXml);
        auxNames = std::move(newNames);
    });
}

CDocxFieldStorage::CDocxFieldStorage(const CUnicodeString& beginXml_, int order)
    : CFieldStorage(order), beginXml(beginXml_)
{
}

void CDocxFieldStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        // The base part comes before beginXml, in the store and in the load.
        CFieldStorage::Serialize(ar);
        ar << beginXml;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        CFieldStorage::Serialize(ar);
        ar >> beginXml;
    });
}

CSimpleFieldStorage::CSimpleFieldStorage() : m_element(new CStructureRangeAttribute) {}

// The field and its element share one order. The content element name is empty because the runs
// stand directly inside w:fldSimple.
CSimpleFieldStorage::CSimpleFieldStorage(int order, const CXMLAttributes& attributes, const CStrings& keptXml)
    : CFieldStorage(order), m_element(new CStructureRangeAttribute(order, 1, u"w:fldSimple", attributes, keptXml, {}))
{
}

void CSimpleFieldStorage::Serialize(Korv::CArchive& ar)
{
    // Both directions go through the element, which also has to exist before a load because it is
    // filled in place.
    if (!m_element)
        KORV_INTERNAL_ERROR();
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        // The element comes before the base part here, the reverse of CDocxFieldStorage, and
        // loading depends on that order.
        m_element->Serialize(ar);
        CFieldStorage::Serialize(ar);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        m_element->Serialize(ar);
        CFieldStorage::Serialize(ar);
    });
}

// Keeps the package and the entry name only. Nothing is unpacked here, so a damaged entry does not
// show until the bytes are asked for.
CWmlImageStorage::CWmlImageStorage(int type, const Korv::CPtr<Quillex::CFileStorage>& package,
                                   const Korv::CUnicodeString& entry)
    : m_package(package), m_entry(entry)
{
    if (type == Quillex::imageNone || !package)
        KORV_INTERNAL_ERROR();
    imageType = type;
}

void CWmlImageStorage::Inflate()
{
    // No package means that the bytes are already in place, or that the object was made without
    // one, so repeated calls cost nothing.
    if (!m_package)
        return;
    const std::string bytes = CPackageFiles::InflateEntry(*m_package, m_entry);
    file.bytes.SetSize(static_cast<int>(bytes.size()));
    std::copy(bytes.begin(), bytes.end(), file.bytes.Data());
    // Released only after the copy. If unpacking throws, the package is still set and the next
    // call tries again.
    m_package = nullptr;
}

const Korv::CArray<unsigned char>& CWmlImageStorage::GetBytes()
{
    // Must come before the return: until then the bytes are empty. An error in unpacking goes on
    // to the caller.
    Inflate();
    return file.bytes;
}

void CWmlImageStorage::WriteImage(int type, Korv::CBaseFile* output)
{
    Inflate();
    CImageStorage::WriteImage(type, output);
}

void CWmlImageStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // The base class stores the bytes, not the package, so they must be unpacked first. A
        // damaged entry does not stop the save of the whole document; other exceptions still pass.
        try
        {
            Inflate();
        }
        catch (const Zlib::CZipArchiveException&)
        {
            m_package = nullptr; // a damaged entry is a picture without bytes, as it was unreadable
        }
    }
    CImageStorage::Serialize(ar);
}

// Turns w:bookmarkStart into w:bookmarkEnd. A name without "Start" comes back unchanged.
CUnicodeString GetRangeEndElementName(const CUnicodeString& startName)
{
    CUnicodeString name = startName;
    name.Replace(u"Start", u"End");
    return name;
}

void RegisterWmlAttributeObjects()
{
    Korv::RegisterClass<CStructureRangeAttribute>(structureRangeAttributeClassName);
    Korv::RegisterClass<CCrossLevelRangeAttribute>(crossLevelRangeAttributeClassName);
    Korv::RegisterClass<CObjectAttribute>(objectAttributeClassName);
    Korv::RegisterClass<CDocxFieldStorage>(docxFieldStorageClassName);
    Korv::RegisterClass<CSimpleFieldStorage>(simpleFieldStorageClassName);
    Korv::RegisterClass<CWmlImageStorage>(wmlImageStorageClassName);
}

// Undoes the registration in reverse order, by type where registering also gave a name.
void UnregisterWmlAttributeObjects()
{
    Korv::UnregisterCreateObjectFunction(typeid(CWmlImageStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CSimpleFieldStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CDocxFieldStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CObjectAttribute));
    Korv::UnregisterCreateObjectFunction(typeid(CCrossLevelRangeAttribute));
    Korv::UnregisterCreateObjectFunction(typeid(CStructureRangeAttribute));
}
} // namespace OXml
