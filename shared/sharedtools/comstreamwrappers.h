// A byte stream over a base-library file, for C libraries that read and write through
// callbacks of ours (libxml2's input and output buffers, libgsf's inputs and outputs).
//
// No exception may cross such a library, so nothing leaves these methods: a failure is answered
// as a failure value and the exception is kept. Once the library call has returned, the caller
// rethrows it with RethrowFailure, so the original error (a file error, a cancel, out of memory)
// reaches whoever started the parse or the write.
#pragma once

#include <korv/file.h>
#include <korv/object.h>

#include <cstdint>
#include <exception>

class CStreamToCom : public Korv::CFastObject
{
public:
    // Bytes read, fewer at the end and 0 there; -1 on failure.
    int Read(void* buffer, int count) noexcept;
    bool Write(const void* buffer, int count) noexcept;
    // origin: Korv::CBaseFile::begin, current or end; another one fails without touching the file.
    bool Seek(std::int64_t offset, int origin, std::int64_t* newPosition = nullptr) noexcept;
    bool SetSize(std::int64_t size) noexcept;
    bool Commit() noexcept; // flushes the file
    // -1 on failure, or when the file cannot tell.
    std::int64_t GetLength() noexcept;
    std::int64_t GetPosition() noexcept;
    // The file's name, empty on failure.
    Korv::CUnicodeString GetName() noexcept;

    // The first failure since the last rethrow; later ones are its consequences.
    bool HasFailed() const { return static_cast<bool>(m_failure); }
    void RethrowFailure();

    // Callbacks with the signatures of libxml2's I/O functions; the context is the stream.
    static int ReadCallback(void* context, char* buffer, int length) noexcept;
    static int WriteCallback(void* context, const char* buffer, int length) noexcept;
    static int CloseCallback(void* context) noexcept; // does not close the file

private:
    friend class CStreamToComHolder;
    template <class F> bool Guard(F&& f) noexcept;

    Korv::CBaseFile* m_file = nullptr; // not owned; null before attaching and after detaching
    std::exception_ptr m_failure;
};

// Makes a stream over a file for the time of one library call. The file must outlive the
// holder; a stream that somebody still holds afterwards fails every call.
class CStreamToComHolder
{
public:
    explicit CStreamToComHolder(Korv::CBaseFile& file);
    ~CStreamToComHolder();
    CStreamToComHolder(const CStreamToComHolder&) = delete;
    CStreamToComHolder& operator=(const CStreamToComHolder&) = delete;

    CStreamToCom* GetStream() const { return m_stream.Get(); }

private:
    Korv::CPtr<CStreamToCom> m_stream;
};
