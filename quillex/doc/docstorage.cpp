/*
 * Keeps parts of a .doc document that are carried along as objects and saved through Korv
 * archives: formatting bytes, header structures, textbox and comment records, shape anchors,
 * inline pictures and field data. Each Serialize works both ways, and the loading half must read
 * in exactly the order the storing half writes. Values read are gathered in locals and moved into
 * the object's own members only after the reading succeeds. The shape and inline picture classes
 * also act as image fetchers, sharing one helper that either writes the picture as it is or has it
 * converted. RegisterDocKeptStorages ties the classes to their archive names and
 * UnregisterDocKeptStorages undoes it.
 */
#include "doc/docstorage.h"

#include "general/imagetools.h"
#include "general/memoryfilebuffer.h"
#include "officeart/bliptypes.h"

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>
#include <typeinfo>
#include <unordered_set>
#include <vector>

namespace Doc
{
namespace
{
constexpr int imageBufferSize = 4096;

// Bytes of a fixed record in an archive.
template <size_t N> void TransferFixed(Korv::CArchive& ar, std::array<std::uint8_t, N>& bytes)
{
    // No size goes into the archive, so N is itself part of the stored format: changing an array's
    // size shifts everything read after it.
    if (ar.IsStoring())
        ar.Write(bytes.data(), static_cast<int>(N));
    else
        ar.Read(bytes.data(), static_cast<int>(N));
}

// A 4-byte length of bytes that follow, checked against what the archive holds. An archive that
// cannot tell its length (a compressed document) gives them in pieces, so a false length never
// allocates more than the data holds.
Korv::CString ReadLengthAndBytes(Korv::CArchive& ar)
{
    // The most that is read in one step, 65536 bytes. A length of 150000 is read as 65536, 65536
    // and 18928 bytes.
    constexpr int piece = 1 << 16;
    std::uint32_t length = 0;
    ar >> length;
    // The length is unsigned in the archive but becomes an int below, so anything above INT32_MAX
    // is refused before the cast can turn it negative.
    ar.Check(static_cast<std::int64_t>(length) <= ar.BytesRemaining() && length <= INT32_MAX);
    const int count = static_cast<int>(length);
    Korv::CString bytes;
    // INT64_MAX stands for an unknown remainder, which makes the check above pass for any length
    // up to INT32_MAX. Reserving the whole count is therefore left to archives that could really
    // bound it.
    if (ar.BytesRemaining() != INT64_MAX)
        bytes.Reserve(count);
    // A length of zero skips the loop and gives an empty string.
    for (int done = 0; done < count;)
    {
        const int k = std::min(count - done, piece);
        bytes.SetLength(done + k);
        ar.Read(bytes.Buffer() + done, k);
        done += k;
    }
    return bytes;
}

// The counterpart of ReadLengthAndBytes: the same unsigned 4-byte length, then the bare bytes.
void WriteLengthAndBytes(Korv::CArchive& ar, const Korv::CString& bytes)
{
    ar << static_cast<std::uint32_t>(bytes.Length());
    ar.Write(bytes.Bytes(), bytes.Length());
}

// Callers compute in 64 bits, and the value is narrowed to int only here.
Text::measure Twips(std::int64_t value)
{
    return Text::measure{Text::unitTwip, static_cast<int>(value)};
}

// Writes the own type, or asks the image conversion for another.
template <class F> void WriteImageAs(Quillex::IImageFetcher* fetcher, int type, Korv::CBaseFile* file, F&& writeOwn)
{
    // An accepted type is never imageNone. A fetcher whose own type is imageNone can therefore
    // never match below, and its request goes to ConvertImage instead of writeOwn.
    if (type == Quillex::imageNone || !file)
        KORV_INTERNAL_ERROR();
    if (type != fetcher->GetImageType())
        Quillex::ConvertImage(fetcher, type, file);
    else
        writeOwn();
}
} // namespace

// Maps a picture record's type to the image type it can be written as. Both JPEG kinds count as
// imageJpeg, PICT gives imageNone and so is never written as its own type, and an unlisted type is
// taken for WMF.
int GetImageTypeOfRecord(int recordType)
{
    switch (recordType)
    {
    case Quillex::blipTypeEmf:
        return Quillex::imageEmf;
    case Quillex::blipTypeWmf:
        return Quillex::imageWmf;
    case Quillex::blipTypePict:
        return Quillex::imageNone;
    case Quillex::blipTypeJpeg:
    case Quillex::blipTypeCmykJpeg:
        return Quillex::imageJpeg;
    case Quillex::blipTypePng:
        return Quillex::imagePng;
    case Quillex::blipTypeDib:
        return Quillex::imageDib;
    case Quillex::blipTypeTiff:
        return Quillex::imageTiff;
    default:
        return Quillex::imageWmf;
    }
}

void CFormattingStorage::Serialize(Korv::CArchive& ar)
{
    // The version call comes first in both directions, so the sprms are reached at the same place
    // when loading.
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << sprms;
        return;
    }
    CByteList bytes;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        ar >> bytes;
    });
    sprms = std::move(bytes);
}

