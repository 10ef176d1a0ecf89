/*
 * Wraps a file so that bytes written come out as one zlib stream, or bytes read come back
 * inflated; one object does only one of the two. Read, Seek and IsEndOfFile get new bytes from
 * Refill, which inflates into a window that also keeps recent bytes for seeking back. Write, Flush
 * and Close go through Deflate, which gathers output in a buffer that WriteOut hands to the file
 * below. Both directions share m_state, null once closed, and m_broken, which nothing here clears
 * and which makes later reads and writes fail. A writer needs Close to end its stream; Abort drops
 * it unfinished.
 */
#include <packwell/zlibfile.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <zlib.h>

namespace Zlib
{
namespace
{
// Bytes already read that stay available for a seek back.
constexpr size_t historySize = 64 * 1024;
constexpr int minBufferSize = 256;
constexpr int maxBufferSize = 1 << 20;
} // namespace

// While reading, windowStart + windowLength equals produced and windowPos never passes
// windowLength; Refill and Seek rely on both.
struct CZlibFile::CState
{
    explicit CState(TDirection d) : direction(d) {}
    ~CState()
    {
        // The constructor also destroys a state whose init failed, and there is then no zlib
        // stream to end.
        if (!initialized)
            return;
        if (direction == write)
            deflateEnd(&z);
        else
            inflateEnd(&z);
    }
    // zlib's internal state points back at this z_stream, so the struct must stay at one address;
    // only the pointer that owns it may move.
    CState(const CState&) = delete;
    CState& operator=(const CState&) = delete;

    TDirection direction;
    z_stream z{};
    bool initialized = false;
    // Reading: compressed input. Writing: compressed output waiting for the file below.
    std::vector<unsigned char> io;
    size_t ioLength = 0;

    // Reading: inflated bytes; window[0] sits at windowStart in the stream.
    std::vector<unsigned char> window;
    size_t windowLength = 0;
    size_t windowPos = 0;
    std::int64_t windowStart = 0;
    std::int64_t produced = 0;
    bool inputEnd = false;
    bool streamEnd = false;

    // Writing: uncompressed bytes taken, and whether any came since the last flush.
    std::int64_t written = 0;
    bool dirty = false;
};

CZlibFile::CZlibFile(Korv::CBaseFile* file, TDirection direction, int bufferSize, std::int64_t maxInflateSize)
    : m_file(file), m_direction(direction), m_maxInflate(maxInflateSize)
{
    KORV_ASSERT(file && (direction == read || direction == write) && maxInflateSize >= 0);
    bufferSize = std::clamp(bufferSize > 0 ? bufferSize : defaultBufferSize, minBufferSize, maxBufferSize);
    auto state = std::make_unique<CState>(direction);
    state->io.resize(static_cast<size_t>(bufferSize));
    int ret;
    if (direction == write)
        ret = deflateInit(&state->z, Z_DEFAULT_COMPRESSION);
    else
    {
        // Beyond the history there is room for a whole chunk of at least 4096 bytes: a 256-byte
        // buffer gives a window of 65536 + 4096 = 69632.
        state->window.resize(historySize + std::max<size_t>(static_cast<size_t>(bufferSize), 4096));
        ret = inflateInit(&state->z);
    }
    if (ret == Z_MEM_ERROR)
        Korv::ThrowMemoryException();
    if (ret != Z_OK)
        KORV_INTERNAL_ERROR();
    state->initialized = true;
    m_state = std::move(state);
}

CZlibFile::~CZlibFile()
{
    // An unclosed writer is finished here, so the file below must outlive it. A destructor must
    // not throw, so callers who need to learn of a failure have to call Close themselves.
    if (m_state && m_direction == write && !m_broken)
    {
        try
        {
            Close();
        }
        catch (const Korv::CException& e)
        {
            Korv::Warning(e);
        }
        catch (...)
        {
        }
    }
}

Korv::CUnicodeString CZlibFile::GetFileName() const
{
    return m_file->GetFileName();
}

void CZlibFile::RequireOpen(TDirection direction) const
{
    if (!m_state || m_direction != direction)
        KORV_INTERNAL_ERROR();
}

void CZlibFile::Corrupt(long code)
{
    m_broken = true;
    Korv::ThrowFileException(Korv::CFileException::invalidFile, GetFileName(), code);
}

// ---- reading

bool CZlibFile::Refill()
{
    // Callers come here only with windowPos == windowLength, so everything in the window has been
    // read. The result is true with at least one new byte and false at the proper end of the
    // stream; a stream that breaks off throws.
    CState& s = *m_state;
    if (s.streamEnd)
        return false;
    // The cap may have been lowered below what is already out; the room below would go negative.
    if (s.produced > m_maxInflate)
        Corrupt(EFBIG);
    const size_t chunk = s.window.size() - historySize;
    // True once the window holds more than historySize bytes. From a full window of 69632, 65536
    // are kept, 4096 are dropped and windowStart grows by 4096.
    if (s.window.size() - s.windowLength < chunk)
    {
        // Everything in the window has been read; keep its tail for seeking back.
        const size_t keep = std::min(s.windowLength, historySize);
        const size_t drop = s.windowLength - keep;
        std::memmove(s.window.data(), s.window.data() + drop, keep);
        s.windowStart += static_cast<std::int64_t>(drop);
        s.windowLength = keep;
        s.windowPos -= drop;
    }
    // Room for one byte past the cap, so that exceeding it shows without inflating further.
    size_t room = s.window.size() - s.windowLength;
    // With a cap of 100 and 100 bytes already out, room is 1: a stream that ends here inflates
    // nothing and passes, while a longer one yields byte 101 and is refused below.
    room = static_cast<size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(room), m_maxInflate - s.produced + 1));
    s.z.next_out = s.window.data() + s.windowLength;
    s.z.avail_out = static_cast<uInt>(room);
    for (;;)
    {
        // The loop gets here only while this call has inflated nothing, so an exception from the
        // file's Read loses no output and the counts still agree.
        if (s.z.avail_in == 0 && !s.inputEnd)
        {
            int n = m_file->Read(s.io.data(), static_cast<int>(s.io.size()));
            if (n <= 0)
                s.inputEnd = true;
            else
            {
                s.z.next_in = s.io.data();
                s.z.avail_in = static_cast<uInt>(n);
            }
        }
        // Called even with no input left, since zlib may still hold output. Z_BUF_ERROR only means
        // that no progress was possible, so it is not taken for damage.
        const int ret = inflate(&s.z, Z_NO_FLUSH);
        if (ret == Z_STREAM_END)
        {
            s.streamEnd = true;
            break;
        }
        if (ret == Z_MEM_ERROR)
        {
            m_broken = true;
            Korv::ThrowMemoryException();
        }
        if (ret != Z_OK && ret != Z_BUF_ERROR)
            Corrupt();
        if (s.z.avail_out < room)
            break;
        if (s.z.avail_in == 0 && s.inputEnd)
            Corrupt(); // the stream stops before its end
    }
    const size_t got = room - s.z.avail_out;
    s.windowLength += got;
    s.produced += static_cast<std::int64_t>(got);
    if (s.produced > m_maxInflate)
        Corrupt(EFBIG);
    return got > 0;
}

