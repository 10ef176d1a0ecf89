// The versioned binary serializer over a CBaseFile.
//
// Byte forms: little-endian integers; a bool is one byte 0 or 1; doubles are IEEE-754.
// Compact integer: 0..254 in one byte, anything else 0xFF then the int32. Strings: a compact
// length, then int16 units (CUnicodeString) or bytes (CString). An object: its registered name as
// a CUnicodeString (empty for null), then its own Serialize. Bad data on loading raises
// ERR_BAD_ARCHIVE with the archive's name; reading past the end raises the end-of-file file error.
//
// Loading trusts nothing: counts and lengths are checked against the bytes that remain (strings from
// a file of unknown length are read in pieces, so a false length never allocates more than the data
// holds), objects nest at most maxObjectDepth deep, a bool byte above 1, an unknown class name and a
// version newer than the reader's raise ERR_BAD_ARCHIVE. Storing an object whose class is not
// registered is an internal error.
//
// Forms of the other types: CArray and CFastArray are an int32 count, then the elements; the hash
// maps an int32 count, then key and value of each entry in iteration order (loading sizes the table
// at UpperPrimeNumber(count - 1), for at most maxPreparedEntries); CPoint, CSize and CRect their int32 fields
// in order; CUnicodeSet its packed image.
#pragma once

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <korv/containers.h>
#include <korv/geometry.h>
#include <korv/unicodeset.h>

#include <bit>
#include <vector>

namespace Korv
{
class KORV_API CArchive
{
public:
    enum TDirection
    {
        load = 1,
        store = 2
    };
    static constexpr int defaultBufferSize = 4096;
    static constexpr int maxObjectDepth = 512;
    // A stored count is only a claim: loading an array reserves room for at most this many
    // elements, and a map prepares its table for at most this many entries; more grow them as
    // they arrive.
    static constexpr int maxPreparedElements = 4096;
    static constexpr int maxPreparedEntries = 1 << 16;

    explicit CArchive(int bufferSize = defaultBufferSize);
    CArchive(CBaseFile* file, int direction, int bufferSize = defaultBufferSize);
    // Flushes; errors while flushing on destruction go to Warning.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    void Open(CBaseFile* file, int direction);
    // Flushes a storing archive and detaches from the file.
    void Close();
    bool IsOpen() const { return m_file != nullptr; }
    bool IsStoring() const { return m_direction == store; }
    bool IsLoading() const { return m_direction == load; }
    CBaseFile* GetFile() const { return m_file; }
    CUnicodeString UnicodeName() const;

    // Raw bytes. Read takes exactly count bytes or raises the end-of-file error.
    void Write(const void* data, int count);
    void Read(void* data, int count);
    // Up to count bytes; answers the bytes read.
    int ReadSome(void* data, int count);
    void Flush();

    // Storing: bytes written so far. Loading: bytes consumed.
    std::int64_t GetPosition() const;
    // Absolute seek in either direction. Seeking past the end while storing fills with zeros.
    void Seek(std::int64_t position);
    void Skip(std::int64_t count);
    std::int64_t GetLength() const;
    bool IsEndOfFile() const;
    // Loading: the bytes that remain, or INT64_MAX when the file cannot tell.
    std::int64_t BytesRemaining() const;

    // Stores n, or loads the stored version; a stored version above n raises ERR_BAD_ARCHIVE.
    int SerializeVersion(int n);
    void WriteSmallValue(int v);
    int ReadSmallValue();
    // An int32 count, checked to be >= 0 and to fit in the bytes that remain at minElementSize each.
    void WriteCount(int count) { *this << static_cast<std::int32_t>(count); }
    int ReadCount(int minElementSize = 1);
    // A compact length, checked the same way.
    int ReadSmallCount(int minElementSize = 1);

    // UTF-16LE units without a length.
    void WriteUnicodeString(const CUnicodeString& s);

