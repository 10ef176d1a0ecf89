// Reading compound files: our own reader over the checked layout, with each storage's children
// indexed by name once, so that walking and copying a directory of n entries costs n look-ups, not
// n times n.
#include "compoundlayout.h"

#include <ole/compoundfile.h>
#include <ole/limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>

namespace Ole
{
namespace
{
// Every compound file begins with these bytes.

bool HasCompoundSignature(const void* bytes, std::size_t length)
{
    // The length is tested first, so a buffer shorter than the signature, an empty one included,
    // is refused before any byte of it is compared.
    return length >= sizeof compoundSignature && std::memcmp(bytes, compoundSignature, sizeof compoundSignature) == 0;
}

// A name with ASCII letters in small letters: compound-file names are compared without case.
std::u16string FoldAscii(std::u16string_view name)
{
    std::u16string folded(name);
    // Letters beyond ASCII stay as they are: "Data1" becomes "data1", but "É" and "é" remain two
    // names here, although UpperName, which orders the children, maps both to one key.
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return folded;
}

// The children of one storage by name, exactly and without ASCII case; the first in the
// storage's order wins.
struct CNameIndex
{
    // Both maps give a child's position in the directory. Names that differ only in case have
    // separate entries in the first map and share one in the second.
    std::unordered_map<std::u16string, std::uint32_t> exact;
    std::unordered_map<std::u16string, std::uint32_t> folded;
};

[[noreturn]] void ThrowErrno(const Korv::CUnicodeString& path)
{
    // errno is copied before any other call can change it, and a zero becomes EACCES so that the
    // exception never carries "no error".
    const int err = errno ? errno : EACCES;
    Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
}
} // namespace

// What every reader of one file shares: the file's bytes (in memory, or an open file), its layout
// and the name indexes of its storages, each built at its first look-up.
struct CSource
{
    // Holds the file's content only when fd is negative; ReadAt picks its source by fd alone, and
    // size is the valid length in both cases.
    Korv::CString bytes;
    int fd = -1;
    std::int64_t size = 0;
    CCompoundLayout layout;
    // Guards indexes, which const look-ups fill in. The layout needs no lock: OpenRoot fills it
    // before any reader exists, and the readers here only read it.
    mutable std::mutex indexLock;
    mutable std::unordered_map<std::uint32_t, std::unique_ptr<CNameIndex>> indexes;

    CSource() = default;
    CSource(const CSource&) = delete;
    CSource& operator=(const CSource&) = delete;
    // Runs when the last storage or stream reader sharing this source lets go, so a stream stays
    // readable after the storage it was opened from is gone.
    ~CSource()
    {
        if (fd >= 0)
            ::close(fd);
    }

    // count bytes at offset; what lies past the file's end reads as zeros (its last sector may
    // end early).
    bool ReadAt(std::int64_t offset, void* buffer, int count) const
    {
        if (offset < 0 || count < 0)
            return false;
        auto* out = static_cast<unsigned char*>(buffer);
        // Clamped at both ends: an offset past the end gives 0, not a negative count. With size
        // 1000, offset 768 and count 512, 232 bytes are read and the remaining 280 are set to
        // zero.
        const std::int64_t available = std::clamp<std::int64_t>(size - offset, 0, count);
        if (fd < 0 && available > 0)
            std::memcpy(out, bytes.Bytes() + offset, static_cast<size_t>(available));
        else if (fd >= 0)
            for (std::int64_t done = 0; done < available;)
            {
                // pread takes its own offset and leaves the descriptor's position alone, so
                // readers sharing the descriptor do not disturb each other. It may return fewer
                // bytes than asked, hence the loop.
                const ssize_t n = ::pread(fd, out + done, static_cast<size_t>(available - done),
                                          static_cast<off_t>(offset + done));
                if (n < 0 && errno == EINTR)
                    continue;
                // Zero here means the file became shorter after its size was taken; that is a
                // failure, not a tail to be filled with zeros.
                if (n <= 0)
                    return false;
                done += n;
            }
        std::memset(out + available, 0, static_cast<size_t>(count - available));
        return true;
    }