int CZlibFile::Read(void* buffer, int count)
{
    // The count comes back short only at the end of the stream; damage throws, even after some
    // bytes were copied.
    RequireOpen(read);
    KORV_ASSERT(count >= 0);
    if (m_broken)
        Corrupt();
    CState& s = *m_state;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    int total = 0;
    while (total < count)
    {
        if (s.windowPos == s.windowLength && !Refill())
            break;
        const size_t k = std::min(s.windowLength - s.windowPos, static_cast<size_t>(count - total));
        std::memcpy(out + total, s.window.data() + s.windowPos, k);
        s.windowPos += k;
        total += static_cast<int>(k);
    }
    return total;
}

void CZlibFile::Discard(std::int64_t count)
{
    CState& s = *m_state;
    while (count > 0)
    {
        if (s.windowPos == s.windowLength && !Refill())
            Korv::ThrowFileException(Korv::CFileException::endOfFile, GetFileName());
        const size_t k = static_cast<size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(s.windowLength - s.windowPos), count));
        s.windowPos += k;
        count -= static_cast<std::int64_t>(k);
    }
}

bool CZlibFile::IsEndOfFile() const
{
    // A closed, broken or writing object reports false. Once the window is used up, asking can
    // read the file below, inflate and throw.
    if (!m_state || m_direction != read || m_broken)
        return false;
    const CState& s = *m_state;
    if (s.windowPos < s.windowLength)
        return false;
    // Whether more follows is only known by inflating on.
    return !const_cast<CZlibFile*>(this)->Refill();
}

// ---- writing

void CZlibFile::WriteOut()
{
    CState& s = *m_state;
    if (s.ioLength == 0)
        return;
    const size_t n = s.ioLength;
    // Emptied before the write, so that bytes which may have been partly written are not sent
    // again.
    s.ioLength = 0;
    try
    {
        m_file->Write(s.io.data(), static_cast<int>(n));
    }
    catch (...)
    {
        m_broken = true;
        throw;
    }
}