CHeaderStorage::CHeaderStorage() : m_structures(std::make_unique<CTableStreamData>())
{
}

CHeaderStorage::CHeaderStorage(const CTableStreamData& structures) : m_structures(std::make_unique<CTableStreamData>())
{
    structures.CopyTo(*m_structures);
}

// Packs the structures into a small file image in memory, stored as one counted block. Loading
// takes the block out first and parses it afterwards, so a bad block fails as an archive error
// while bad contents go through ReadOrCorrupt. The old structures stay until the new ones are
// fully read.
void CHeaderStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A FIB, then the structures, this one stream serving for the delayed pictures too.
        Korv::CMemoryFile file(1024);
        {
            Korv::CArchive image(&file, Korv::CArchive::store, imageBufferSize);
            CFib fib;
            fib.SetDefaults();
            // This first writing holds the FIB's place at the start, so that the structures land
            // behind it at their final positions.
            fib.Write(image);
            m_structures->Write(image, image, fib);
            // The FIB is settled only once the structures are written, so it is written again over
            // the first one. The position then returns to the end, leaving the archive where the
            // image really stops.
            const std::int64_t end = image.GetPosition();
            image.Seek(0);
            fib.Write(image);
            image.Seek(end);
            // The archive buffers its output, so it must be closed before file.ToString() below
            // takes the bytes.
            image.Close();
        }
        WriteLengthAndBytes(ar, file.ToString());
        return;
    }
    Korv::CString bytes;
    Korv::LoadOrBadArchive(ar, [&] { bytes = ReadLengthAndBytes(ar); });
    Quillex::CMemoryFileBuffer file(bytes.Bytes(), bytes.Length());
    Korv::CArchive image(&file, Korv::CArchive::load, imageBufferSize);
    auto structures = std::make_unique<CTableStreamData>();
    ReadOrCorrupt([&] {
        CFib fib;
        fib.Read(image);
        structures->Read(image, image, fib);
    });
    m_structures = std::move(structures);
}

// Copies ftxbxsSize bytes, so the pointer must reach that many; null is an internal error. The
// parameter hides the member of the same name, hence this->.
CTextboxStorage::CTextboxStorage(int partKind, int index, const std::uint8_t* ftxbxs)
    : Quillex::CAuxPartStorage(partKind, index)
{
    if (!ftxbxs)
        KORV_INTERNAL_ERROR();
    std::copy(ftxbxs, ftxbxs + ftxbxsSize, this->ftxbxs.begin());
}

void CTextboxStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        Quillex::CAuxPartStorage::Serialize(ar);
        TransferFixed(ar, ftxbxs);
        return;
    }
    std::array<std::uint8_t, ftxbxsSize> bytes{};
    Korv::LoadOrBadArchive(ar, [&] {
        Quillex::CAuxPartStorage::Serialize(ar);
        TransferFixed(ar, bytes);
    });
    ftxbxs = bytes;
}