    const CNameIndex& Index(std::uint32_t storage) const
    {
        // Held while an index is built, so two threads asking for the same storage cannot both
        // build it. The reference returned outlives the lock: the index sits behind a unique_ptr,
        // so growth of the outer map does not move it, and it is not changed once filled.
        const std::lock_guard<std::mutex> guard(indexLock);
        std::unique_ptr<CNameIndex>& index = indexes[storage];
        if (!index)
        {
            index = std::make_unique<CNameIndex>();
            for (const std::uint32_t child : layout.children[storage])
            {
                const std::u16string& name = layout.entries[child].name;
                // emplace leaves an existing key untouched, which is what makes the first child in
                // the storage's order win.
                index->exact.emplace(name, child);
                index->folded.emplace(FoldAscii(name), child);
            }
        }
        return *index;
    }

    // The child of a storage named `name` (exactly, else without ASCII case), or noEntry.
    static constexpr std::uint32_t noEntry = 0xFFFFFFFF;
    // An exact match goes before one that differs in case. With children "ABC" at 4 and "abc" at
    // 7, in that order, "abc" finds 7, while "Abc" has no exact match and finds 4, the first under
    // the folded key.
    std::uint32_t FindChild(std::uint32_t storage, const Korv::CUnicodeString& name) const
    {
        const CNameIndex& index = Index(storage);
        auto exact = index.exact.find(name.Std());
        if (exact != index.exact.end())
            return exact->second;
        auto folded = index.folded.find(FoldAscii(name.Std()));
        return folded != index.folded.end() ? folded->second : noEntry;
    }
};

struct CStorageReader::CImpl
{
    std::shared_ptr<CSource> source;
    // Position in the layout's entries and children; 0 is the root.
    std::uint32_t entry = 0;
};

// One open stream. Its position stays between 0 and size, and chain has just enough units to cover
// size, so position / unit is a valid index whenever position is below size. An empty stream has
// an empty chain.
struct CStreamReader::CImpl
{
    std::shared_ptr<CSource> source;
    std::int64_t size = 0;
    bool mini = false;
    std::vector<std::uint32_t> chain;
    std::int64_t position = 0;
};

namespace
{
CStorageReader OpenRoot(std::shared_ptr<CSource> source, const Korv::CUnicodeString& name)
{
    // The callback is stricter than ReadAt: a range that runs past the end fails instead of being
    // filled with zeros, so a truncated structure shows up as damage. The test subtracts count
    // from size, so a huge offset cannot overflow it. source is captured by reference and may be
    // moved only after this call.
    const bool sound = ReadCompoundLayout(
        [&](std::int64_t offset, void* buffer, int count) {
            return offset >= 0 && count >= 0 && offset <= source->size - count && source->ReadAt(offset, buffer, count);
        },
        source->size, source->layout);
    if (!sound)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    auto impl = std::make_shared<CStorageReader::CImpl>();
    impl->source = std::move(source);
    // The root has depth 0, the same count the layout check starts from.
    return CStorageReader(std::move(impl), name, 0);
}
} // namespace

CStorageReader::CStorageReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name, int depth)
    : m_impl(std::move(impl)), m_name(std::move(name)), m_depth(depth)
{
}

// Lists direct children only, in the layout's order: shorter names first, then by name in
// capitals.
std::vector<CStorageEntry> CStorageReader::GetEntries() const
{
    const CCompoundLayout& layout = m_impl->source->layout;
    const std::vector<std::uint32_t>& children = layout.children[m_impl->entry];
    std::vector<CStorageEntry> entries;
    entries.reserve(children.size());
    for (const std::uint32_t child : children)
        entries.push_back({Korv::CUnicodeString(layout.entries[child].name), layout.entries[child].IsStorage()});
    return entries;
}

// Counts all entries below this storage at every level, but not the storage itself. The list of
// pending storages replaces recursion, and the loop ends because the layout check let each entry
// be reached only once.
std::int64_t CStorageReader::CountEntries() const
{
    const CCompoundLayout& layout = m_impl->source->layout;
    std::int64_t count = 0;
    std::vector<std::uint32_t> storages{m_impl->entry};
    while (!storages.empty())
    {
        const std::uint32_t storage = storages.back();
        storages.pop_back();
        for (const std::uint32_t child : layout.children[storage])
        {
            ++count;
            if (layout.entries[child].IsStorage())
                storages.push_back(child);
        }
    }
    return count;
}

