// What a .doc import keeps in the document for the writer beside the source compound file (a
// Quillex::CCompoundFileStorage under Quillex::compoundFileStorageClassName): the unmapped sprms of runs, the
// source's table-stream structures, text-box and comment anchors, floating and inline shapes, and
// fields. (The block storage and the note anchor, which other formats make too, have files of
// their own.)
#pragma once

#include "doc/docartcontent.h"
#include "doc/docstrings.h"
#include "doc/docstructures.h"

#include "general/imagefetcher.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "word/wordforeignstories.h"
#include "word/wordstorages.h"

#include <text/textattribute.h>

#include <korv/object.h>

#include <array>
#include <memory>

namespace Doc
{
inline constexpr const char16_t* formattingStorageClassName = u"ZVK.Qlx.Doc.Formatting";
inline constexpr const char16_t* headerStorageClassName = u"ZVK.Qlx.Doc.Header";
inline constexpr const char16_t* textboxStorageClassName = u"ZVK.Qlx.Doc.Txbx";
inline constexpr const char16_t* commentAnchorClassName = u"ZVK.Qlx.Doc.Comment";
inline constexpr const char16_t* shapeAnchorClassName = u"ZVK.Qlx.Doc.Shape";
inline constexpr const char16_t* inlineShapeClassName = u"ZVK.Qlx.Doc.InlineShape";
inline constexpr const char16_t* docFieldStorageClassName = u"ZVK.Qlx.Doc.Field";
// The text of a drawing's shapes, kept as aux strings under this name followed by the shape's index
// (WordArt under the name alone).
inline constexpr const char16_t* shapeTextAttributeName = u"ZVK.Qlx.Doc.SpTxt";

// A run's sprms that the import neither maps nor drops; text inserted next to the run takes it.
class CFormattingStorage : public virtual Text::ITextAttribute
{
public:
    CFormattingStorage() = default;
    explicit CFormattingStorage(const CByteList& sprms) : sprms(sprms) {}

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    Korv::CPtr<Korv::IObject> GetValueForInsertedText(Text::ITextDocument*, Text::ITextPosition*,
                                                      Text::ITextPosition*) override
    {
        return Korv::CPtr<Korv::IObject>(this);
    }
    void Serialize(Korv::CArchive& ar) override;

    CByteList sprms;
};

// The source's table-stream structures, archived as a small table stream headed by a FIB.
class CHeaderStorage : public virtual Text::ITextAttribute
{
public:
    CHeaderStorage();
    // Takes a copy of the structures.
    explicit CHeaderStorage(const CTableStreamData& structures);

    Korv::CPtr<Korv::IObject> Duplicate() override { return nullptr; }
    void Serialize(Korv::CArchive& ar) override;

    const CTableStreamData& GetStructures() const { return *m_structures; }

private:
    std::unique_ptr<CTableStreamData> m_structures;
};

// A text box's aux body: its story and index, and its FTXBXS as it stood in the source.
class CTextboxStorage : public Quillex::CAuxPartStorage
{
public:
    static constexpr int ftxbxsSize = 22;

    CTextboxStorage() = default;
    CTextboxStorage(int partKind, int index, const std::uint8_t* ftxbxs);

    void Serialize(Korv::CArchive& ar) override;

    std::array<std::uint8_t, ftxbxsSize> ftxbxs{};
};

// A comment over its range, with its source records and the anchors of its replies.
class CCommentAnchor : public Quillex::CRangedObject, public Quillex::ICommentRange
{
public:
    static constexpr int atrdSize = 30;
    static constexpr int atrdExtraSize = 18;

    CCommentAnchor() = default;
    CCommentAnchor(int index, const std::uint8_t* atrd, const std::uint8_t* atrdExtra);

    bool IsNamed() override { return true; }
    // "Qlx.Doc.Comment." and the index.
    Korv::CUnicodeString GetName() override;
    int GetSortKey() override { return index; }
    // A reply tree that reaches one comment twice is "ERR_BAD_ARCHIVE" on loading.
    void Serialize(Korv::CArchive& ar) override;

    // A reply already in this comment's tree (or the comment itself) is an internal error.
    void AddReply(CCommentAnchor* reply);
    // A comment whose ATRD names a range (a bookmark tag other than -1) covers that range.
    bool GetCommentMark(Quillex::CWordStoryMark& mark) const override;
    const Korv::CArray<Korv::CPtr<CCommentAnchor>>& GetReplies() const { return m_replies; }

    int index = 0;
    std::array<std::uint8_t, atrdSize> atrd{};
    std::array<std::uint8_t, atrdExtraSize> atrdExtra{};

private:
    bool Reaches(const CCommentAnchor* comment) const;
    Korv::CArray<Korv::CPtr<CCommentAnchor>> m_replies;
};

// The picture type a picture record's type stands for.
int GetImageTypeOfRecord(int recordType);

// A floating shape: its FSPA, a copy of its picture record and the inline picture data that
// followed its anchor in the source.
class CShapeAnchor : public Quillex::IImageFetcher
{
public:
    static constexpr int fspaSize = 26;

    CShapeAnchor() = default;
    // The picture record, when given, is copied.
    CShapeAnchor(const std::uint8_t* fspa, const Quillex::CBlipRecord* picture);
    ~CShapeAnchor() override;

    int GetImageType() override;
    Text::measure GetWidth() override;
    Text::measure GetHeight() override;
    void WriteImage(int type, Korv::CBaseFile* file) override;
    void Serialize(Korv::CArchive& ar) override;

    // Takes the data over, replacing what was held.
    void SetPictureData(std::unique_ptr<CPictureData> data) { m_pictureData = std::move(data); }
    const CPictureData* GetPictureData() const { return m_pictureData.get(); }
    const Quillex::CBlipRecord* GetPicture() const { return m_picture.get(); }
    std::int32_t GetFspaLong(int offset) const { return static_cast<std::int32_t>(GetLong(&fspa[static_cast<size_t>(offset)])); }

    std::array<std::uint8_t, fspaSize> fspa{};

private:
    std::unique_ptr<Quillex::CBlipRecord> m_picture;
    std::unique_ptr<CPictureData> m_pictureData;
};

// An inline picture: its picture data.
class CInlineShapeStorage : public Quillex::IImageFetcher
{
public:
    CInlineShapeStorage() = default;
    explicit CInlineShapeStorage(std::unique_ptr<CPictureData> data);
    ~CInlineShapeStorage() override;

    int GetImageType() override;
    Text::measure GetWidth() override;
    Text::measure GetHeight() override;
    // A linked picture reads no local file: the user exception, as a failed conversion.
    void WriteImage(int type, Korv::CBaseFile* file) override;
    void Serialize(Korv::CArchive& ar) override;

    const CPictureData& GetPictureData() const;

private:
    std::unique_ptr<CPictureData> m_data;
};

// A field of the source: its field type, its end mark's flags and the separator's sprms; its
// order key is the source position of its begin mark.
class CDocFieldStorage : public Quillex::CFieldStorage
{
public:
    static constexpr int noFieldType = -2;

    CDocFieldStorage() = default;
    CDocFieldStorage(int flt, int orderKey) : Quillex::CFieldStorage(orderKey), flt(flt) {}

    void Serialize(Korv::CArchive& ar) override;

    int flt = noFieldType;
    bool fDiffer = false;
    bool fZombieEmbed = false;
    CByteList separatorSprms;
};

void RegisterDocKeptStorages();
void UnregisterDocKeptStorages();
} // namespace Doc
