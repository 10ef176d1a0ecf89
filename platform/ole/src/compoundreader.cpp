// Reading compound files through libgsf's OLE2 reader.
#include "gsfsupport.h"
#include "structurecheck.h"

#include <ole/compoundfile.h>
#include <ole/limits.h>

#include <korv/containers.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Ole
{
// What every reader of one file shares: the bytes of a memory file and the file's root.
struct CSource
{
    Korv::CString bytes;
    CGRef<GsfInput> input;
    CGRef<GsfInfile> root;
};

struct CStorageReader::CImpl
{
    std::shared_ptr<CSource> source;
    CGRef<GsfInfile> storage; // null for the root, which the source holds
    GsfInfile* Get() const { return storage ? storage.Get() : source->root.Get(); }
};

struct CStreamReader::CImpl
{
    std::shared_ptr<CSource> source;
    CGRef<GsfInput> stream;
};

namespace
{
// Every compound file begins with these bytes; libgsf refuses any other. Checking them first
// keeps libgsf unloaded while files of other kinds are probed.
constexpr unsigned char compoundSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

bool HasCompoundSignature(const void* bytes, std::size_t length)
{
    return length >= sizeof compoundSignature && std::memcmp(bytes, compoundSignature, sizeof compoundSignature) == 0;
}

// Whether the file begins like a compound file; one that cannot be read raises the file exception.
bool FileHasCompoundSignature(const std::string& utf8, const Korv::CUnicodeString& path)
{
    std::FILE* file = std::fopen(utf8.c_str(), "rb");
    if (!file)
    {
        const int err = errno ? errno : EACCES;
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
    }
    unsigned char head[sizeof compoundSignature];
    const std::size_t read = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    return HasCompoundSignature(head, read);
}

// The index of the child named `name`: an exact match first, else one that differs only in ASCII
// case, as compound-file names are compared without case. -1 when none.
int FindChild(GsfInfile* storage, const Korv::CUnicodeString& name)
{
    const std::string wanted = ToUtf8(name);
    const int count = gsf_infile_num_children(storage);
    int folded = -1;
    for (int i = 0; i < count; ++i)
    {
        const char* childName = gsf_infile_name_by_index(storage, i);
        if (!childName)
            continue;
        if (wanted == childName)
            return i;
        if (folded < 0 && g_ascii_strcasecmp(wanted.c_str(), childName) == 0)
            folded = i;
    }
    return folded;
}

bool IsStorageChild(GsfInfile* storage, int index)
{
    CGRef<GsfInput> child(gsf_infile_child_by_index(storage, index));
    return child && GSF_IS_INFILE(child.Get()) && gsf_infile_num_children(GSF_INFILE(child.Get())) >= 0;
}

// The structure libgsf would read past: damage there is damage of the file.
void CheckFileStructure(const std::string& utf8, const Korv::CUnicodeString& path, std::int64_t size)
{
    std::FILE* file = std::fopen(utf8.c_str(), "rb");
    if (!file)
    {
        const int err = errno ? errno : EACCES;
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
    }
    const bool sound = IsCompoundStructureSound(
        [&](std::int64_t offset, void* buffer, int count) {
            return offset >= 0 && count >= 0 && offset <= size - count &&
                   fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0 &&
                   std::fread(buffer, 1, static_cast<size_t>(count), file) == static_cast<size_t>(count);
        },
        size);
    std::fclose(file);
    if (!sound)
        ThrowStorageError(STG_E_DOCFILECORRUPT, path);
}

void CheckMemoryStructure(const Korv::CString& bytes, const Korv::CUnicodeString& name)
{
    const bool sound = IsCompoundStructureSound(
        [&](std::int64_t offset, void* buffer, int count) {
            if (offset < 0 || count < 0 || offset > bytes.Length() - count)
                return false;
            std::memcpy(buffer, bytes.Bytes() + offset, static_cast<size_t>(count));
            return true;
        },
        bytes.Length());
    if (!sound)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
}

CStorageReader OpenRoot(std::shared_ptr<CSource> source, const Korv::CUnicodeString& name)
{
    GError* error = nullptr;
    source->root = CGRef<GsfInfile>(gsf_infile_msole_new(source->input.Get(), &error));
    if (error)
        g_error_free(error);
    if (!source->root)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    auto impl = std::make_shared<CStorageReader::CImpl>();
    impl->source = std::move(source);
    return CStorageReader(std::move(impl), name, 0);
}
} // namespace

CStorageReader::CStorageReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name, int depth)
    : m_impl(std::move(impl)), m_name(std::move(name)), m_depth(depth)
{
}

std::vector<CStorageEntry> CStorageReader::GetEntries() const
{
    std::vector<CStorageEntry> entries;
    GsfInfile* storage = m_impl->Get();
    const int count = gsf_infile_num_children(storage);
    for (int i = 0; i < count; ++i)
    {
        const char* name = gsf_infile_name_by_index(storage, i);
        if (!name)
            ThrowStorageError(STG_E_DOCFILECORRUPT, m_name);
        entries.push_back({Korv::CUnicodeString::FromUtf8(name), IsStorageChild(storage, i)});
    }
    return entries;
}

bool CStorageReader::HasStream(const Korv::CUnicodeString& name) const
{
    const int index = FindChild(m_impl->Get(), name);
    return index >= 0 && !IsStorageChild(m_impl->Get(), index);
}

bool CStorageReader::HasStorage(const Korv::CUnicodeString& name) const
{
    const int index = FindChild(m_impl->Get(), name);
    return index >= 0 && IsStorageChild(m_impl->Get(), index);
}