// The name is resolved first and the kind tested afterwards: a storage found under this name gives
// false, with no further search for a stream whose name differs in case.
bool CStorageReader::HasStream(const Korv::CUnicodeString& name) const
{
    const std::uint32_t child = m_impl->source->FindChild(m_impl->entry, name);
    return child != CSource::noEntry && !m_impl->source->layout.entries[child].IsStorage();
}

bool CStorageReader::HasStorage(const Korv::CUnicodeString& name) const
{
    const std::uint32_t child = m_impl->source->FindChild(m_impl->entry, name);
    return child != CSource::noEntry && m_impl->source->layout.entries[child].IsStorage();
}

std::unique_ptr<CStreamReader> CStorageReader::OpenStream(const Korv::CUnicodeString& name) const
{
    const CSource& source = *m_impl->source;
    const std::uint32_t child = source.FindChild(m_impl->entry, name);
    if (child == CSource::noEntry || source.layout.entries[child].IsStorage())
        ThrowStorageError(STG_E_FILENOTFOUND, name);
    const CDirectoryEntry& entry = source.layout.entries[child];
    auto impl = std::make_shared<CStreamReader::CImpl>();
    impl->source = m_impl->source;
    // size, mini and chain belong together: Chain makes the same IsMini choice, so the chain's
    // numbers count 64-byte units or whole sectors accordingly. With a cutoff of 4096 and 512-byte
    // sectors, 4095 bytes give 64 mini sectors, and 4096 bytes give 8 regular ones.
    impl->size = entry.size;
    impl->mini = source.layout.IsMini(entry);
    impl->chain = source.layout.Chain(entry);
    return std::make_unique<CStreamReader>(std::move(impl), name);
}

CStorageReader CStorageReader::OpenStorage(const Korv::CUnicodeString& name) const
{
    const std::uint32_t child = m_impl->source->FindChild(m_impl->entry, name);
    if (child == CSource::noEntry || !m_impl->source->layout.entries[child].IsStorage())
        ThrowStorageError(STG_E_FILENOTFOUND, name);
    if (m_depth + 1 > maxStorageDepth)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    auto impl = std::make_shared<CImpl>();
    impl->source = m_impl->source;
    impl->entry = child;
    return CStorageReader(std::move(impl), name, m_depth + 1);
}

Korv::CString CStorageReader::ReadStream(const Korv::CUnicodeString& name, std::int64_t maxLength) const
{
    std::unique_ptr<CStreamReader> stream = OpenStream(name);
    const std::int64_t length = stream->GetLength();
    // The length comes from the directory entry, so it is held against the caller's limit before
    // memory is set aside for it.
    if (length < 0 || length > maxLength)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    std::string bytes(static_cast<size_t>(length), '\0');
    if (length > 0 && stream->Read(bytes.data(), static_cast<int>(length)) != length)
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    return Korv::CString(std::move(bytes));
}

CClassId CStorageReader::GetClassId() const
{
    return m_impl->source->layout.entries[m_impl->entry].classId;
}

CCompoundReader CCompoundReader::OpenFile(const Korv::CUnicodeString& path)
{
    const std::string utf8 = path.ToUtf8();
    auto source = std::make_shared<CSource>();
    // The descriptor goes straight into the source, whose destructor closes it on each of the
    // throws below.
    source->fd = ::open(utf8.c_str(), O_RDONLY | O_CLOEXEC);
    if (source->fd < 0)
        ThrowErrno(path);
    struct stat info;
    if (::fstat(source->fd, &info) != 0)
        ThrowErrno(path);
    // A directory can be opened read-only without error, so the kind of file has to be checked
    // here.
    if (!S_ISREG(info.st_mode))
        Korv::ThrowFileException(Korv::CFileException::accessDenied, path, EISDIR);
    source->size = info.st_size;
    unsigned char head[sizeof compoundSignature];
    // The size is tested first because ReadAt would fill a shorter file's missing bytes with zeros
    // and report success.
    if (source->size < static_cast<std::int64_t>(sizeof head) || !source->ReadAt(0, head, sizeof head) ||
        !HasCompoundSignature(head, sizeof head))
        ThrowStorageError(STG_E_DOCFILECORRUPT, path);
    return CCompoundReader(OpenRoot(std::move(source), path));
}

