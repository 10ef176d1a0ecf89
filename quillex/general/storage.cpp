/*
 * Loads, writes and archives the storage objects that keep a whole file, a source compound file or
 * a picture, and registers the storage classes. Loading reads into local variables and moves them
 * into the object at the end, so a read that fails part way leaves the old contents in place. The
 * compound file storage inherits the byte handling of CFileStorage, while the picture storage
 * holds one as a member. Archive fields are read in the order they were written, so the two halves
 * of a Serialize have to change together.
 */
#include "general/storage.h"

#include "general/imagetools.h"

#include <korv/exception.h>

#include <algorithm>
#include <string>

namespace Quillex
{
namespace
{
// Bytes of unknown extent arrive in pieces, so a false count never allocates more than the data holds.
constexpr int bytePiece = 1 << 16;

void ReadBytes(Korv::CArchive& ar, int count, Korv::CArray<unsigned char>& bytes)
{
    // INT64_MAX stands for an archive that cannot tell how much is left. The count is then
    // unproven, and memory grows with the loop instead of being reserved at once.
    if (ar.BytesRemaining() != INT64_MAX)
        bytes.Reserve(count);
    // A count of 150000 is read as 65536, 65536 and 18928 bytes.
    for (int done = 0; done < count;)
    {
        const int k = std::min(count - done, bytePiece);
        bytes.SetSize(done + k);
        ar.Read(bytes.Data() + done, k);
        done += k;
    }
}

// Grows the array by one piece, reads into the new space and cuts off what did not arrive; a short
// read ends the loop. 70000 bytes take reads of 65536 and 4464. Exactly 65536 bytes take a second
// read that brings nothing.
void ReadRest(Korv::CBaseFile& file, Korv::CArray<unsigned char>& bytes)
{
    for (;;)
    {
        const int done = bytes.GetSize();
        bytes.SetSize(done + bytePiece);
        const int read = file.Read(bytes.Data() + done, bytePiece);
        // A negative result counts as nothing read, and being below bytePiece it also ends the
        // loop.
        bytes.SetSize(done + std::max(read, 0));
        if (read < bytePiece)
            return;
    }
}
} // namespace

CFileStorage::CFileStorage(const Korv::CUnicodeString& path)
{
    Korv::CFile source(path, Korv::CFile::modeRead);
    Load(source);
}

CFileStorage::CFileStorage(const Korv::CString& image)
{
    bytes.SetSize(image.Length());
    std::copy(image.Bytes(), image.Bytes() + image.Length(), bytes.Data());
}

void CFileStorage::Load(Korv::CBaseFile& file)
{
    Korv::CArray<unsigned char> loaded;
    ReadRest(file, loaded);
    bytes = std::move(loaded);
}

void CFileStorage::SaveToFile(const Korv::CUnicodeString& path) const
{
    Korv::CFile target(path, Korv::CFile::modeCreateWrite);
    WriteTo(target);
    target.Close();
}

void CFileStorage::WriteTo(Korv::CBaseFile& file) const
{
    if (!bytes.IsEmpty())
        file.Write(bytes.Data(), bytes.GetSize());
}

void CFileStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar.WriteCount(bytes.GetSize());
        if (!bytes.IsEmpty())
            ar.Write(bytes.Data(), bytes.GetSize());
        return;
    }
    Korv::CArray<unsigned char> loaded;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        // The count is checked against the bytes left before anything is allocated.
        ReadBytes(ar, ar.ReadCount(1), loaded);
    });
    bytes = std::move(loaded);
}

void CCompoundFileStorage::Serialize(Korv::CArchive& ar)
{
    // Only storing is refused: an object without a file is the normal start for loading.
    if (ar.IsStoring() && !m_held)
        Korv::GenerateCheckHRESULT(Korv::E_POINTER);
    CFileStorage::Serialize(ar);
    // Kept apart from the byte count, so a loaded file of zero bytes still counts as held. If the
    // load throws, this line is not reached and the flag keeps its old value.
    m_held = true;
}