void CZlibFile::Deflate(int flush)
{
    // There is room in io on entry, because the loop ends only when deflate has left some. What it
    // leaves in io waits there until the buffer fills or Flush or Close writes it out.
    CState& s = *m_state;
    for (;;)
    {
        s.z.next_out = s.io.data() + s.ioLength;
        s.z.avail_out = static_cast<uInt>(s.io.size() - s.ioLength);
        const int ret = deflate(&s.z, flush);
        if (ret == Z_STREAM_ERROR)
        {
            m_broken = true;
            KORV_INTERNAL_ERROR();
        }
        s.ioLength = s.io.size() - s.z.avail_out;
        // A full buffer may mean that more output is pending, so deflate is called again with the
        // same flush value.
        if (s.z.avail_out == 0)
        {
            WriteOut();
            continue;
        }
        // Room was left, so the input is taken and any flush is complete.
        if (flush == Z_FINISH && ret != Z_STREAM_END && ret != Z_BUF_ERROR)
            continue;
        break;
    }
}

void CZlibFile::Write(const void* buffer, int count)
{
    RequireOpen(write);
    KORV_ASSERT(count >= 0);
    if (m_broken)
        Korv::ThrowFileException(Korv::CFileException::hardIO, GetFileName());
    if (count == 0)
        return;
    CState& s = *m_state;
    // The caller's buffer is only borrowed: Deflate returns normally once all of it is taken.
    s.z.next_in = static_cast<Bytef*>(const_cast<void*>(buffer));
    s.z.avail_in = static_cast<uInt>(count);
    Deflate(Z_NO_FLUSH);
    s.written += count;
    s.dirty = true;
}

void CZlibFile::Flush()
{
    if (!m_state || m_direction != write)
        return;
    if (m_broken)
        Korv::ThrowFileException(Korv::CFileException::hardIO, GetFileName());
    // A sync flush lets a reader inflate everything written so far, but adds an empty block; the
    // flag keeps repeated flushes from adding more.
    if (m_state->dirty)
    {
        Deflate(Z_SYNC_FLUSH);
        m_state->dirty = false;
    }
    WriteOut();
    m_file->Flush();
}

// ---- both

std::int64_t CZlibFile::GetPosition() const
{
    KORV_ASSERT(m_state);
    const CState& s = *m_state;
    return m_direction == write ? s.written : s.windowStart + static_cast<std::int64_t>(s.windowPos);
}

std::int64_t CZlibFile::GetLength() const
{
    KORV_ASSERT(m_state);
    const CState& s = *m_state;
    if (m_direction == write)
        return s.written;
    return s.streamEnd ? s.produced : -1;
}

std::int64_t CZlibFile::Seek(std::int64_t offset, int origin)
{
    KORV_ASSERT(m_state);
    const std::int64_t position = GetPosition();
    std::int64_t target;
    switch (origin)
    {
    case begin:
        target = offset;
        break;
    case current:
        target = position + offset;
        break;
    case end:
    {
        const std::int64_t length = GetLength();
        if (length < 0)
            Korv::ThrowFileException(Korv::CFileException::badSeek, GetFileName());
        target = length + offset;
        break;
    }
    default:
        KORV_INTERNAL_ERROR();
    }
    if (target == position)
        return position;
    CState& s = *m_state;
    // A writer can only seek to where it already is. A reader can go back as far as windowStart,
    // which also rules out negative targets.
    if (m_direction == write || target < s.windowStart)
        Korv::ThrowFileException(Korv::CFileException::badSeek, GetFileName());
    if (m_broken)
        Corrupt();
    const std::int64_t windowEnd = s.windowStart + static_cast<std::int64_t>(s.windowLength);
    // With windowStart 4096 and windowLength 65536, windowEnd is 69632: target 5000 sets windowPos
    // to 904, while target 70000 inflates and skips 368 more bytes.
    if (target <= windowEnd)
        s.windowPos = static_cast<size_t>(target - s.windowStart);
    else
    {
        s.windowPos = s.windowLength;
        Discard(target - windowEnd);
    }
    return GetPosition();
}

void CZlibFile::SetLength(std::int64_t)
{
    Korv::ThrowFileException(Korv::CFileException::badSeek, GetFileName());
}

void CZlibFile::Abort()
{
    m_state.reset();
}

void CZlibFile::Close()
{
    if (!m_state)
        return;
    if (m_direction == write)
    {
        if (m_broken)
        {
            m_state.reset();
            Korv::ThrowFileException(Korv::CFileException::hardIO, GetFileName());
        }
        try
        {
            // The last Write left next_in pointing at the end of a caller's buffer that may be
            // gone by now.
            m_state->z.next_in = nullptr;
            m_state->z.avail_in = 0;
            Deflate(Z_FINISH);
            WriteOut();
        }
        catch (...)
        {
            m_broken = true;
            m_state.reset();
            throw;
        }
    }
    // The file below is neither flushed nor closed here.
    m_state.reset();
}
} // namespace Zlib
