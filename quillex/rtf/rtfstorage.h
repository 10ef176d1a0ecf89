// The attribute objects in which an RTF import keeps what the text model cannot hold, so that an
// export gives the source back around the edited text: block and run properties, the header,
// destination groups, marks, fields, pictures in their source encoding and whole shapes. Each is
// registered by name and archived inside the document archive: Serialize runs Transfer, the
// class's archive form, and takes an archive cut short as damage.
#pragma once

#include "rtf/rtfheadertables.h"
#include "rtf/rtfstoredproperties.h"

#include "general/imagefetcher.h"
#include "general/rangedexport.h"
#include "word/wordforeignstories.h"
#include "word/commentproperties.h"
#include "word/pagesetup.h"
#include "word/wordstorages.h"

#include <text/textattribute.h>

#include <korv/containers.h>
#include <korv/object.h>

#include <cstdint>

namespace Rtf
{
inline constexpr const char16_t* tagStorageClassName = u"ZVK.Qlx.Rtf.Tag";
inline constexpr const char16_t* headerStorageClassName = Quillex::rtfHeaderStorageClassName;
inline constexpr const char16_t* destinationStorageClassName = u"ZVK.Qlx.Rtf.Destination";
inline constexpr const char16_t* bookmarkStorageClassName = u"ZVK.Qlx.Rtf.Bookmark";
inline constexpr const char16_t* fieldStorageClassName = u"ZVK.Qlx.Rtf.Field";
inline constexpr const char16_t* pictureStorageClassName = u"ZVK.Qlx.Rtf.Pict";
inline constexpr const char16_t* dualPictureStorageClassName = u"ZVK.Qlx.Rtf.Shppict";
inline constexpr const char16_t* shapeStorageClassName = u"ZVK.Qlx.Rtf.Shape";

using CByteArray = Korv::CArray<std::uint8_t>;

// Kept with the document only: copies for another place get none.
class CKeptAttribute : public virtual Text::ITextAttribute
{
public:
    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
};

// Block kinds in the export tree's numbering.
enum TBlockKind : std::int32_t
{
    bkSection = 1,
    bkRow = 3,
    bkCell = 4,
    bkParagraph = 5
};

class CBlockStorage : public CKeptAttribute, public Quillex::IKeptBlockKind, public Quillex::IKeptPageWords
{
public:
    CBlockStorage() = default;
    CBlockStorage(std::int32_t kind, const CPropertySet& properties);
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);
    int GetKeptBlockKind() const override { return kind; }
    bool HasTitlePage() const override;
    // A section's \pgwsxn, \pghsxn and \lndscpsxn.
    Quillex::CKeptPageWords GetPageWords() const override;

    std::int32_t kind = 0;
    CStoredProperties properties;
};

class CTagStorage : public CKeptAttribute
{
public:
    CTagStorage() = default;
    CTagStorage(const Korv::CUnicodeString& name, const CValue& value) : name(name), value(value) {}
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    Korv::CUnicodeString name;
    CValue value;
};

class CHeaderStorage : public CKeptAttribute, public Quillex::IKeptPageWords
{
public:
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);
    // The document's \paperw, \paperh and \landscape.
    Quillex::CKeptPageWords GetPageWords() const override;

    CStoredProperties headerSettings;
    CStoredProperties documentProperties;
    Korv::CArray<CDestinationRecord> destinations; // in source order
    CHeaderTables tables;
};

// One destination group held as source; opens at its id among objects of one place.
class CDestinationStorage : public Quillex::CRangedObject, public Quillex::IKeptSourceText
{
public:
    CDestinationStorage() = default;
    explicit CDestinationStorage(const CDestinationRecord& record) : record(record) {}
    int GetSortKey() override { return record.id; }
    const Korv::CString& GetSourceText() const override { return record.text; }
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    CDestinationRecord record;
};

// A protection or annotation-reference mark: "prot" or "atrf" before "start" and "end".
class CBookmarkStorage : public Quillex::CRangedObject, public Quillex::ICommentRange
{
public:
    CBookmarkStorage() = default;
    CBookmarkStorage(const Korv::CUnicodeString& name, const Korv::CUnicodeString& prefix)
        : name(name), prefix(prefix)
    {
    }
    // Opens after every other object of the same place.
    int GetSortKey() override { return INT32_MAX; }
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    // An annotation-reference mark covers the comment whose "atnref" names it, once the import
    // has linked them (LinkCommentRanges).
    bool GetCommentMark(Quillex::CWordStoryMark& mark) const override;

    Korv::CUnicodeString name;
    Korv::CUnicodeString prefix;
    // The comment's index; -1 when none. Not archived: a loaded document keeps the names alone.
    int commentIndex = -1;
};

// A field with the character properties in force at its "field" word.
class CRtfFieldStorage : public Quillex::CFieldStorage
{
public:
    CRtfFieldStorage() = default;
    CRtfFieldStorage(int fieldType, const CPropertySet& properties);
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    CStoredProperties properties;
};

enum TCutKind : std::int32_t
{
    ckPicture = 0, // of a shape: its picture; of a picture: nothing cut
    ckShapeText = 1,
    ckWordArt = 2
};

// A picture group's source from just after "pict" to just before its closing brace.
class CPictureStorage : public Quillex::IImageFetcher
{
public:
    int GetImageType() override { return imageType; }
    Text::measure GetWidth() override { return width; }
    Text::measure GetHeight() override { return height; }
    // The kept bytes decoded when the type is the stored one, else converted.
    void WriteImage(int type, Korv::CBaseFile* file) override;
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    CByteArray data;
    std::int32_t imageType = 0;
    std::int32_t cutKind = ckPicture;
    std::int32_t cutPosition = -1; // the placeholder byte of a cut WordArt text
    std::int32_t wordArtId = -1;
    Text::measure width;
    Text::measure height;
};

// A shppict picture and its nonshppict alternative, when the source had one.
class CDualPictureStorage : public CPictureStorage
{
public:
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    Korv::CPtr<CPictureStorage> alternative;
};

struct CShapeCut
{
    std::int32_t kind = ckPicture;
    std::int32_t position = -1; // the placeholder byte in the shape's data
    std::int32_t id = -1;
};

// A drawing shape's source: "{\", its word, a space and the group's bytes, one placeholder byte 0
// at each cut. The picture calls go to the shape's picture.
class CShapeStorage : public Quillex::IImageFetcher
{
public:
    int GetImageType() override;
    Text::measure GetWidth() override;
    Text::measure GetHeight() override;
    void WriteImage(int type, Korv::CBaseFile* file) override;
    void Serialize(Korv::CArchive& ar) override;
    void Transfer(Korv::CArchive& ar);

    void AddCut(std::int32_t id, std::int32_t kind);
    void SetPicture(CPictureStorage* picture);

    CByteArray data;
    Korv::CArray<CShapeCut> cuts;
    Korv::CPtr<CPictureStorage> picture;
};

void RegisterRtfStorages();
void UnregisterRtfStorages();
} // namespace Rtf
