// A file that deflates into, or inflates from, another file, in the zlib format (RFC 1950).
#pragma once

#include <packwell/base.h>
#include <packwell/limits.h>

#include <korv/file.h>

#include <memory>

namespace Zlib
{
// Writing compresses everything written into the file below; Close (or the destructor) finishes the
// stream. Reading decompresses from the file below and answers short reads at the end of the stream.
// The file below is not owned and is not closed.
//
// A damaged or truncated stream, or one that inflates past the cap, raises Korv::CFileException
// (kind invalidFile, naming the file below). Seeking is limited to what a stream allows: any seek
// forward while reading, and back over the last bytes read (at least 64 KiB, enough for an archive
// to give back what it buffered); any seek to the current position.
class PACKWELL_API CZlibFile : public Korv::CBaseFile
{
public:
    enum TDirection
    {
        read = 1,  // inflating
        write = 2, // deflating
    };
    static constexpr int defaultBufferSize = 4096;

    CZlibFile(Korv::CBaseFile* file, TDirection direction, int bufferSize = defaultBufferSize,
              std::int64_t maxInflateSize = Limits::maxInflateSize);
    // Finishes a stream being written unless Close or Abort ran; a failure then goes to Korv::Warning,
    // so callers that must know call Close.
    ~CZlibFile() override;
    CZlibFile(const CZlibFile&) = delete;
    CZlibFile& operator=(const CZlibFile&) = delete;

    bool IsWriting() const { return m_direction == write; }
    // The cap on the bytes inflated in total; exceeding it raises the file error.
    void SetMaxInflateSize(std::int64_t maxSize) { m_maxInflate = maxSize; }

    Korv::CUnicodeString GetFileName() const override;
    int Read(void* buffer, int count) override;
    void Write(const void* buffer, int count) override;
    // The uncompressed position.
    std::int64_t GetPosition() const override;
    std::int64_t Seek(std::int64_t offset, int origin) override;
    // Not possible on a stream: raises the bad-seek file error.
    void SetLength(std::int64_t length) override;
    // Writing: the bytes written so far. Reading: -1 until the end of the stream has been reached.
    std::int64_t GetLength() const override;
    // Drops the stream without finishing it.
    void Abort() override;
    // Writing: pushes everything written so far to the file below (a sync flush), then flushes it.
    void Flush() override;
    // Writing: finishes the stream. Then releases the compressor; the file below stays open.
    void Close() override;
    bool IsEndOfFile() const override;

private:
    struct CState;
    void RequireOpen(TDirection direction) const;
    void Deflate(int flush);
    void WriteOut();
    bool Refill();
    [[noreturn]] void Corrupt(long code = 0);
    void Discard(std::int64_t count);

    Korv::CBaseFile* m_file;
    TDirection m_direction;
    std::int64_t m_maxInflate;
    std::unique_ptr<CState> m_state; // null once closed or aborted
    bool m_broken = false;           // an error left the stream unusable
};
} // namespace Zlib