    void WriteObject(const IObject* object);
    // Null for an empty name. A name that is not registered with an archive form, or an object that
    // isExpected refuses, raises ERR_BAD_ARCHIVE before anything is loaded into it.
    CPtr<IObject> ReadObject(bool (*isExpected)(const IObject&) = nullptr);
    template <class T> CPtr<T> ReadObject()
    {
        CPtr<IObject> o = ReadObject([](const IObject& object) { return dynamic_cast<const T*>(&object) != nullptr; });
        return CPtr<T>(dynamic_cast<T*>(o.Get()));
    }
    // Stores or loads an object reference in one call.
    template <class T> void SerializeObject(CPtr<T>& p)
    {
        if (IsStoring())
            WriteObject(p.Get());
        else
            p = ReadObject<T>();
    }

    [[noreturn]] void BadArchive() const;
    void Check(bool condition) const
    {
        if (!condition)
            BadArchive();
    }

    CArchive& operator<<(std::int8_t v) { return Put(v); }
    CArchive& operator<<(std::uint8_t v) { return Put(v); }
    CArchive& operator<<(char v) { return Put(v); }
    CArchive& operator<<(std::int16_t v) { return Put(v); }
    CArchive& operator<<(std::uint16_t v) { return Put(v); }
    CArchive& operator<<(char16_t v) { return Put(v); }
    CArchive& operator<<(std::int32_t v) { return Put(v); }
    CArchive& operator<<(std::uint32_t v) { return Put(v); }
    CArchive& operator<<(std::int64_t v) { return Put(v); }
    CArchive& operator<<(std::uint64_t v) { return Put(v); }
    CArchive& operator<<(long long v) { return Put(static_cast<std::int64_t>(v)); }
    CArchive& operator<<(unsigned long long v) { return Put(static_cast<std::uint64_t>(v)); }
    CArchive& operator<<(bool v) { return Put(static_cast<std::uint8_t>(v ? 1 : 0)); }
    CArchive& operator<<(double v) { return Put(v); }
    CArchive& operator<<(float v) { return Put(v); }
    CArchive& operator<<(const CUnicodeString& s);
    CArchive& operator<<(const CString& s);

    CArchive& operator>>(std::int8_t& v) { return Get(v); }
    CArchive& operator>>(std::uint8_t& v) { return Get(v); }
    CArchive& operator>>(char& v) { return Get(v); }
    CArchive& operator>>(std::int16_t& v) { return Get(v); }
    CArchive& operator>>(std::uint16_t& v) { return Get(v); }
    CArchive& operator>>(char16_t& v) { return Get(v); }
    CArchive& operator>>(std::int32_t& v) { return Get(v); }
    CArchive& operator>>(std::uint32_t& v) { return Get(v); }
    CArchive& operator>>(std::int64_t& v) { return Get(v); }
    CArchive& operator>>(std::uint64_t& v) { return Get(v); }
    CArchive& operator>>(long long& v);
    CArchive& operator>>(unsigned long long& v);
    CArchive& operator>>(bool& v);
    CArchive& operator>>(double& v) { return Get(v); }
    CArchive& operator>>(float& v) { return Get(v); }
    CArchive& operator>>(CUnicodeString& s);
    CArchive& operator>>(CString& s);

    // Stores or loads v, by direction.
    template <class T> CArchive& Transfer(T& v)
    {
        if (IsStoring())
            *this << v;
        else
            *this >> v;
        return *this;
    }

private:
    template <class T> CArchive& Put(T v)
    {
        static_assert(std::endian::native == std::endian::little);
        Write(&v, sizeof v);
        return *this;
    }
    template <class T> CArchive& Get(T& v)
    {
        Read(&v, sizeof v);
        return *this;
    }
    void RequireStoring() const;
    void RequireLoading() const;
    void FlushBuffer();
    bool FillBuffer();

