/*
 * Answers narrow questions about a file from its extension or from a few bytes at fixed offsets.
 * The signature and media type probes open the path afresh and check the file length before they
 * read, because ReadBytesAsString raises on a short file instead of returning less.
 */
#include "general/fileprobes.h"

#include <korv/filesystem.h>
#include <packwell/ziparchive.h>

namespace Quillex
{
namespace
{
// The 30 fixed bytes of a zip local file header plus the 8 of the name "mimetype": with no extra
// field, the entry's data begins at 38.
constexpr std::int64_t mimetypeDataOffset = 38;
constexpr int maxStoredMimetypeLength = 512;
} // namespace

bool CanReadFileByExtension(const Korv::CUnicodeString& path, const IFormatFilter* filter)
{
    if (!filter)
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString extension = Korv::FileSystem::GetExt(path);
    // Bare extensions are compared; a lone dot becomes empty and is refused below.
    if (extension.StartsWith(u"."))
        extension = extension.Mid(1);
    if (extension.IsEmpty())
        return false;
    Korv::CArray<Korv::CUnicodeString> extensions;
    filter->GetExtensions(extensions);
    for (int i = 0; i < extensions.Count(); ++i)
        if (extensions[i].CmpNoCase(extension) == 0)
            return true;
    return false;
}

Korv::CString ReadBytesAsString(Korv::CBaseFile& file, int count)
{
    Korv::CString bytes;
    bytes.SetLength(count);
    file.ReadExact(bytes.Buffer(), count);
    return bytes;
}

bool IsZipFile(const Korv::CUnicodeString& path)
{
    Korv::CFile file(path, Korv::CFile::modeRead);
    // Keeps the read below within the file, so an empty or tiny file gives false, not an
    // exception.
    if (file.GetLength() < 5)
        return false;
    return ReadBytesAsString(file, 4) == Korv::CString("PK\x03\x04");
}

bool CanListZipArchive(const Korv::CUnicodeString& path)
{
    try
    {
        // Opening is the whole test; an exception of another type passes to the caller.
        const Zlib::CZipArchive archive(path, Zlib::CZipArchive::openRead);
        return true;
    }
    catch (const Zlib::CZipArchiveException&)
    {
        return false;
    }
}

bool BeginsLikeCompoundFile(const Korv::CUnicodeString& path)
{
    Korv::CFile file(path, Korv::CFile::modeRead);
    if (file.GetLength() < 8)
        return false;
    return ReadBytesAsString(file, 8) == Korv::CString("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
}

Korv::CString ReadOdfMimetype(const Korv::CUnicodeString& path)
{
    Korv::CFile file(path, Korv::CFile::modeRead);
    const std::int64_t length = file.GetLength();
    if (length <= mimetypeDataOffset)
        return {};
    file.Seek(30, Korv::CBaseFile::begin);
    if (!(ReadBytesAsString(file, 8) == Korv::CString("mimetype")))
        return {};
    file.Seek(18, Korv::CBaseFile::begin);
    const Korv::CString size = ReadBytesAsString(file, 2);
    // Little-endian: the bytes 0x27 0x00 give 39, the length of
    // "application/vnd.oasis.opendocument.text".
    const int stored = size.Bytes()[0] | (size.Bytes()[1] << 8);
    // The size comes from the file itself, so it is bounded before the read: a 60-byte file has 60
    // - 38 = 22 bytes left, and a stored size of 39 gives the empty result.
    if (stored > maxStoredMimetypeLength || length - mimetypeDataOffset < stored)
        return {};
    file.Seek(mimetypeDataOffset, Korv::CBaseFile::begin);
    return ReadBytesAsString(file, stored);
}

CReadablePath::CReadablePath(const Korv::CUnicodeString& path) : m_path(path) {}

CReadablePath::~CReadablePath() = default;
} // namespace Quillex