std::unique_ptr<CStreamReader> CStorageReader::OpenStream(const Korv::CUnicodeString& name) const
{
    const int index = FindChild(m_impl->Get(), name);
    if (index < 0 || IsStorageChild(m_impl->Get(), index))
        ThrowStorageError(STG_E_FILENOTFOUND, name);
    auto impl = std::make_shared<CStreamReader::CImpl>();
    impl->source = m_impl->source;
    impl->stream = CGRef<GsfInput>(gsf_infile_child_by_index(m_impl->Get(), index));
    if (!impl->stream)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    return std::make_unique<CStreamReader>(std::move(impl), name);
}

CStorageReader CStorageReader::OpenStorage(const Korv::CUnicodeString& name) const
{
    const int index = FindChild(m_impl->Get(), name);
    if (index < 0 || !IsStorageChild(m_impl->Get(), index))
        ThrowStorageError(STG_E_FILENOTFOUND, name);
    if (m_depth + 1 > maxStorageDepth)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    auto impl = std::make_shared<CImpl>();
    impl->source = m_impl->source;
    impl->storage = CGRef<GsfInfile>(GSF_INFILE(gsf_infile_child_by_index(m_impl->Get(), index)));
    if (!impl->storage)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    return CStorageReader(std::move(impl), name, m_depth + 1);
}

Korv::CString CStorageReader::ReadStream(const Korv::CUnicodeString& name, std::int64_t maxLength) const
{
    std::unique_ptr<CStreamReader> stream = OpenStream(name);
    const std::int64_t length = stream->GetLength();
    if (length < 0 || length > maxLength)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && stream->Read(bytes.data(), static_cast<int>(length)) != length)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    return Korv::CString(std::move(bytes));
}

CClassId CStorageReader::GetClassId() const
{
    CClassId id{};
    gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(m_impl->Get()), id.data());
    return id;
}

CCompoundReader CCompoundReader::OpenFile(const Korv::CUnicodeString& path)
{
    const std::string utf8 = ToUtf8(path);
    struct stat info;
    if (stat(utf8.c_str(), &info) != 0)
    {
        const int err = errno;
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
    }
    if (!S_ISREG(info.st_mode))
        Korv::ThrowFileException(Korv::CFileException::accessDenied, path, EISDIR);
    if (!FileHasCompoundSignature(utf8, path))
        ThrowStorageError(STG_E_DOCFILECORRUPT, path);
    CheckFileStructure(utf8, path, info.st_size);
    EnsureGsf();
    auto source = std::make_shared<CSource>();
    GError* error = nullptr;
    source->input = CGRef<GsfInput>(gsf_input_stdio_new(utf8.c_str(), &error));
    if (error)
        g_error_free(error);
    if (!source->input)
    {
        const int err = errno ? errno : EACCES;
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
    }
    return CCompoundReader(OpenRoot(std::move(source), path));
}

CCompoundReader CCompoundReader::OpenMemory(const Korv::CString& bytes, const Korv::CUnicodeString& name)
{
    if (!HasCompoundSignature(bytes.Bytes(), static_cast<std::size_t>(bytes.Length())))
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    CheckMemoryStructure(bytes, name);
    EnsureGsf();
    auto source = std::make_shared<CSource>();
    source->bytes = bytes;
    source->input = CGRef<GsfInput>(gsf_input_memory_new(
        source->bytes.Bytes(), source->bytes.Length(), FALSE));
    if (!source->input)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    return CCompoundReader(OpenRoot(std::move(source), name));
}

CStreamReader::CStreamReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name)
    : m_impl(std::move(impl)), m_name(std::move(name))
{
}

CStreamReader::~CStreamReader() = default;

void CStreamReader::RequireOpen() const
{
    if (!m_impl)
        Korv::GenerateCheckHRESULT(Korv::E_POINTER);
}

int CStreamReader::Read(void* buffer, int count)
{
    RequireOpen();
    if (count <= 0)
        return 0;
    const gsf_off_t remaining = gsf_input_remaining(m_impl->stream.Get());
    const int n = remaining < count ? static_cast<int>(remaining) : count;
    if (n <= 0)
        return 0;
    if (!gsf_input_read(m_impl->stream.Get(), static_cast<size_t>(n), static_cast<guint8*>(buffer)))
        ThrowStorageError(STG_E_DOCFILECORRUPT, m_name);
    return n;
}

void CStreamReader::Write(const void*, int)
{
    KORV_INTERNAL_ERROR();
}

std::int64_t CStreamReader::GetPosition() const
{
    RequireOpen();
    return gsf_input_tell(m_impl->stream.Get());
}

std::int64_t CStreamReader::Seek(std::int64_t offset, int origin)
{
    RequireOpen();
    GSeekType whence = G_SEEK_SET;
    switch (origin)
    {
    case begin: whence = G_SEEK_SET; break;
    case current: whence = G_SEEK_CUR; break;
    case end: whence = G_SEEK_END; break;
    default: KORV_INTERNAL_ERROR();
    }
    // libgsf answers true when the seek failed (before the start or past the end).
    if (gsf_input_seek(m_impl->stream.Get(), offset, whence))
        Korv::ThrowFileException(Korv::CFileException::badSeek, m_name);
    return gsf_input_tell(m_impl->stream.Get());
}

void CStreamReader::SetLength(std::int64_t)
{
    KORV_INTERNAL_ERROR();
}

std::int64_t CStreamReader::GetLength() const
{
    RequireOpen();
    return gsf_input_size(m_impl->stream.Get());
}

void CStreamReader::Abort()
{
    m_impl.reset();
}

void CStreamReader::Close()
{
    m_impl.reset();
}
} // namespace Ole
