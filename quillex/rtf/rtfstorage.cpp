/*
 * Stores, loads and answers queries about the kept RTF source objects. Each Transfer writes its
 * fields behind a version mark and reads them back in the same order, so a change on one side
 * needs the same change on the other. Values that a later export relies on, such as image types
 * and cut positions, are checked while loading and taken into the object only after the checks.
 * Shapes and pictures share one scheme: text cut out of the source leaves a 0 byte, and a recorded
 * position points at it.
 */
#include "rtf/rtfstorage.h"

#include "rtf/rtfpicturereader.h"

#include "general/imagetools.h"

#include <korv/archive.h>
#include <korv/exception.h>

#include <typeinfo>

namespace Rtf
{
namespace
{
// A destination record: name length, flag, text length and id.
constexpr int minRecordBytes = 1 + 1 + 1 + 4;
// A cut record: kind, position and id.
constexpr int minCutBytes = 1 + 4 + 4;

// The count goes first and alone stands for an empty array, since &bytes[0] may not be formed when
// there is no element.
void StoreBytes(Korv::CArchive& ar, const CByteArray& bytes)
{
    ar.WriteCount(bytes.GetSize());
    if (bytes.GetSize() > 0)
        ar.Write(&bytes[0], bytes.GetSize());
}

// Mirror of StoreBytes. The argument 1 is the smallest archive size of one element, here a single
// byte.
CByteArray LoadBytes(Korv::CArchive& ar)
{
    int count = ar.ReadCount(1);
    CByteArray bytes;
    bytes.SetSize(count);
    if (count > 0)
        ar.Read(&bytes[0], count);
    return bytes;
}

// One function for both directions, so the order of unit and value cannot drift apart. The value
// travels as a 32-bit integer whatever the type of Value, hence the cast and the local variable.
void TransferMeasure(Korv::CArchive& ar, Text::measure& m)
{
    if (ar.IsStoring())
    {
        ar.WriteSmallValue(m.Unit);
        ar << static_cast<std::int32_t>(m.Value);
        return;
    }
    m.Unit = ar.ReadSmallValue();
    std::int32_t value = 0;
    ar >> value;
    m.Value = value;
}

// A placeholder byte: inside the data and 0.
bool IsPlaceholder(const CByteArray& data, std::int32_t position)
{
    return position >= 0 && position < data.GetSize() && data[position] == 0;
}
} // namespace

// The set is copied into parallel name and value lists, so the storage does not depend on the
// caller's set afterwards.
CBlockStorage::CBlockStorage(std::int32_t kind, const CPropertySet& set) : kind(kind)
{
    properties.Assign(set);
}

// Each match overwrites the result instead of adding to it: "titlepg" followed by "titlepg" with 0
// gives false, the other order gives true. A value that is not an integer, as for a word without a
// parameter, counts as on. Blocks other than sections give false even if they hold the word.
bool CBlockStorage::HasTitlePage() const
{
    // The last of repeated words counts, as when the section was read; "\titlepg0" turns it off.
    bool on = false;
    for (int i = 0; i < properties.names.GetSize(); ++i)
        if (properties.names[i] == u"titlepg")
            on = properties.values[i].GetType() != VT_Integer || properties.values[i].GetInteger() != 0;
    return kind == bkSection && on;
}

namespace
{
// The page words among kept properties, the last of repeated words counting; an orientation word
// with the parameter 0 turns it off.
Quillex::CKeptPageWords ReadPageWords(const CStoredProperties& properties, const char16_t* width,
                                      const char16_t* height, const char16_t* landscape)
{
    Quillex::CKeptPageWords words;
    // A size word without an integer value is passed over and leaves an earlier size standing:
    // 12240, then 15840, then a bare word gives 15840. Words that never occur leave the defaults
    // of CKeptPageWords.
    for (int i = 0; i < properties.names.GetSize() && i < properties.values.GetSize(); ++i)
    {
        const Korv::CUnicodeString& name = properties.names[i];
        const CValue& value = properties.values[i];
        const bool integer = value.GetType() == VT_Integer;
        if (name == width && integer)
            words.width = value.GetInteger();
        else if (name == height && integer)
            words.height = value.GetInteger();
        else if (name == landscape)
            words.landscape = !integer || value.GetInteger() != 0;
    }
    return words;
}
} // namespace

// Rows, cells and paragraphs get the default words even when a page word is among their
// properties.
Quillex::CKeptPageWords CBlockStorage::GetPageWords() const
{
    return kind == bkSection ? ReadPageWords(properties, u"pgwsxn", u"pghsxn", u"lndscpsxn") : Quillex::CKeptPageWords();
}

void CBlockStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

// The kind is stored as a small value before the properties, and loading takes whatever number is
// there.
void CBlockStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
        ar.WriteSmallValue(kind);
    else
        kind = ar.ReadSmallValue();
    properties.Serialize(ar);
}

void CTagStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

void CTagStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
        ar << name << value;
    else
        ar >> name >> value;
}

// The document-wide words have other names than a section's, and are looked up among the document
// properties, not the header settings.
Quillex::CKeptPageWords CHeaderStorage::GetPageWords() const
{
    return ReadPageWords(documentProperties, u"paperw", u"paperh", u"landscape");
}

void CHeaderStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

// Settings, document properties, destinations and tables follow each other without separators, so
// their order is the archive format.
void CHeaderStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    headerSettings.Serialize(ar);
    documentProperties.Serialize(ar);
    if (ar.IsStoring())
    {
        ar.WriteCount(destinations.GetSize());
        for (CDestinationRecord& r : destinations)
            r.Serialize(ar);
    }
    else
    {
        int count = ar.ReadCount(minRecordBytes);
        Korv::CArray<CDestinationRecord> loaded;
        // The reservation is capped so that a huge count in a damaged archive does not claim
        // memory up front; a longer genuine list still grows through Add.
        loaded.Reserve(std::min(count, Korv::CArchive::maxPreparedElements));
        for (int i = 0; i < count; ++i)
        {
            CDestinationRecord r;
            r.Serialize(ar);
            loaded.Add(std::move(r));
        }
        // The member is replaced only after the last record is read, so a failure midway leaves
        // the old list in place.
        destinations = std::move(loaded);
    }
    tables.Serialize(ar);
}

void CDestinationStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

void CDestinationStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    record.Serialize(ar);
}

// Protection marks and references not linked to a comment return false and leave the mark
// untouched. As the index starts at -1, the latter includes marks just loaded from an archive.
bool CBookmarkStorage::GetCommentMark(Quillex::CWordStoryMark& mark) const
{
    if (prefix != u"atrf" || commentIndex < 0)
        return false;
    mark = {Quillex::wordMarksWord, Quillex::wordStoryComment, commentIndex};
    return true;
}

void CBookmarkStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

void CBookmarkStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    ar.Transfer(name).Transfer(prefix);
}

CRtfFieldStorage::CRtfFieldStorage(int fieldType, const CPropertySet& set) : CFieldStorage(fieldType)
{
    properties.Assign(set);
}

void CRtfFieldStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

// The base class writes its own part between this class's version mark and the properties.
void CRtfFieldStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    CFieldStorage::Serialize(ar);
    properties.Serialize(ar);
}

// Asking for no type, or asking a picture whose own type is none, is a caller's error, so check
// GetImageType first. A request for the stored type only decodes the kept source and avoids a
// conversion.
void CPictureStorage::WriteImage(int type, Korv::CBaseFile* file)
{
    if (type == Quillex::imageNone || imageType == Quillex::imageNone)
        KORV_INTERNAL_ERROR();
    if (type == imageType)
        DecodePictureData(data, file);
    else
        Quillex::ConvertImage(this, type, file);
}

void CPictureStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

// Bytes, type, size and cut are stored in that order. Loading holds the bytes, type, cut kind and
// position in locals, because the position can only be judged against the newly loaded bytes, not
// those the object still has.
void CPictureStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
    {
        StoreBytes(ar, data);
        ar.WriteSmallValue(imageType);
        TransferMeasure(ar, width);
        TransferMeasure(ar, height);
        ar.WriteSmallValue(cutKind);
        ar << cutPosition << wordArtId;
        return;
    }
    CByteArray loaded = LoadBytes(ar);
    std::int32_t type = ar.ReadSmallValue();
    // Exporters name and convert pictures by their type: one they do not know is damage.
    ar.Check(type >= Quillex::imageNone && type <= Quillex::imageBmp);
    TransferMeasure(ar, width);
    TransferMeasure(ar, height);
    std::int32_t kind = ar.ReadSmallValue();
    std::int32_t position = 0;
    ar >> position >> wordArtId;
    // The writer puts the cut text back at its placeholder: nothing cut has no position, a
    // WordArt cut must lie on a placeholder inside the data.
    if (kind == ckPicture)
        ar.Check(position == -1);
    else
        ar.Check(kind == ckWordArt && IsPlaceholder(loaded, position));
    data = std::move(loaded);
    imageType = type;
    cutKind = kind;
    cutPosition = position;
}

void CDualPictureStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

// The picture's own part comes first, then a flag, then the alternative only if the flag is set.
void CDualPictureStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    CPictureStorage::Serialize(ar);
    bool hasAlternative = alternative != nullptr;
    ar.Transfer(hasAlternative);
    if (ar.IsStoring())
    {
        if (hasAlternative)
            ar.WriteObject(alternative.Get());
        return;
    }
    // Dropped before reading, so an object loaded without an alternative does not keep an earlier
    // one.
    alternative = nullptr;
    if (hasAlternative)
    {
        alternative = ar.ReadObject<CPictureStorage>();
        // The flag promised an object, so a null one means damage.
        ar.Check(alternative != nullptr);
    }
}