// Both records are required and copied whole, atrdSize and atrdExtraSize bytes, so the caller's
// buffers need not outlive the call.
CCommentAnchor::CCommentAnchor(int index, const std::uint8_t* atrd, const std::uint8_t* atrdExtra) : index(index)
{
    if (!atrd || !atrdExtra)
        KORV_INTERNAL_ERROR();
    std::copy(atrd, atrd + atrdSize, this->atrd.begin());
    std::copy(atrdExtra, atrdExtra + atrdExtraSize, this->atrdExtra.begin());
}

// A value of -1 at offset 26 of the atrd means the comment has no mark of its own; the result is
// then false and mark is left untouched. Otherwise the mark is built from index alone.
bool CCommentAnchor::GetCommentMark(Quillex::CWordStoryMark& mark) const
{
    if (static_cast<std::int32_t>(GetLong(&atrd[26])) == -1)
        return false;
    mark = {Quillex::wordMarksWord, Quillex::wordStoryComment, index};
    return true;
}

// The name depends on index only: index 3 gives "Qlx.Doc.Comment.3", and two anchors with the same
// index share a name.
Korv::CUnicodeString CCommentAnchor::GetName()
{
    return Korv::CUnicodeString(u"Qlx.Doc.Comment.") + Korv::UnicodeStr(index);
}

// Searches the replies at any depth with its own stack rather than by recursion. The start itself
// is not compared, so in a proper tree a comment does not reach itself. Visited comments are not
// remembered: the walk ends only because the replies form no loop, a rule that AddReply and
// Serialize guard.
bool CCommentAnchor::Reaches(const CCommentAnchor* comment) const
{
    std::vector<const CCommentAnchor*> pending{this};
    while (!pending.empty())
    {
        const CCommentAnchor* current = pending.back();
        pending.pop_back();
        for (const auto& reply : current->m_replies)
        {
            if (reply.Get() == comment)
                return true;
            if (reply)
                pending.push_back(reply.Get());
        }
    }
    return false;
}

void CCommentAnchor::AddReply(CCommentAnchor* reply)
{
    // Refuses null, the comment itself, a reply already somewhere below it, and a reply whose own
    // tree holds this comment. The last would close a loop: with B below A, adding A to B is
    // refused because A reaches B.
    if (!reply || reply == this || Reaches(reply) || reply->Reaches(this))
        KORV_INTERNAL_ERROR();
    m_replies.Add(Korv::CPtr<CCommentAnchor>(reply));
}

namespace
{
// Whether a reply tree reaches one comment twice (or comes back to its root).
bool ReachesOneTwice(const CCommentAnchor* root, const Korv::CArray<Korv::CPtr<CCommentAnchor>>& replies)
{
    std::unordered_set<const CCommentAnchor*> seen{root};
    std::vector<const Korv::CArray<Korv::CPtr<CCommentAnchor>>*> pending{&replies};
    while (!pending.empty())
    {
        const auto* list = pending.back();
        pending.pop_back();
        for (const auto& reply : *list)
        {
            if (!reply)
                continue;
            if (!seen.insert(reply.Get()).second)
                return true;
            pending.push_back(&reply->GetReplies());
        }
    }
    return false;
}
} // namespace

void CCommentAnchor::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // Tested before anything is written, so a malformed tree puts no bytes of this comment
        // into the archive.
        if (ReachesOneTwice(this, m_replies))
            KORV_INTERNAL_ERROR();
        ar << static_cast<std::int32_t>(index);
        TransferFixed(ar, atrd);
        TransferFixed(ar, atrdExtra);
        ar.WriteCount(m_replies.GetSize());
        for (const auto& reply : m_replies)
            ar.WriteObject(reply.Get());
        return;
    }
    std::int32_t newIndex = 0;
    std::array<std::uint8_t, atrdSize> newAtrd{};
    std::array<std::uint8_t, atrdExtraSize> newExtra{};
    Korv::CArray<Korv::CPtr<CCommentAnchor>> replies;
    Korv::LoadOrBadArchive(ar, [&] {
        ar >> newIndex;
        TransferFixed(ar, newAtrd);
        TransferFixed(ar, newExtra);
        const int count = ar.ReadCount(2); // an empty name at least
        for (int i = 0; i < count; ++i)
            replies.Add(ar.ReadObject<CCommentAnchor>());
    });
    // Here the root's m_replies still holds its former value, so the new list is walked instead. A
    // reply leading back to this comment is caught because the root is in the seen set from the
    // start.
    if (ReachesOneTwice(this, replies))
        ar.BadArchive();
    index = newIndex;
    atrd = newAtrd;
    atrdExtra = newExtra;
    m_replies = std::move(replies);
}

