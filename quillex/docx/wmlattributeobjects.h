// What the DOCX importer keeps of WordprocessingML constructs the engine cannot model, attached to
// the text they cover so that the writer can put the construct back around the edited text. The
// archive forms are part of stored documents.
#pragma once

#include "general/storage.h"
#include "word/wordforeignstories.h"
#include "word/wordstorages.h"

#include <xmltools/xmlattributes.h>

#include <korv/containers.h>
#include <korv/string.h>

namespace OXml
{
inline constexpr const char16_t* structureRangeAttributeClassName = u"ZVK.Qlx.Docx.StructureRangeAttribute";
inline constexpr const char16_t* crossLevelRangeAttributeClassName = u"ZVK.Qlx.Docx.CrossLevelRangeAttribute";
inline constexpr const char16_t* objectAttributeClassName = u"ZVK.Qlx.Docx.ObjectAttribute";
inline constexpr const char16_t* docxFieldStorageClassName = u"ZVK.Qlx.Docx.DocxFieldStorage";
inline constexpr const char16_t* simpleFieldStorageClassName = u"ZVK.Qlx.Docx.SimpleFieldStorage";
inline constexpr const char16_t* wmlImageStorageClassName = u"ZVK.Qlx.Docx.ImageStorage";

// An element that encloses content (w:sdt, w:customXml, w:smartTag, w:hyperlink, w:fldSimple).
// It stays with the text of the import: copied or moved text goes without it.
class CStructureRangeAttribute : public Quillex::CRangedObject
{
public:
    // The attributes resolve through the WordprocessingML prefixes.
    CStructureRangeAttribute();
    CStructureRangeAttribute(int order, int level, const Korv::CUnicodeString& elementName,
                             const CXMLAttributes& attributes, const Korv::CArray<Korv::CUnicodeString>& keptXml,
                             const Korv::CUnicodeString& contentElementName);

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    Korv::CPtr<Korv::IObject> Share() override { return nullptr; }
    int GetSortKey() override { return order; }
    void Serialize(Korv::CArchive& ar) override;

    int order = 0;
    int level = 0;
    Korv::CUnicodeString elementName;
    CXMLAttributes attributes;
    Korv::CArray<Korv::CUnicodeString> keptXml; // the kept property children, in the importer's order
    Korv::CUnicodeString contentElementName;    // empty when the content stands in the element itself
};

// A range opened by a start element and closed by an end element, perhaps at another level. Named
// after its end element and id, so that start and end are one object in the document.
class CCrossLevelRangeAttribute : public Quillex::CRangedObject, public Quillex::ICommentRange
{
public:
    CCrossLevelRangeAttribute() = default;
    CCrossLevelRangeAttribute(int order, const Korv::CUnicodeString& startXml,
                              const Korv::CUnicodeString& endElementName, int id);

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    bool SpansLevels() override { return true; }
    bool IsNamed() override { return true; }
    // The end element's name without "End", a full stop and the id: "w:bookmark.5".
    Korv::CUnicodeString GetName() override;
    int GetSortKey() override { return order; }
    void Serialize(Korv::CArchive& ar) override;
    // A comment range (w:commentRangeStart) covers the comment of its w:id.
    bool GetCommentMark(Quillex::CWordStoryMark& mark) const override;

    int order = 0;
    Korv::CUnicodeString startXml;
    Korv::CUnicodeString endElementName;
    int id = 0;
};

// An element kept whole, standing in the document as one object character or one paragraph. It
// follows moved text but not copies, and opens after every other ranged object at its place.
class CObjectAttribute : public Quillex::CRangedObject
{
public:
    CObjectAttribute() = default;
    CObjectAttribute(int level, const Korv::CUnicodeString& elementXml, const Korv::CArray<Korv::CUnicodeString>& auxNames);

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    int GetSortKey() override;
    void Serialize(Korv::CArchive& ar) override;

    // An index outside the names is an internal error.
    Korv::CUnicodeString GetAuxName(int index) const;

    int level = 0;
    Korv::CUnicodeString elementXml;
    Korv::CArray<Korv::CUnicodeString> auxNames; // aux bodies holding text found inside the element
};

// A complex field: its type holds the order number, its locked flag the begin element's w:fldLock.
class CDocxFieldStorage : public Quillex::CFieldStorage
{
public:
    CDocxFieldStorage() = default;
    CDocxFieldStorage(const Korv::CUnicodeString& beginXml, int order);

    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString beginXml; // the w:fldChar of type "begin"
};

// A simple field, holding the structure range of its w:fldSimple element (never null).
class CSimpleFieldStorage : public Quillex::CFieldStorage
{
public:
    CSimpleFieldStorage();
    CSimpleFieldStorage(int order, const CXMLAttributes& attributes, const Korv::CArray<Korv::CUnicodeString>& keptXml);

    void Serialize(Korv::CArchive& ar) override;

    const Korv::CPtr<CStructureRangeAttribute>& GetElement() const { return m_element; }

private:
    Korv::CPtr<CStructureRangeAttribute> m_element;
};

// A picture that came from a DOCX drawing, told apart by its class. One read from a zip package
// keeps the entry's name in the package's bytes and inflates it only when its bytes are wanted:
// written, archived or asked for; a text export never reads it.
class CWmlImageStorage : public Quillex::CImageStorage
{
public:
    CWmlImageStorage() = default;
    CWmlImageStorage(int type, const Korv::CPtr<Quillex::CFileStorage>& package, const Korv::CUnicodeString& entry);

    void WriteImage(int type, Korv::CBaseFile* output) override;
    void Serialize(Korv::CArchive& ar) override;
    // The picture's bytes, inflated now when they were not yet.
    const Korv::CArray<unsigned char>& GetBytes();

private:
    void Inflate();

    Korv::CPtr<Quillex::CFileStorage> m_package;
    Korv::CUnicodeString m_entry;
};

// The start element's name with every "Start" replaced by "End".
Korv::CUnicodeString GetRangeEndElementName(const Korv::CUnicodeString& startName);

// The six classes, in this order.
void RegisterWmlAttributeObjects();
void UnregisterWmlAttributeObjects();
} // namespace OXml
