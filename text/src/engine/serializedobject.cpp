// Storing an object into the image, reading it back and archiving the image.
#include "engine/serializedobject.h"
#include "engine/repeatobjectcollection.h"

#include <packwell/limits.h>
#include <packwell/zlibfile.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace Text
{
namespace
{
// Document archives of this version or below carry no name.
constexpr int lastVersionWithoutName = 24;
constexpr int flagsSize = 4;
constexpr int readPiece = 1 << 16;

std::int64_t InflateCap(std::int64_t compressedSize)
{
    const std::int64_t byRatio = compressedSize * 100 / Zlib::Limits::minZipRatioPercent;
    return std::min(std::max(byRatio, Zlib::Limits::zipRatioCheckSize), Zlib::Limits::maxZipEntrySize);
}
} // namespace

void CSerializedObject::Store(Korv::IObject* object, int flags, const Korv::CUnicodeString& name)
{
    KORV_ASSERT(object);
    m_name = name;
    m_image.Seek(0, Korv::CBaseFile::begin);
    m_image.SetLength(0);
    m_image.WriteDWord(static_cast<std::uint32_t>(flags));
    CRepeatObjectCollection repeat(CRepeatObjectCollection::fresh);
    std::unique_ptr<Zlib::CZlibFile> zlib;
    if (static_cast<std::uint32_t>(flags) & compressed)
        zlib = std::make_unique<Zlib::CZlibFile>(&m_image, Zlib::CZlibFile::write, bufferSize);
    {
        // The archive flushes into the zlib stream before the stream is finished.
        Korv::CArchive ar(zlib ? static_cast<Korv::CBaseFile*>(zlib.get()) : &m_image, Korv::CArchive::store,
                          bufferSize);
        ar.WriteObject(object);
        ar.Close();
    }
    if (zlib)
        zlib->Close();
}

Korv::CPtr<Korv::IObject> CSerializedObject::Load()
{
    m_image.Seek(0, Korv::CBaseFile::begin);
    if (m_image.GetLength() == 0)
        return nullptr;
    const std::uint32_t flags = m_image.ReadDWord();
    CRepeatObjectCollection repeat(CRepeatObjectCollection::fresh);
    std::unique_ptr<Zlib::CZlibFile> zlib;
    if (flags & compressed)
        zlib = std::make_unique<Zlib::CZlibFile>(&m_image, Zlib::CZlibFile::read, bufferSize,
                                                 InflateCap(m_image.GetLength() - flagsSize));
    Korv::CPtr<Korv::IObject> object;
    {
        Korv::CArchive ar(zlib ? static_cast<Korv::CBaseFile*>(zlib.get()) : &m_image, Korv::CArchive::load,
                          bufferSize);
        // A body cut short is a damaged archive like any other.
        Korv::LoadOrBadArchive(ar, [&] { object = ar.ReadObject(); });
        ar.Close();
    }
    return object;
}

void CSerializedObject::Serialize(Korv::CArchive& ar)
{
    const int version = CRepeatObjectCollection::Current().GetArchiveVersion();
    const bool withName = version == 0 || version > lastVersionWithoutName;
    if (ar.IsStoring())
    {
        if (withName)
            ar << m_name;
        ar << static_cast<std::int32_t>(m_image.Size());
        if (m_image.Size() > 0)
            ar.Write(m_image.Data(), m_image.Size());
        return;
    }
    Korv::CUnicodeString name = m_name;
    std::vector<unsigned char> bytes;
    Korv::LoadOrBadArchive(ar,
                           [&]
                           {
                               if (withName)
                                   ar >> name;
                               std::int32_t length = 0;
                               ar.Read(&length, sizeof length);
                               // An image holds at least its flags word, or nothing.
                               ar.Check((length == 0 || length >= flagsSize) &&
                                        length <= ar.BytesRemaining());
                               // In pieces, so that a false length over a stream of unknown size
                               // never allocates more than the bytes that are there.
                               for (int left = length; left > 0;)
                               {
                                   const int piece = std::min(left, readPiece);
                                   const size_t at = bytes.size();
                                   bytes.resize(at + static_cast<size_t>(piece));
                                   ar.Read(bytes.data() + at, piece);
                                   left -= piece;
                               }
                           });
    m_image.SetLength(0);
    m_image.Seek(0, Korv::CBaseFile::begin);
    if (!bytes.empty())
        m_image.Write(bytes.data(), static_cast<int>(bytes.size()));
    m_name = name;
}
} // namespace Text