// The fspa is required, the picture optional and copied. Without a picture the anchor reports
// imageNone and empty measures.
CShapeAnchor::CShapeAnchor(const std::uint8_t* fspa, const Quillex::CBlipRecord* picture)
{
    if (!fspa)
        KORV_INTERNAL_ERROR();
    std::copy(fspa, fspa + fspaSize, this->fspa.begin());
    if (picture)
        m_picture = std::make_unique<Quillex::CBlipRecord>(*picture);
}

CShapeAnchor::~CShapeAnchor() = default;

int CShapeAnchor::GetImageType()
{
    return m_picture ? GetImageTypeOfRecord(m_picture->GetType()) : Quillex::imageNone;
}

// xaLeft, yaTop, xaRight, yaBottom after the 4-byte spid.
Text::measure CShapeAnchor::GetWidth()
{
    // The right edge at offset 12 minus the left at offset 4: edges 1440 and 4320 give 2880 twips,
    // two inches. Widening first keeps the subtraction from overflowing an int.
    return m_picture ? Twips(std::int64_t{GetFspaLong(12)} - GetFspaLong(4)) : Text::measure{};
}

Text::measure CShapeAnchor::GetHeight()
{
    // The bottom edge at offset 16 minus the top at offset 8, in the same way.
    return m_picture ? Twips(std::int64_t{GetFspaLong(16)} - GetFspaLong(8)) : Text::measure{};
}

void CShapeAnchor::WriteImage(int type, Korv::CBaseFile* file)
{
    // The lambda runs only when the wanted type equals the picture's own, so the record's picture
    // is written unconverted.
    WriteImageAs(this, type, file, [&] {
        if (!m_picture)
            KORV_INTERNAL_ERROR();
        m_picture->WritePicture(*file);
    });
}

void CShapeAnchor::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        TransferFixed(ar, fspa);
        // Each optional part is preceded by a flag, so absence is stored explicitly and the loader
        // knows whether to read on.
        ar << (m_picture != nullptr);
        if (m_picture)
            m_picture->Write(ar);
        ar << (m_pictureData != nullptr);
        if (m_pictureData)
            m_pictureData->Write(ar);
        return;
    }
    std::array<std::uint8_t, fspaSize> newFspa{};
    std::unique_ptr<Quillex::CBlipRecord> picture;
    std::unique_ptr<CPictureData> data;
    Korv::LoadOrBadArchive(ar, [&] {
        TransferFixed(ar, newFspa);
        bool hasPicture = false;
        ar >> hasPicture;
        if (hasPicture)
        {
            // The record's constructor needs its header, so the header is read first. Kind and
            // length are checked before the constructor gets to read a body of that length.
            Quillex::CRecordHeader header;
            ar >> header.word >> header.length;
            ar.Check(Quillex::IsBlipHeader(header) && static_cast<std::int64_t>(header.length) <= ar.BytesRemaining());
            picture = std::make_unique<Quillex::CBlipRecord>(header, ar);
        }
        bool hasData = false;
        ar >> hasData;
        if (hasData)
        {
            data = std::make_unique<CPictureData>();
            data->Read(ar);
        }
    });
    fspa = newFspa;
    m_picture = std::move(picture);
    m_pictureData = std::move(data);
}

// Takes ownership of the data and refuses null.
CInlineShapeStorage::CInlineShapeStorage(std::unique_ptr<CPictureData> data) : m_data(std::move(data))
{
    if (!m_data)
        KORV_INTERNAL_ERROR();
}

CInlineShapeStorage::~CInlineShapeStorage() = default;

const CPictureData& CInlineShapeStorage::GetPictureData() const
{
    if (!m_data)
        KORV_INTERNAL_ERROR();
    return *m_data;
}