    CBaseFile* m_file = nullptr;
    int m_direction = 0;
    std::vector<unsigned char> m_buffer;
    size_t m_bufPos = 0;            // storing: bytes buffered; loading: next byte to read
    size_t m_bufEnd = 0;            // loading: bytes in the buffer
    int m_objectDepth = 0;          // loading: objects being read, one inside the other
    std::int64_t m_loadLength = -1; // loading: the file's length, taken once when loading starts
};

// Runs a loading step; data cut short by the end of the file is a damaged archive like any other.
template <class F> void LoadOrBadArchive(CArchive& ar, F&& load)
{
    try
    {
        load();
    }
    catch (const CFileException& e)
    {
        if (e.Kind() != CFileException::endOfFile)
            throw;
        ar.BadArchive();
    }
}

namespace ArchiveDetail
{
// Arrays: an int32 count, then the elements.
template <class A> CArchive& StoreElements(CArchive& ar, const A& a)
{
    ar.WriteCount(a.GetSize());
    for (const auto& e : a)
        ar << e;
    return ar;
}
// Loads into a fresh container that replaces the target only when complete, so that a failure
// (damaged data, no memory) leaves the target as it was.
template <class A> CArchive& LoadElements(CArchive& ar, A& a)
{
    int n = ar.ReadCount(1);
    A loaded;
    loaded.Reserve(std::min(n, CArchive::maxPreparedElements));
    for (int i = 0; i < n; ++i)
    {
        typename A::value_type e{};
        ar >> e;
        loaded.Add(std::move(e));
    }
    a = std::move(loaded);
    return ar;
}
} // namespace ArchiveDetail

template <class T, class MM> CArchive& operator<<(CArchive& ar, const CArray<T, MM>& a)
{
    return ArchiveDetail::StoreElements(ar, a);
}
template <class T, class MM> CArchive& operator>>(CArchive& ar, CArray<T, MM>& a)
{
    return ArchiveDetail::LoadElements(ar, a);
}
template <class T, int N> CArchive& operator<<(CArchive& ar, const CFastArray<T, N>& a)
{
    return ArchiveDetail::StoreElements(ar, a);
}
template <class T, int N> CArchive& operator>>(CArchive& ar, CFastArray<T, N>& a)
{
    return ArchiveDetail::LoadElements(ar, a);
}

template <class K, class V, class H, class E>
CArchive& operator<<(CArchive& ar, const CHashMap<K, V, H, E>& m)
{
    ar.WriteCount(m.GetCount());
    for (const auto& e : m)
    {
        ar << e.first;
        ar << e.second;
    }
    return ar;
}
template <class K, class V, class H, class E> CArchive& operator>>(CArchive& ar, CHashMap<K, V, H, E>& m)
{
    int n = ar.ReadCount(1);
    CHashMap<K, V, H, E> loaded; // replaces m only when complete, as arrays do
    loaded.InitHashTable(UpperPrimeNumber(std::min(n, CArchive::maxPreparedEntries) - 1));
    for (int i = 0; i < n; ++i)
    {
        K k{};
        V v{};
        ar >> k;
        ar >> v;
        loaded.SetAt(k, std::move(v));
    }
    m = std::move(loaded);
    return ar;
}
template <class K, class H, class E> CArchive& operator<<(CArchive& ar, const CHashSet<K, H, E>& m)
{
    ar.WriteCount(m.GetCount());
    for (const auto& e : m)
        ar << e.first;
    return ar;
}
template <class K, class H, class E> CArchive& operator>>(CArchive& ar, CHashSet<K, H, E>& m)
{
    int n = ar.ReadCount(1);
    CHashSet<K, H, E> loaded;
    loaded.InitHashTable(UpperPrimeNumber(std::min(n, CArchive::maxPreparedEntries) - 1));
    for (int i = 0; i < n; ++i)
    {
        K k{};
        ar >> k;
        loaded.Add(k);
    }
    m = std::move(loaded);
    return ar;
}

KORV_API CArchive& operator<<(CArchive& ar, const CPoint& p);
KORV_API CArchive& operator>>(CArchive& ar, CPoint& p);
KORV_API CArchive& operator<<(CArchive& ar, const CSize& s);
KORV_API CArchive& operator>>(CArchive& ar, CSize& s);
KORV_API CArchive& operator<<(CArchive& ar, const CRect& r);
KORV_API CArchive& operator>>(CArchive& ar, CRect& r);
KORV_API CArchive& operator<<(CArchive& ar, const CUnicodeSet& set);
// A short image raises the end-of-file file error naming the archive.
KORV_API CArchive& operator>>(CArchive& ar, CUnicodeSet& set);
} // namespace Korv
