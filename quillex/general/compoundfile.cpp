/*
 * Lays changed streams over a compound file that stays as it was until the commit. The compound
 * file holds a reader for the old content, a shared set of pending streams, or both; lookups ask
 * the pending set first. A stream opened for writing works on its own memory copy and puts the
 * bytes into that set when flushed, reaching it through a weak pointer. Streams must therefore be
 * flushed or closed before CommitIfWritable, which writes the new file and closes the set.
 */
#include "general/compoundfile.h"

#include "general/progresscallbacks.h"

#include <vector>

namespace Quillex
{
void CopyCompoundEntries(Ole::CStorageWriter& target, const Ole::CStorageReader& source,
                         const std::vector<Korv::CUnicodeString>& excluded, QlxUtils::CProgressStage* stage)
{
    // The entries are counted only when a stage needs the total.
    const std::int64_t total = stage ? source.CountEntries() : 0;
    std::int64_t copied = 0;
    target.CopyFrom(source, excluded, [&] {
        if (stage)
            stage->Report(copied++, total);
        else
            QlxUtils::CCancelScope::Poll();
    });
}

namespace
{
int Access(int flags)
{
    // The create bit does not count as access: create alone (8) is an internal error, create with
    // write (10) gives 2.
    const int access = flags & 3;
    if (access == 0)
        KORV_INTERNAL_ERROR();
    return access;
}

bool Writes(int flags)
{
    return (Access(flags) & CCompoundFile::accessWrite) != 0;
}
} // namespace

CCompoundFile::CCompoundFile(const Korv::CUnicodeString& path, int flags) : m_path(path)
{
    // Called only for its check, so that bad flags fail before a file is opened.
    Access(flags);
    if (!(flags & create))
        m_reader.emplace(Ole::CCompoundReader::OpenFile(path));
    // Flags 1 leave only a reader, 3 a reader and a pending set, 10 a pending set alone.
    if (Writes(flags) || (flags & create))
        m_pending = std::make_shared<CPending>();
}

CCompoundFile::CCompoundFile(Ole::CCompoundReader reader)
    : m_path(reader.Root().GetName()), m_reader(std::move(reader))
{
}

CCompoundFile::~CCompoundFile()
{
    if (m_pending)
        m_pending->open = false;
}

const Ole::CStorageReader* CCompoundFile::GetRootStorage() const
{
    return m_reader ? &m_reader->Root() : nullptr;
}

std::unique_ptr<CCompoundStreamFile> CCompoundFile::OpenStream(const Korv::CUnicodeString& name, int flags)
{
    const bool writing = Writes(flags) || (flags & create);
    if (!m_reader && !m_pending)
        Korv::GenerateCheckHRESULT(Korv::E_POINTER); // closed
    if (!writing)
    {
        if (m_pending)
        {
            // A stream already flushed hides the old file's stream of the same name. The empty
            // owner makes the result a read-only copy.
            auto it = m_pending->streams.find(name);
            if (it != m_pending->streams.end())
                return std::make_unique<CCompoundStreamFile>(name, std::weak_ptr<CPending>(), it->second);
        }
        if (!m_reader)
            Ole::ThrowStorageError(Ole::STG_E_FILENOTFOUND, name);
        return std::make_unique<CCompoundStreamFile>(m_reader->Root().OpenStream(name));
    }
    if (!m_pending)
        Ole::ThrowStorageError(Ole::STG_E_ACCESSDENIED, name);
    // Without create, writing starts from the latest bytes: the pending ones, else those of the
    // old file. With create it starts empty, even if the name exists.
    Korv::CString initial;
    if (!(flags & create))
    {
        auto it = m_pending->streams.find(name);
        if (it != m_pending->streams.end())
            initial = it->second;
        else if (m_reader && m_reader->Root().HasStream(name))
            initial = m_reader->Root().OpenStream(name)->ReadAll();
        else
            Ole::ThrowStorageError(Ole::STG_E_FILENOTFOUND, name);
    }
    // Nothing enters the pending set yet: HasStream does not find a new stream until its first
    // flush.
    return std::make_unique<CCompoundStreamFile>(name, m_pending, initial);
}

bool CCompoundFile::HasStream(const Korv::CUnicodeString& name) const
{
    if (m_pending && m_pending->streams.count(name))
        return true;
    return m_reader && m_reader->Root().HasStream(name);
}

void CCompoundFile::CommitIfWritable()
{
    if (m_pending && m_pending->open)
    {
        Ole::CCompoundWriter writer(m_path);
        // Pending names are left out of the copy, since their new bytes are written below.
        std::vector<Korv::CUnicodeString> replaced;
        for (const auto& [name, bytes] : m_pending->streams)
            replaced.push_back(name);
        if (m_reader)
            CopyCompoundEntries(writer.Root(), m_reader->Root(), replaced);
        for (const auto& [name, bytes] : m_pending->streams)
            writer.Root().WriteStream(name, bytes);
        // A failed commit keeps the old file and every change, so that nothing is lost.
        writer.Commit();
        m_pending->open = false;
    }
    // Closes the file for read-only use too. A pointer got earlier from GetRootStorage is dangling
    // from here on.
    m_reader.reset();
    m_pending.reset();
}

CCompoundStreamFile::CCompoundStreamFile(std::unique_ptr<Ole::CStreamReader> stream)
    : m_name(stream ? stream->GetFileName() : Korv::CUnicodeString()), m_reader(std::move(stream))
{
    if (!m_reader)
        KORV_INTERNAL_ERROR();
}

CCompoundStreamFile::CCompoundStreamFile(const Korv::CUnicodeString& name,
                                         std::weak_ptr<CCompoundFile::CPending> owner,
                                         const Korv::CString& initial)
    : m_name(name), m_writer(std::make_unique<Korv::CMemoryFile>()), m_owner(std::move(owner)),
      m_handsBack(!m_owner.expired())
{
    m_writer->SetFileName(name);
    if (!initial.IsEmpty())
        m_writer->Write(initial.Bytes(), initial.Length());
    // Back to the start, so that reading begins at the first byte and writing overwrites the
    // initial bytes instead of appending.
    m_writer->Seek(0, begin);
}

CCompoundStreamFile::~CCompoundStreamFile() = default;

Korv::CBaseFile& CCompoundStreamFile::Current() const
{
    if (m_reader)
        return *m_reader;
    if (m_writer)
        return *m_writer;
    Korv::GenerateCheckHRESULT(Korv::E_POINTER);
}

int CCompoundStreamFile::Read(void* buffer, int count)
{
    return Current().Read(buffer, count);
}

void CCompoundStreamFile::Write(const void* buffer, int count)
{
    // Only for its check: a closed stream raises E_POINTER here, not the access error below.
    Current();
    if (!m_writer || !m_handsBack)
        Ole::ThrowStorageError(Ole::STG_E_ACCESSDENIED, m_name);
    m_writer->Write(buffer, count);
}

std::int64_t CCompoundStreamFile::GetPosition() const
{
    return Current().GetPosition();
}

std::int64_t CCompoundStreamFile::Seek(std::int64_t offset, int origin)
{
    if (origin < begin || origin > end)
        KORV_INTERNAL_ERROR();
    return Current().Seek(offset, origin);
}

void CCompoundStreamFile::SetLength(std::int64_t length)
{
    if (length < 0)
        KORV_INTERNAL_ERROR();
    Current();
    if (!m_writer || !m_handsBack)
        Ole::ThrowStorageError(Ole::STG_E_ACCESSDENIED, m_name);
    m_writer->SetLength(length);
}

std::int64_t CCompoundStreamFile::GetLength() const
{
    return Current().GetLength();
}

void CCompoundStreamFile::Abort()
{
    m_reader.reset();
    m_writer.reset();
}

void CCompoundStreamFile::Flush()
{
    Current();
    if (!m_writer)
        return;
    if (!m_handsBack)
        return; // a read-only copy of a stream written earlier
    std::shared_ptr<CCompoundFile::CPending> owner = m_owner.lock();
    if (!owner || !owner->open)
        Korv::GenerateCheckHRESULT(Korv::E_POINTER); // its compound file is closed: the bytes would be lost
    // Replaces the whole stream; of two writers on one name, the last to flush wins.
    owner->streams[m_name] = m_writer->ToString();
}

void CCompoundStreamFile::Close()
{
    // If Flush throws, Abort is not reached and the bytes stay in this object. Closing twice
    // raises E_POINTER.
    Flush();
    Abort();
}
} // namespace Quillex