CCompoundReader CCompoundReader::OpenMemory(const Korv::CString& bytes, const Korv::CUnicodeString& name)
{
    if (!HasCompoundSignature(bytes.Bytes(), static_cast<std::size_t>(bytes.Length())))
        ThrowStorageError(STG_E_DOCFILECORRUPT, name);
    auto source = std::make_shared<CSource>();
    source->bytes = bytes;
    source->size = bytes.Length();
    return CCompoundReader(OpenRoot(std::move(source), name));
}

CStreamReader::CStreamReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name)
    : m_impl(std::move(impl)), m_name(std::move(name))
{
}

CStreamReader::~CStreamReader() = default;

void CStreamReader::RequireOpen() const
{
    // The state is null once Abort or Close has run.
    if (!m_impl)
        Korv::GenerateCheckHRESULT(Korv::E_POINTER);
}

// Copies piece by piece, each ending at a unit's edge, the stream's end or the request's end.
// Returns fewer bytes than asked only at the end of the stream, and 0 once there.
int CStreamReader::Read(void* buffer, int count)
{
    RequireOpen();
    CImpl& stream = *m_impl;
    const CCompoundLayout& layout = stream.source->layout;
    const int unit = stream.mini ? 64 : layout.sectorSize;
    auto* out = static_cast<unsigned char*>(buffer);
    int done = 0;
    while (done < count && stream.position < stream.size)
    {
        const auto index = static_cast<size_t>(stream.position / unit);
        const int within = static_cast<int>(stream.position % unit);
        const int n = static_cast<int>(std::min<std::int64_t>({unit - within, stream.size - stream.position, count - done}));
        std::int64_t offset = 0;
        if (stream.mini)
        {
            // A mini sector lies inside one sector of the mini stream.
            const std::int64_t inMini = std::int64_t{stream.chain[index]} * 64 + within;
            offset = layout.SectorOffset(layout.miniStream[static_cast<size_t>(inMini / layout.sectorSize)]) +
                     inMini % layout.sectorSize;
        }
        else
            offset = layout.SectorOffset(stream.chain[index]) + within;
        if (!stream.source->ReadAt(offset, out + done, n))
            ThrowStorageError(STG_E_DOCFILECORRUPT, m_name);
        done += n;
        // Advanced after each piece, so if a later piece throws, the position stays behind the
        // bytes already copied.
        stream.position += n;
    }
    return done;
}

void CStreamReader::Write(const void*, int)
{
    KORV_INTERNAL_ERROR();
}

std::int64_t CStreamReader::GetPosition() const
{
    RequireOpen();
    return m_impl->position;
}

std::int64_t CStreamReader::Seek(std::int64_t offset, int origin)
{
    RequireOpen();
    std::int64_t base = 0;
    switch (origin)
    {
    case begin: base = 0; break;
    case current: base = m_impl->position; break;
    case end: base = m_impl->size; break;
    default: KORV_INTERNAL_ERROR();
    }
    // Before the start or past the end is no position of the stream.
    if ((offset > 0 && base > m_impl->size - offset) || base + offset < 0 || base + offset > m_impl->size)
        Korv::ThrowFileException(Korv::CFileException::badSeek, m_name);
    m_impl->position = base + offset;
    return m_impl->position;
}

void CStreamReader::SetLength(std::int64_t)
{
    KORV_INTERNAL_ERROR();
}

std::int64_t CStreamReader::GetLength() const
{
    RequireOpen();
    return m_impl->size;
}

void CStreamReader::Abort()
{
    m_impl.reset();
}

void CStreamReader::Close()
{
    // Same effect as Abort, since a reader has nothing to write back. A second call does nothing,
    // and the file itself stays open while other readers share the source.
    m_impl.reset();
}
} // namespace Ole
