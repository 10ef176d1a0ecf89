// Compound files as the binary readers and writers see them: a root storage whose streams are
// base-library files.
//
// Writing never touches the file in place: streams written or replaced are kept until
// CommitIfWritable builds the new file (the kept streams of the old one plus the written ones) and
// moves it over the path. Destroying a compound file without that call - on the way out of an
// error - discards every change.
#pragma once

#include <ole/compoundfile.h>

#include <korv/file.h>
#include <korv/string.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace QlxUtils
{
class CProgressStage;
}

namespace Quillex
{
class CCompoundStreamFile;

// Copies source's entries into target, without the excluded paths (see Ole::CStorageWriter::
// CopyFrom): a directory of many entries takes its time, so every entry reports to the stage when
// one is given (the entries copied of all), else asks the thread's cancel scope.
void CopyCompoundEntries(Ole::CStorageWriter& target, const Ole::CStorageReader& source,
                         const std::vector<Korv::CUnicodeString>& excluded, QlxUtils::CProgressStage* stage = nullptr);

class CCompoundFile
{
public:
    // Flags: bits 0 and 1 the access (1 read, 2 write, 3 read and write; 0 is an internal error),
    // bit 3 create instead of open.
    static constexpr int accessRead = 1;
    static constexpr int accessWrite = 2;
    static constexpr int accessReadWrite = 3;
    static constexpr int create = 8;

    // A file that is no compound file raises "ERR_QLX_FILE_CORRUPT", a missing one the file
    // exception of kind 2.
    CCompoundFile(const Korv::CUnicodeString& path, int flags);
    // Over a compound file already open (kept bytes opened in memory), for reading only.
    explicit CCompoundFile(Ole::CCompoundReader reader);
    ~CCompoundFile();
    CCompoundFile(const CCompoundFile&) = delete;
    CCompoundFile& operator=(const CCompoundFile&) = delete;

    // A stream of the root storage; with bit 3, a new (empty) stream. The caller owns the result.
    std::unique_ptr<CCompoundStreamFile> OpenStream(const Korv::CUnicodeString& name, int flags);
    bool HasStream(const Korv::CUnicodeString& name) const;
    // Writes the changes into the file when it was opened for writing, and closes it.
    void CommitIfWritable();
    // The root storage as read (null for a created file or after closing).
    const Ole::CStorageReader* GetRootStorage() const;

    // What stream files hand back when they are flushed.
    struct CPending
    {
        std::map<Korv::CUnicodeString, Korv::CString> streams;
        bool open = true;
    };

private:
    Korv::CUnicodeString m_path;
    std::optional<Ole::CCompoundReader> m_reader;
    std::shared_ptr<CPending> m_pending;
};

// A stream of a compound file as a base-library file. A stream opened for writing keeps its bytes
// until Flush or Close hands them to its compound file; destroying it without either drops them.
class CCompoundStreamFile : public Korv::CBaseFile
{
public:
    explicit CCompoundStreamFile(std::unique_ptr<Ole::CStreamReader> stream);
    CCompoundStreamFile(const Korv::CUnicodeString& name, std::weak_ptr<CCompoundFile::CPending> owner,
                        const Korv::CString& initial);
    ~CCompoundStreamFile() override;

    Korv::CUnicodeString GetFileName() const override { return m_name; }
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    std::int64_t GetPosition() const override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    void SetLength(std::int64_t length) override;
    std::int64_t GetLength() const override;
    void Abort() override;
    void Flush() override;
    void Close() override;

private:
    Korv::CBaseFile& Current() const;
    Korv::CUnicodeString m_name;
    std::unique_ptr<Ole::CStreamReader> m_reader;
    std::unique_ptr<Korv::CMemoryFile> m_writer;
    std::weak_ptr<CCompoundFile::CPending> m_owner;
    bool m_handsBack = false; // written bytes go back to the compound file
};
} // namespace Quillex
