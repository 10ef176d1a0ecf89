// Files: the file interface, files on disk and files in memory.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <vector>

namespace Korv
{
// The file interface behind every file the system reads or writes.
class KORV_API CBaseFile
{
public:
    enum TSeekOrigin
    {
        begin = 0,
        current = 1,
        end = 2
    };

    virtual ~CBaseFile();
    virtual CUnicodeString GetFileName() const = 0;
    // Answers the bytes read: short at the end, without error.
    virtual int Read(void* buffer, int count) = 0;
    // Writes all bytes or raises.
    virtual void Write(const void* buffer, int count) = 0;
    virtual std::int64_t GetPosition() const = 0;
    // Answers the new position. Another origin is an internal error.
    virtual std::int64_t Seek(std::int64_t offset, int origin) = 0;
    virtual void SetLength(std::int64_t length) = 0;
    // -1 when the file cannot tell (a stream).
    virtual std::int64_t GetLength() const = 0;
    virtual void Abort() = 0;
    virtual void Flush() = 0;
    virtual void Close() = 0;
    virtual bool IsEndOfFile() const;

    int GetLength32() const;
    // Reads exactly count bytes; a short read raises the end-of-file file exception.
    void ReadExact(void* buffer, int count);
    std::uint32_t ReadDWord();
    void WriteDWord(std::uint32_t value);
    // The rest of the file from the current position.
    CString ReadAll();
};

// A file on disk. Modes: 32 and 64 read; 4129 (0x1021) and 4113 (0x1011) create or empty for writing.
// Bits: 0x1 write, 0x2 read and write, 0x1000 create and truncate; sharing bits mean nothing here.
class KORV_API CFile : public CBaseFile
{
public:
    static constexpr int modeRead = 32;
    static constexpr int modeReadShared = 64;
    static constexpr int modeWrite = 0x1;
    static constexpr int modeReadWrite = 0x2;
    static constexpr int modeCreate = 0x1000;
    static constexpr int modeCreateWrite = 4129;
    static constexpr int modeCreateNew = 4113;

    CFile() = default;
    CFile(const CUnicodeString& path, int mode) { Open(path, mode); }
    ~CFile() override;
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    void Open(const CUnicodeString& path, int mode);
    bool IsOpen() const { return m_fd >= 0; }

    CUnicodeString GetFileName() const override { return m_path; }
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    std::int64_t GetPosition() const override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    void SetLength(std::int64_t length) override;
    std::int64_t GetLength() const override;
    void Abort() override;
    void Flush() override;
    void Close() override;

    // The whole file as text. A byte-order mark (UTF-8, UTF-16 LE/BE) wins over codePage.
    CUnicodeString ReadText(int codePage = CP_ACP);
    CString ReadANSIText();
    void WriteANSIText(const CString& text);
    // UTF-16LE with a byte-order mark, so that ReadText gives the same text back.
    void WriteText(const CUnicodeString& text);

    static std::int64_t GetFileSize(const CUnicodeString& path);

private:
    [[noreturn]] void Fail(int err) const;
    int m_fd = -1;
    CUnicodeString m_path;
};

// A file in memory, growing in steps; or a read-only view over a caller's buffer (Attach).
class KORV_API CMemoryFile : public CBaseFile
{
public:
    explicit CMemoryFile(int growStep = 1024);
    CMemoryFile(const void* data, int length); // a copy of the bytes
    ~CMemoryFile() override;
    CMemoryFile(const CMemoryFile&) = delete;
    CMemoryFile& operator=(const CMemoryFile&) = delete;

    void SetFileName(const CUnicodeString& name) { m_name = name; }
    CUnicodeString GetFileName() const override { return m_name; }
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    std::int64_t GetPosition() const override { return m_pos; }
    std::int64_t Seek(std::int64_t offset, int origin) override;
    void SetLength(std::int64_t length) override;
    std::int64_t GetLength() const override { return static_cast<std::int64_t>(m_length); }
    void Abort() override {}
    void Flush() override {}
    void Close() override {}

    // Reads from the caller's bytes without copying or owning them; writing is an internal error.
    void Attach(const void* data, int length);
    void Detach();
    bool IsAttached() const { return m_external != nullptr; }

    const unsigned char* Data() const;
    int Size() const { return static_cast<int>(m_length); }
    CString ToString() const { return CString(reinterpret_cast<const char*>(Data()), Size()); }

private:
    void Grow(size_t needed);
    std::vector<unsigned char> m_buffer;
    const unsigned char* m_external = nullptr;
    size_t m_length = 0;
    std::int64_t m_pos = 0;
    int m_growStep;
    CUnicodeString m_name;
};

// The memory-manager parameter of the original has no meaning here.
template <class MM> using CMemoryFileEx = CMemoryFile;
} // namespace Korv