// An embedded picture's type comes from its record. A linked one is judged by its link name alone,
// without opening the file.
int CInlineShapeStorage::GetImageType()
{
    const CPictureData& data = GetPictureData();
    switch (data.GetPictureKind())
    {
    case CPictureData::kindEmbedded:
        return GetImageTypeOfRecord(data.GetPicture()->GetType());
    case CPictureData::kindLinked:
        return Quillex::ImageTypeFromPath(data.GetLinkName());
    default:
        return Quillex::imageNone;
    }
}

Text::measure CInlineShapeStorage::GetWidth()
{
    const CPictureData& data = GetPictureData();
    if (data.GetPictureKind() == CPictureData::kindNone)
        return {};
    // The scale is in thousandths: a goal width of 2880 at scale 500 gives 1440 twips. Multiplying
    // in 64 bits before dividing avoids overflow and loses only the final fraction.
    return Twips(std::int64_t{data.GetScaleX()} * data.GetGoalWidth() / 1000);
}

Text::measure CInlineShapeStorage::GetHeight()
{
    const CPictureData& data = GetPictureData();
    if (data.GetPictureKind() == CPictureData::kindNone)
        return {};
    // Same rule as the width, with the vertical scale and goal.
    return Twips(std::int64_t{data.GetScaleY()} * data.GetGoalHeight() / 1000);
}

void CInlineShapeStorage::WriteImage(int type, Korv::CBaseFile* file)
{
    WriteImageAs(this, type, file, [&] {
        const CPictureData& data = GetPictureData();
        switch (data.GetPictureKind())
        {
        case CPictureData::kindEmbedded:
            data.GetPicture()->WritePicture(*file);
            break;
        // Reached when the type asked for is the one the link name suggests; the request then ends
        // in a user exception.
        case CPictureData::kindLinked:
            // The linked file is never read from the local disk.
            Korv::ThrowUserException();
        default:
            KORV_INTERNAL_ERROR();
        }
    });
}

void CInlineShapeStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        GetPictureData().Write(ar);
        return;
    }
    // Read into a fresh object, so a failed load leaves the present data in place.
    auto data = std::make_unique<CPictureData>();
    Korv::LoadOrBadArchive(ar, [&] { data->Read(ar); });
    m_data = std::move(data);
}

void CDocFieldStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        Quillex::CFieldStorage::Serialize(ar);
        // flt is stored as 32 bits whatever the member's own type, matching newFlt on loading.
        ar << static_cast<std::int32_t>(flt) << fDiffer << fZombieEmbed << separatorSprms;
        return;
    }
    std::int32_t newFlt = 0;
    bool differ = false;
    bool zombie = false;
    CByteList sprms;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        Quillex::CFieldStorage::Serialize(ar);
        ar >> newFlt >> differ >> zombie >> sprms;
    });
    flt = newFlt;
    fDiffer = differ;
    fZombieEmbed = zombie;
    separatorSprms = std::move(sprms);
}

// Must run before archives holding these classes are read, since objects such as a comment's
// replies are created by class. A class added here needs its line in UnregisterDocKeptStorages
// too.
void RegisterDocKeptStorages()
{
    Korv::RegisterClass<CFormattingStorage>(formattingStorageClassName);
    Korv::RegisterClass<CHeaderStorage>(headerStorageClassName);
    Korv::RegisterClass<CTextboxStorage>(textboxStorageClassName);
    Korv::RegisterClass<CCommentAnchor>(commentAnchorClassName);
    Korv::RegisterClass<CShapeAnchor>(shapeAnchorClassName);
    Korv::RegisterClass<CInlineShapeStorage>(inlineShapeClassName);
    Korv::RegisterClass<CDocFieldStorage>(docFieldStorageClassName);
}

// Goes by type rather than by name, in the reverse order of registration.
void UnregisterDocKeptStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocFieldStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CInlineShapeStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CShapeAnchor));
    Korv::UnregisterCreateObjectFunction(typeid(CCommentAnchor));
    Korv::UnregisterCreateObjectFunction(typeid(CTextboxStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CHeaderStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CFormattingStorage));
}
} // namespace Doc
