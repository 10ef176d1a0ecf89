/*
 * Buffers typed values on their way between a CBaseFile and the program, in one direction from
 * Open to Close. When storing, the bytes before m_bufPos wait to be written; when loading, those
 * from m_bufPos to m_bufEnd are read ahead but not yet consumed, so positions are worked out from
 * the file and the buffer together. Strings, objects and sets are built on Read and Write, and
 * each reader must take fields in the order its writer put them. Counts are checked against the
 * bytes that remain before anything is allocated for them.
 */
#include <korv/archive.h>

#include <climits>
#include <cstring>

namespace Korv
{
CArchive::CArchive(int bufferSize)
    : m_buffer(static_cast<size_t>(bufferSize > 0 ? bufferSize : defaultBufferSize))
{
}

CArchive::CArchive(CBaseFile* file, int direction, int bufferSize) : CArchive(bufferSize)
{
    Open(file, direction);
}

// Flushes but does not close. A failed write becomes a warning, since an exception leaving a
// destructor ends the program; call Close first to have the error raised.
CArchive::~CArchive()
{
    if (m_file && IsStoring())
    {
        try
        {
            FlushBuffer();
        }
        catch (const CException& e)
        {
            Warning(e);
        }
        catch (...)
        {
            // Only our own exceptions are expected from flushing; anything else is a fault of ours.
            Warning(CInternalError(__FILE__, __LINE__));
        }
    }
}

void CArchive::Open(CBaseFile* file, int direction)
{
    KORV_ASSERT(file && (direction == load || direction == store));
    // An archive still attached to a file must be closed first, or its pending bytes would go to
    // the new file.
    if (m_file)
        KORV_INTERNAL_ERROR();
    m_file = file;
    m_direction = direction;
    m_bufPos = m_bufEnd = 0;
    m_objectDepth = 0;
    // Loading checks every count against what remains; the length is asked once, not per count.
    m_loadLength = direction == load ? file->GetLength() : -1;
}

void CArchive::Close()
{
    if (!m_file)
        return;
    if (IsStoring())
        FlushBuffer();
    else if (m_bufEnd > m_bufPos)
        // Leave the file positioned after what was consumed.
        m_file->Seek(-static_cast<std::int64_t>(m_bufEnd - m_bufPos), CBaseFile::current);
    // Not reached when the flush throws: the archive then stays attached to its file.
    m_file = nullptr;
    m_bufPos = m_bufEnd = 0;
}

CUnicodeString CArchive::UnicodeName() const
{
    return m_file ? m_file->GetFileName() : CUnicodeString();
}

void CArchive::RequireStoring() const
{
    if (!m_file || !IsStoring())
        KORV_INTERNAL_ERROR();
}

void CArchive::RequireLoading() const
{
    if (!m_file || !IsLoading())
        KORV_INTERNAL_ERROR();
}

void CArchive::FlushBuffer()
{
    if (m_bufPos)
    {
        size_t n = m_bufPos;
        // Cleared before the write: if that throws, the destructor finds nothing pending and does
        // not write the same bytes again.
        m_bufPos = 0;
        m_file->Write(m_buffer.data(), static_cast<int>(n));
    }
}

// Drops what the buffer holds, so it is called only when all of that is consumed. False means the
// file gave nothing, and the buffer is left empty.
bool CArchive::FillBuffer()
{
    m_bufPos = 0;
    m_bufEnd = 0;
    int n = m_file->Read(m_buffer.data(), static_cast<int>(m_buffer.size()));
    if (n <= 0)
        return false;
    m_bufEnd = static_cast<size_t>(n);
    return true;
}

void CArchive::Flush()
{
    RequireStoring();
    FlushBuffer();
    m_file->Flush();
}

void CArchive::Write(const void* data, int count)
{
    RequireStoring();
    KORV_ASSERT(count >= 0);
    const unsigned char* p = static_cast<const unsigned char*>(data);
    size_t n = static_cast<size_t>(count);
    // A block that would fill the buffer anyway goes straight to the file, after the pending bytes
    // so that the order holds.
    if (n >= m_buffer.size())
    {
        FlushBuffer();
        m_file->Write(p, count);
        return;
    }
    while (n)
    {
        size_t room = m_buffer.size() - m_bufPos;
        size_t k = std::min(room, n);
        std::memcpy(m_buffer.data() + m_bufPos, p, k);
        m_bufPos += k;
        p += k;
        n -= k;
        // A full buffer is written at once, so every call starts with room for at least one byte.
        if (m_bufPos == m_buffer.size())
            FlushBuffer();
    }
}

// Answers less than count only when the file has no more to give; Read turns that into an
// end-of-file error.
int CArchive::ReadSome(void* data, int count)
{
    RequireLoading();
    KORV_ASSERT(count >= 0);
    unsigned char* p = static_cast<unsigned char*>(data);
    int total = 0;
    while (total < count)
    {
        if (m_bufPos == m_bufEnd)
        {
            if (static_cast<size_t>(count - total) >= m_buffer.size())
            {
                // The buffer no longer holds the bytes just before the position: forget it, or a
                // seek back would land in it.
                m_bufPos = m_bufEnd = 0;
                int n = m_file->Read(p + total, count - total);
                if (n <= 0)
                    break;
                // The file may give fewer bytes than asked, so the loop goes on until count is
                // reached or a read gives nothing.
                total += n;
                continue;
            }
            if (!FillBuffer())
                break;
        }
        size_t k = std::min(m_bufEnd - m_bufPos, static_cast<size_t>(count - total));
        std::memcpy(p + total, m_buffer.data() + m_bufPos, k);
        m_bufPos += k;
        total += static_cast<int>(k);
    }
    return total;
}

void CArchive::Read(void* data, int count)
{
    if (ReadSome(data, count) != count)
        ThrowFileException(CFileException::endOfFile, UnicodeName());
}

// With the file at 4096 and 3000 bytes still unread in the buffer, loading is at 1096; with the
// file at 100 and 20 bytes pending, storing is at 120.
std::int64_t CArchive::GetPosition() const
{
    KORV_ASSERT(m_file);
    std::int64_t filePos = m_file->GetPosition();
    return IsStoring() ? filePos + static_cast<std::int64_t>(m_bufPos)
                       : filePos - static_cast<std::int64_t>(m_bufEnd - m_bufPos);
}

void CArchive::Seek(std::int64_t position)
{
    KORV_ASSERT(m_file && position >= 0);
    if (IsStoring())
    {
        // Pending bytes belong at the old position, so they go out before the file moves.
        FlushBuffer();
        std::int64_t length = m_file->GetLength();
        // Storing past the end fills the gap with zeros: from length 100 to position 10000 it
        // writes 4096, 4096 and 1708 bytes, which leaves the file at the target. A negative length
        // means unknown and gets a plain seek.
        if (length >= 0 && position > length)
        {
            m_file->Seek(0, CBaseFile::end);
            static const unsigned char zeros[4096] = {};
            std::int64_t gap = position - length;
            while (gap > 0)
            {
                int k = static_cast<int>(std::min<std::int64_t>(gap, sizeof zeros));
                m_file->Write(zeros, k);
                gap -= k;
            }
            return;
        }
        m_file->Seek(position, CBaseFile::begin);
        return;
    }
    std::int64_t current = GetPosition();
    // File offset of the buffer's first byte. A target within the buffer only moves m_bufPos; the
    // end itself counts too, as the file already stands there.
    std::int64_t bufferStart = current - static_cast<std::int64_t>(m_bufPos);
    if (position >= bufferStart && position <= bufferStart + static_cast<std::int64_t>(m_bufEnd))
    {
        m_bufPos = static_cast<size_t>(position - bufferStart);
        return;
    }
    m_bufPos = m_bufEnd = 0;
    m_file->Seek(position, CBaseFile::begin);
}

// A negative count moves back, at most to the start. Loading forward past a known end raises the
// end-of-file error; storing past it fills with zeros through Seek.
void CArchive::Skip(std::int64_t count)
{
    KORV_ASSERT(count >= -GetPosition());
    if (IsLoading() && count > 0)
    {
        std::int64_t remaining = BytesRemaining();
        if (count > remaining)
            ThrowFileException(CFileException::endOfFile, UnicodeName());
    }
    Seek(GetPosition() + count);
}

std::int64_t CArchive::GetLength() const
{
    KORV_ASSERT(m_file);
    std::int64_t length = m_file->GetLength();
    // Pending bytes may reach beyond the file's end, but after a seek back the position lies
    // before it, so the larger of the two counts.
    if (IsStoring())
        return std::max(length, GetPosition());
    return length;
}

bool CArchive::IsEndOfFile() const
{
    KORV_ASSERT(m_file);
    if (IsLoading() && m_bufPos < m_bufEnd)
        return false;
    return m_file->IsEndOfFile();
}

// INT64_MAX stands for an unknown length: every count then passes the check, and the string
// readers take it as a sign not to reserve.
std::int64_t CArchive::BytesRemaining() const
{
    RequireLoading();
    if (m_loadLength < 0)
        return INT64_MAX;
    return std::max<std::int64_t>(0, m_loadLength - GetPosition());
}

void CArchive::BadArchive() const
{
    GenerateCheck(ERR_BAD_ARCHIVE, UnicodeName());
}

// Storing writes n, the current version; loading answers the stored one, from 0 to n, for the
// caller to branch on. A version newer than n is a bad archive.
int CArchive::SerializeVersion(int n)
{
    if (IsStoring())
    {
        WriteSmallValue(n);
        return n;
    }
    int v = ReadSmallValue();
    if (v < 0 || v > n)
        BadArchive();
    return v;
}

// Values 0 to 254 take one byte. 0xFF marks a full 32-bit value after it, so 255 and -1 take five.
void CArchive::WriteSmallValue(int v)
{
    if (v >= 0 && v <= 254)
        *this << static_cast<std::uint8_t>(v);
    else
    {
        *this << static_cast<std::uint8_t>(0xFF);
        *this << static_cast<std::int32_t>(v);
    }
}

int CArchive::ReadSmallValue()
{
    std::uint8_t b;
    *this >> b;
    if (b != 0xFF)
        return b;
    std::int32_t v;
    *this >> v;
    return v;
}

int CArchive::ReadCount(int minElementSize)
{
    std::int32_t n;
    *this >> n;
    // The 64-bit product cannot overflow. A count of 1000 with elements of at least 4 bytes needs
    // 4000, so it is refused when 3000 remain. With a minimum of 0 only the sign is checked.
    if (n < 0 || static_cast<std::int64_t>(n) * std::max(minElementSize, 0) > BytesRemaining())
        BadArchive();
    return n;
}

int CArchive::ReadSmallCount(int minElementSize)
{
    int n = ReadSmallValue();
    if (n < 0 || static_cast<std::int64_t>(n) * std::max(minElementSize, 0) > BytesRemaining())
        BadArchive();
    return n;
}

void CArchive::WriteUnicodeString(const CUnicodeString& s)
{
    // The units are written as they lie in memory, which is the stored little-endian order only on
    // such a machine.
    static_assert(std::endian::native == std::endian::little);
    Write(s.Str(), s.Length() * 2);
}

CArchive& CArchive::operator<<(const CUnicodeString& s)
{
    WriteSmallValue(s.Length());
    WriteUnicodeString(s);
    return *this;
}

CArchive& CArchive::operator<<(const CString& s)
{
    WriteSmallValue(s.Length());
    Write(s.Str(), s.Length());
    return *this;
}

namespace
{
// Strings are read in pieces of this many units, so that a length read from a stream whose size is
// unknown allocates no more than the data that really follows.
constexpr int stringPiece = 1 << 16;
} // namespace

CArchive& CArchive::operator>>(CUnicodeString& s)
{
    int n = ReadSmallCount(2);
    // Filled apart from s, which keeps its old value if a read throws.
    CUnicodeString v;
    if (BytesRemaining() != INT64_MAX)
        v.Reserve(n);
    for (int done = 0; done < n;)
    {
        // 150000 units come as 65536, 65536 and 18928.
        int k = std::min(n - done, stringPiece);
        v.SetLength(done + k);
        Read(v.Buffer() + done, k * 2);
        done += k;
    }
    s = std::move(v);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    int n = ReadSmallCount(1);
    CString v;
    if (BytesRemaining() != INT64_MAX)
        v.Reserve(n);
    for (int done = 0; done < n;)
    {
        int k = std::min(n - done, stringPiece);
        v.SetLength(done + k);
        Read(v.Buffer() + done, k);
        done += k;
    }
    s = std::move(v);
    return *this;
}

CArchive& CArchive::operator>>(long long& v)
{
    std::int64_t x;
    Get(x);
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(unsigned long long& v)
{
    std::uint64_t x;
    Get(x);
    v = x;
    return *this;
}

CArchive& CArchive::operator>>(bool& v)
{
    std::uint8_t b;
    Get(b);
    if (b > 1)
        BadArchive();
    v = b != 0;
    return *this;
}

// Stores the registered class name, then whatever the object's Serialize writes. A null object is
// an empty name, which is why a class without a name is refused before anything is written.
void CArchive::WriteObject(const IObject* object)
{
    RequireStoring();
    if (!object)
    {
        *this << CUnicodeString();
        return;
    }
    CUnicodeString name = GetRegisteredClassName(*object);
    if (name.IsEmpty())
        KORV_INTERNAL_ERROR();
    *this << name;
    // Serialize is not const because the same method also loads.
    const_cast<IObject*>(object)->Serialize(*this);
}

// Gives null for a stored null. The name is checked before anything is created, and isExpected, if
// given, sees the new object before that reads its data.
CPtr<IObject> CArchive::ReadObject(bool (*isExpected)(const IObject&))
{
    RequireLoading();
    CUnicodeString name;
    *this >> name;
    if (name.IsEmpty())
        return nullptr;
    if (!IsLoadableClassName(name) || m_objectDepth >= maxObjectDepth)
        BadArchive();
    CPtr<IObject> object = DoCreateObject(name);
    if (!object || (isExpected && !isExpected(*object)))
        BadArchive();
    // Objects nested in this one come back here through Serialize, so the depth limit bounds the
    // recursion a damaged stream can cause. The guard restores the count also when Serialize
    // throws.
    struct Depth
    {
        int& depth;
        explicit Depth(int& d) : depth(d) { ++depth; }
        ~Depth() { --depth; }
    } depth(m_objectDepth);
    object->Serialize(*this);
    return object;
}

CArchive& operator<<(CArchive& ar, const CPoint& p)
{
    return ar << static_cast<std::int32_t>(p.x) << static_cast<std::int32_t>(p.y);
}
CArchive& operator>>(CArchive& ar, CPoint& p)
{
    std::int32_t x, y;
    ar >> x >> y;
    p = CPoint(x, y);
    return ar;
}
CArchive& operator<<(CArchive& ar, const CSize& s)
{
    return ar << static_cast<std::int32_t>(s.cx) << static_cast<std::int32_t>(s.cy);
}
CArchive& operator>>(CArchive& ar, CSize& s)
{
    std::int32_t cx, cy;
    ar >> cx >> cy;
    s = CSize(cx, cy);
    return ar;
}
CArchive& operator<<(CArchive& ar, const CRect& r)
{
    return ar << static_cast<std::int32_t>(r.left) << static_cast<std::int32_t>(r.top)
              << static_cast<std::int32_t>(r.right) << static_cast<std::int32_t>(r.bottom);
}
CArchive& operator>>(CArchive& ar, CRect& r)
{
    std::int32_t v[4];
    ar >> v[0] >> v[1] >> v[2] >> v[3];
    r = CRect(v[0], v[1], v[2], v[3]);
    return ar;
}

// No length goes in front: the page mask that opens the image tells the reader how much follows.
CArchive& operator<<(CArchive& ar, const CUnicodeSet& set)
{
    CString image = set.Image();
    ar.Write(image.Str(), image.Length());
    return ar;
}

CArchive& operator>>(CArchive& ar, CUnicodeSet& set)
{
    // Room for the largest image, 8 + 64 * 128 = 8200 bytes, so no mask can make the second read
    // overrun it.
    unsigned char image[8 + CUnicodeSet::pageCount * CUnicodeSet::pageBytes];
    ar.Read(image, 8);
    std::uint64_t mask = 0;
    for (int b = 0; b < 8; ++b)
        mask |= std::uint64_t(image[b]) << (8 * b);
    // Each mask bit stands for one page: three bits give 8 + 3 * 128 = 392 bytes.
    int length = 8 + std::popcount(mask) * CUnicodeSet::pageBytes;
    ar.Read(image + 8, length - 8);
    set.LoadImage(image, static_cast<size_t>(length), ar.UnicodeName());
    return ar;
}
} // namespace Korv
