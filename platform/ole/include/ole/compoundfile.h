// Compound files (OLE structured storage): storages and streams read from a file or a
// memory buffer, and new compound files written from scratch or as a copy of another one with some
// streams left out.
//
// There is no update in place. A writer builds the new file in a temporary file beside its target
// and moves it over the target only in Commit(); a writer destroyed without Commit() (an error or a
// cancel on the way) leaves the target as it was.
#pragma once

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/string.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace Ole
{
// A file that is no compound file, or whose structure is damaged.
inline constexpr Korv::CError ERR_QLX_FILE_CORRUPT{u"ERR_QLX_FILE_CORRUPT"};

// Structured-storage results that ThrowStorageError maps to the base library's exceptions.
constexpr Korv::HRESULT STG_E_FILENOTFOUND = static_cast<Korv::HRESULT>(0x80030002u);
constexpr Korv::HRESULT STG_E_PATHNOTFOUND = static_cast<Korv::HRESULT>(0x80030003u);
constexpr Korv::HRESULT STG_E_TOOMANYOPENFILES = static_cast<Korv::HRESULT>(0x80030004u);
constexpr Korv::HRESULT STG_E_ACCESSDENIED = static_cast<Korv::HRESULT>(0x80030005u);
constexpr Korv::HRESULT STG_E_INVALIDPOINTER = static_cast<Korv::HRESULT>(0x80030009u);
constexpr Korv::HRESULT STG_E_SHAREVIOLATION = static_cast<Korv::HRESULT>(0x80030020u);
constexpr Korv::HRESULT STG_E_LOCKVIOLATION = static_cast<Korv::HRESULT>(0x80030021u);
constexpr Korv::HRESULT STG_E_FILEALREADYEXISTS = static_cast<Korv::HRESULT>(0x80030050u);
constexpr Korv::HRESULT STG_E_INVALIDNAME = static_cast<Korv::HRESULT>(0x800300FCu);
constexpr Korv::HRESULT STG_E_DOCFILECORRUPT = static_cast<Korv::HRESULT>(0x80030109u);

// Raises the exception of a failed storage call about `name`; success codes raise nothing.
// Missing files and streams are file exceptions of kind 2, damaged files "ERR_QLX_FILE_CORRUPT",
// E_OUTOFMEMORY the memory exception, other failures a COM error.
void ThrowStorageError(Korv::HRESULT hr, const Korv::CUnicodeString& name);

using CClassId = std::array<unsigned char, 16>;

struct CStorageEntry
{
    Korv::CUnicodeString name;
    bool isStorage = false;
};

// A stream opened for reading: a read-only base-library file. Writing is an internal error.
class CStreamReader : public Korv::CBaseFile
{
public:
    ~CStreamReader() override;
    Korv::CUnicodeString GetFileName() const override { return m_name; }
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    std::int64_t GetPosition() const override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    void SetLength(std::int64_t length) override;
    std::int64_t GetLength() const override;
    void Abort() override;
    void Flush() override {}
    void Close() override;

    struct CImpl;
    CStreamReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name);

private:
    void RequireOpen() const;
    std::shared_ptr<CImpl> m_impl;
    Korv::CUnicodeString m_name;
};

// A storage of a compound file opened for reading. It keeps the file open while it lives.
class CStorageReader
{
public:
    // The entries in the order of the file's directory.
    std::vector<CStorageEntry> GetEntries() const;
    // The streams and storages beneath this storage, at every depth.
    std::int64_t CountEntries() const;
    bool HasStream(const Korv::CUnicodeString& name) const;
    bool HasStorage(const Korv::CUnicodeString& name) const;
    // A missing stream is the file exception of kind 2 with the stream's name.
    std::unique_ptr<CStreamReader> OpenStream(const Korv::CUnicodeString& name) const;
    CStorageReader OpenStorage(const Korv::CUnicodeString& name) const;
    // The whole stream, which must not be longer than maxLength bytes ("ERR_QLX_FILE_CORRUPT").
    Korv::CString ReadStream(const Korv::CUnicodeString& name, std::int64_t maxLength) const;
    CClassId GetClassId() const;
    const Korv::CUnicodeString& GetName() const { return m_name; }
    int GetDepth() const { return m_depth; }

    struct CImpl;
    CStorageReader(std::shared_ptr<CImpl> impl, Korv::CUnicodeString name, int depth);

private:
    std::shared_ptr<CImpl> m_impl;
    Korv::CUnicodeString m_name;
    int m_depth;
};

// A compound file opened for reading, from a path or from bytes in memory (copied).
class CCompoundReader
{
public:
    // A missing file is the file exception of kind 2; a file that is no compound file
    // "ERR_QLX_FILE_CORRUPT".
    static CCompoundReader OpenFile(const Korv::CUnicodeString& path);
    static CCompoundReader OpenMemory(const Korv::CString& bytes, const Korv::CUnicodeString& name);
    const CStorageReader& Root() const { return m_root; }

private:
    explicit CCompoundReader(CStorageReader root) : m_root(std::move(root)) {}
    CStorageReader m_root;
};

// A storage of a compound file being written. Children are written one after the other: a stream
// is written whole, a storage is filled before the next sibling is added.
class CStorageWriter
{
public:
    void WriteStream(const Korv::CUnicodeString& name, const Korv::CString& bytes);
    // The storage's contents are written through the callback before it is closed.
    template <class F> void WriteStorage(const Korv::CUnicodeString& name, const CClassId& classId, F&& fill)
    {
        CStorageWriter child = OpenChildStorage(name, classId);
        fill(child);
        child.CloseStorage();
    }
    // Copies every entry of source, except the paths in `excluded` ("name" or "storage/name",
    // relative to source, compared exactly), with the class ids of its storages. `perEntry`, when
    // given, is called before each entry is copied: a long copy can be cancelled by raising there.
    void CopyFrom(const CStorageReader& source, const std::vector<Korv::CUnicodeString>& excluded,
                  const std::function<void()>& perEntry = {});
    void SetClassId(const CClassId& classId);

    struct CImpl;
    CStorageWriter(std::shared_ptr<CImpl> impl, int depth) : m_impl(std::move(impl)), m_depth(depth) {}

private:
    CStorageWriter OpenChildStorage(const Korv::CUnicodeString& name, const CClassId& classId);
    void CloseStorage();
    void CopyEntries(const CStorageReader& source, const Korv::CUnicodeString& prefix,
                     const std::vector<Korv::CUnicodeString>& excluded, const std::function<void()>& perEntry);
    std::shared_ptr<CImpl> m_impl;
    int m_depth;
};

// A new compound file for `target`, written into a temporary file in the target's folder.
class CCompoundWriter
{
public:
    explicit CCompoundWriter(const Korv::CUnicodeString& target);
    // Without Commit the temporary file is removed and the target is untouched.
    ~CCompoundWriter();
    CCompoundWriter(const CCompoundWriter&) = delete;
    CCompoundWriter& operator=(const CCompoundWriter&) = delete;

    CStorageWriter& Root();
    // Completes the file and moves it over the target. Afterwards the writer takes no more writes.
    void Commit();
    // Completes the file and answers its bytes; the target is not written.
    Korv::CString CommitToMemory();
    bool IsCommitted() const { return m_committed; }

private:
    Korv::CString Complete();
    struct CState;
    std::unique_ptr<CState> m_state;
    bool m_committed = false;
};
} // namespace Ole