Korv::CString CCompoundFileStorage::GetImage() const
{
    if (!m_held)
        KORV_INTERNAL_ERROR();
    // Built from a pair of iterators, so zero bytes inside the file do not end the string.
    return Korv::CString(std::string(bytes.begin(), bytes.end()));
}

Ole::CCompoundReader CCompoundFileStorage::Open() const
{
    return Ole::CCompoundReader::OpenMemory(GetImage(), compoundFileStorageClassName);
}

void CImageStorage::Load(int type, Korv::CBaseFile& source)
{
    if (type == imageNone)
        KORV_INTERNAL_ERROR();
    // Comes before the type and size change, so a failed read leaves the old picture whole. The
    // size is then cleared because it belonged to that picture.
    file.Load(source);
    imageType = type;
    width = {};
    height = {};
}

void CImageStorage::LoadFromFile(int type, const Korv::CUnicodeString& path)
{
    // Tested here as well as in Load, so a wrong type is reported before the file is opened.
    if (type == imageNone)
        KORV_INTERNAL_ERROR();
    Korv::CFile source(path, Korv::CFile::modeRead);
    Load(type, source);
}

void CImageStorage::WriteImage(int type, Korv::CBaseFile* output)
{
    if (type == imageNone || !output)
        KORV_INTERNAL_ERROR();
    if (type == imageType)
        file.WriteTo(*output);
    else
        ConvertImage(this, type, output);
}

void CImageStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        file.Serialize(ar);
        ar.WriteSmallValue(imageType);
        ar.WriteSmallValue(width.Unit);
        ar << static_cast<std::int32_t>(width.Value);
        ar.WriteSmallValue(height.Unit);
        ar << static_cast<std::int32_t>(height.Value);
        return;
    }
    // CFileStorage::Serialize replaces its bytes as soon as its own part is read. Reading straight
    // into the file member would pair new bytes with the old type and size if a later field
    // failed.
    CFileStorage loadedFile;
    int type = 0;
    Text::measure w, h;
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        loadedFile.Serialize(ar);
        type = ar.ReadSmallValue();
        w.Unit = ar.ReadSmallValue();
        ar >> w.Value;
        h.Unit = ar.ReadSmallValue();
        ar >> h.Value;
    });
    file.bytes = std::move(loadedFile.bytes);
    imageType = type;
    width = w;
    height = h;
}

void RegisterStorageClasses()
{
    Korv::RegisterClass<CObjectStorage<Korv::CUnicodeString>>(u"ZVK.Qlx.String");
    Korv::RegisterClass<CObjectStorage<int>>(u"ZVK.Qlx.Int");
    Korv::RegisterClass<CObjectStorage<long long>>(u"ZVK.Qlx.Int64");
    Korv::RegisterClass<CObjectStorage<char16_t>>(u"ZVK.Qlx.Char");
    Korv::RegisterClass<CMarkAttribute>(u"ZVK.Qlx.Mark");
    Korv::RegisterClass<CFileStorage>(u"ZVK.Qlx.FileStorage");
    Korv::RegisterClass<CCompoundFileStorage>(compoundFileStorageClassName);
    Korv::RegisterClass<CImageStorage>(u"ZVK.Qlx.ImageStorage");
}

// Runs in the reverse order of registration and goes by type, not by registered name.
void UnregisterStorageClasses()
{
    Korv::UnregisterCreateObjectFunction(typeid(CImageStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CCompoundFileStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CFileStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CMarkAttribute));
    Korv::UnregisterCreateObjectFunction(typeid(CObjectStorage<char16_t>));
    Korv::UnregisterCreateObjectFunction(typeid(CObjectStorage<long long>));
    Korv::UnregisterCreateObjectFunction(typeid(CObjectStorage<int>));
    Korv::UnregisterCreateObjectFunction(typeid(CObjectStorage<Korv::CUnicodeString>));
}
} // namespace Quillex