// A shape without a picture reports no image type and a default size; WriteImage then raises an
// internal error, so callers must ask for the type first.
int CShapeStorage::GetImageType()
{
    return picture ? picture->GetImageType() : Quillex::imageNone;
}

Text::measure CShapeStorage::GetWidth()
{
    return picture ? picture->GetWidth() : Text::measure{};
}

Text::measure CShapeStorage::GetHeight()
{
    return picture ? picture->GetHeight() : Text::measure{};
}

void CShapeStorage::WriteImage(int type, Korv::CBaseFile* file)
{
    if (!picture)
        KORV_INTERNAL_ERROR();
    picture->WriteImage(type, file);
}

// The position is taken before the byte is added: with 120 bytes of source the cut gets position
// 120 and the data grows to 121. The source before the cut must therefore already be in the data.
// Cuts added this way are in ascending order, as loading demands.
void CShapeStorage::AddCut(std::int32_t id, std::int32_t kind)
{
    cuts.Add(CShapeCut{kind, data.GetSize(), id});
    data.Add(0);
}

// The picture's cut needs no id, hence -1, because the shape itself holds the picture.
void CShapeStorage::SetPicture(CPictureStorage* p)
{
    picture = Korv::CPtr<CPictureStorage>(p);
    AddCut(-1, ckPicture);
}

void CShapeStorage::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { Transfer(ar); });
}

void CShapeStorage::Transfer(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    // No flag for the picture is archived. Both directions derive it from the cut kinds, so writer
    // and reader agree on whether an object follows the list.
    bool hasPictureCut = false;
    for (const CShapeCut& c : cuts)
        hasPictureCut |= c.kind == ckPicture;
    if (ar.IsStoring())
    {
        StoreBytes(ar, data);
        ar.WriteCount(cuts.GetSize());
        for (const CShapeCut& c : cuts)
        {
            ar.WriteSmallValue(c.kind);
            ar << c.position << c.id;
        }
        if (hasPictureCut)
            ar.WriteObject(picture.Get());
        return;
    }
    CByteArray loadedData = LoadBytes(ar);
    int count = ar.ReadCount(minCutBytes);
    Korv::CArray<CShapeCut> loadedCuts;
    loadedCuts.Reserve(std::min(count, Korv::CArchive::maxPreparedElements));
    // Reset because the loop above looked at the cuts the object held before loading.
    hasPictureCut = false;
    for (int i = 0; i < count; ++i)
    {
        CShapeCut c;
        c.kind = ar.ReadSmallValue();
        ar >> c.position >> c.id;
        // The writer fills each placeholder in turn: cuts lie on placeholders in ascending order
        // and are of a kind it knows.
        ar.Check(c.kind >= ckPicture && c.kind <= ckWordArt && IsPlaceholder(loadedData, c.position));
        // Strictly greater, so two cuts cannot share a placeholder: after a cut at 40, another at
        // 40 fails and one at 41 can pass.
        ar.Check(i == 0 || c.position > loadedCuts.Last().position);
        hasPictureCut |= c.kind == ckPicture;
        loadedCuts.Add(c);
    }
    Korv::CPtr<CPictureStorage> loadedPicture;
    if (hasPictureCut)
        loadedPicture = ar.ReadObject<CPictureStorage>();
    // Bytes, cuts and picture change together after all reading is done, so positions never refer
    // to another shape's data.
    data = std::move(loadedData);
    cuts = std::move(loadedCuts);
    picture = loadedPicture;
}

// Ties each class to the name it is created by, so this must run before a document with these
// objects is loaded. A new storage class needs a line here and one in UnregisterRtfStorages.
void RegisterRtfStorages()
{
    Korv::RegisterClass<CBlockStorage>(Quillex::rtfBlockStorageClassName);
    Korv::RegisterClass<CTagStorage>(tagStorageClassName);
    Korv::RegisterClass<CHeaderStorage>(headerStorageClassName);
    Korv::RegisterClass<CDestinationStorage>(destinationStorageClassName);
    Korv::RegisterClass<CBookmarkStorage>(bookmarkStorageClassName);
    Korv::RegisterClass<CRtfFieldStorage>(fieldStorageClassName);
    Korv::RegisterClass<CPictureStorage>(pictureStorageClassName);
    Korv::RegisterClass<CDualPictureStorage>(dualPictureStorageClassName);
    Korv::RegisterClass<CShapeStorage>(shapeStorageClassName);
}

// Removes by C++ type rather than by name, in the reverse order of registration.
void UnregisterRtfStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CShapeStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CDualPictureStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CPictureStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CRtfFieldStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CBookmarkStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CDestinationStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CHeaderStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CTagStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CBlockStorage));
}
} // namespace Rtf
