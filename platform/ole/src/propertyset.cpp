/*
 * Parses a serialized property set, held whole in memory, into sections of typed values.
 * ParsePropertySet reads the stream header and the list of sections, and ReadSection then walks
 * each section's table of ids and offsets, handing each value to ReadValue. The dictionary of
 * names is put off until the section's other properties are read, because its layout depends on
 * the code page found among them. All reading goes through bounded cursors, and counts are checked
 * against the bytes left before they are used. A malformed length or offset raises
 * ERR_QLX_FILE_CORRUPT instead of giving a partial result.
 */
#include <ole/limits.h>
#include <ole/propertyset.h>

#include <cstring>

namespace Ole
{
namespace
{
constexpr std::uint32_t codePageProperty = 1;
constexpr std::uint32_t dictionaryProperty = 0;
constexpr std::uint16_t vectorFlag = 0x1000;
constexpr int utf16CodePage = 1200;

// A bounded view of the stream's bytes; reading past its end raises.
class CCursor
{
public:
    // Needs begin <= end <= the length of bytes, which the callers check first; otherwise the
    // unsigned subtraction in Require would wrap and let reads through. The bytes are held by
    // reference and must outlive the cursor.
    CCursor(const Korv::CString& bytes, size_t begin, size_t end) : m_bytes(bytes), m_pos(begin), m_end(end) {}

    void Require(size_t count) const
    {
        // Comparing with the difference avoids computing m_pos + count, which could overflow for a
        // huge count.
        if (count > m_end - m_pos)
            Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    }
    template <class T> T Read()
    {
        Require(sizeof(T));
        std::uint64_t value = 0;
        // Puts the value together from little-endian bytes whatever the host's byte order or
        // alignment. The final cast restores the sign: FE FF gives 0xFFFE, which is -2 as a 16-bit
        // signed integer.
        for (size_t i = 0; i < sizeof(T); ++i)
            value |= static_cast<std::uint64_t>(m_bytes.Bytes()[m_pos + i]) << (8 * i);
        m_pos += sizeof(T);
        return static_cast<T>(value);
    }
    Korv::CString ReadBytes(size_t count)
    {
        Require(count);
        Korv::CString out(reinterpret_cast<const char*>(m_bytes.Bytes() + m_pos), static_cast<int>(count));
        m_pos += count;
        return out;
    }
    CClassId ReadClassId()
    {
        Require(16);
        CClassId id;
        // The 16 bytes are kept in stream order, with no swapping of the fields of the identifier.
        std::memcpy(id.data(), m_bytes.Bytes() + m_pos, 16);
        m_pos += 16;
        return id;
    }
    size_t Remaining() const { return m_end - m_pos; }

private:
    const Korv::CString& m_bytes;
    size_t m_pos;
    size_t m_end;
};

// A count of bytes that must fit both the remaining bytes and an int.
size_t CheckedLength(CCursor& cursor, std::uint64_t count, size_t unit)
{
    // Dividing keeps the check free of overflow. With 9 bytes left and a unit of 2, a count of 4
    // passes and gives 8 bytes, while 5 raises.
    if (count > cursor.Remaining() / unit)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    return static_cast<size_t>(count) * unit;
}

// Cuts at the first zero byte, so the terminator and any padding counted in the stored length are
// dropped. Text without a zero is kept whole.
Korv::CString Trimmed(Korv::CString s)
{
    const int zero = s.Find('\0');
    return zero >= 0 ? s.Left(zero) : s;
}

void ReadValue(CCursor& cursor, CPropertyValue& value)
{
    // The type takes four bytes in the stream, but only the low 16 bits are kept.
    value.type = static_cast<std::uint16_t>(cursor.Read<std::uint32_t>() & 0xFFFF);
    if (value.type & vectorFlag)
        return; // vectors and arrays keep only their type
    switch (value.type)
    {
    case vtI2: value.integer = cursor.Read<std::int16_t>(); break;
    case vtUI2: value.integer = cursor.Read<std::uint16_t>(); break;
    case vtBool: value.integer = cursor.Read<std::uint16_t>() != 0 ? 1 : 0; break;
    case vtI4:
    case vtInt: value.integer = cursor.Read<std::int32_t>(); break;
    case vtUI4:
    case vtUInt: value.integer = cursor.Read<std::uint32_t>(); break;
    case vtI8:
    case vtUI8:
    // All three keep their 64 bits unchanged, so an unsigned value of 2^63 or more shows as
    // negative and has to be cast back by the reader of the field.
    case vtFiletime: value.integer = static_cast<std::int64_t>(cursor.Read<std::uint64_t>()); break;
    // The length is read before CheckedLength looks at the remaining bytes, since the cursor is
    // passed by reference. The check therefore doesn't count the length field itself.
    case vtLpstr: value.bytes = Trimmed(cursor.ReadBytes(CheckedLength(cursor, cursor.Read<std::uint32_t>(), 1))); break;
    case vtLpwstr:
    {
        // The stored length counts 16-bit characters, while the result is in bytes: 3 characters
        // give 6.
        const size_t length = CheckedLength(cursor, cursor.Read<std::uint32_t>(), 2);
        const Korv::CString raw = cursor.ReadBytes(length);
        std::u16string text;
        for (size_t i = 0; i + 1 < length; i += 2)
        {
            const char16_t ch = static_cast<char16_t>(raw.Bytes()[i] | (raw.Bytes()[i + 1] << 8));
            if (ch == 0)
                break;
            text += ch;
        }
        value.text = Korv::CUnicodeString(std::move(text));
        break;
    }
    case vtBlob:
    case vtClipboard: value.bytes = cursor.ReadBytes(CheckedLength(cursor, cursor.Read<std::uint32_t>(), 1)); break;
    default: break; // other types keep only their type
    }
}

// The dictionary at the cursor: a count, then per entry an id, a length and the name, which is
// in characters padded to four bytes in a UTF-16 section and in bytes elsewhere.
std::vector<CPropertyValue> ReadDictionary(CCursor cursor, int codePage)
{
    const std::uint32_t count = cursor.Read<std::uint32_t>();
    // An entry takes at least 8 bytes, its id and its length, so this also bounds the reserve
    // below by the size of the section.
    if (count > cursor.Remaining() / 8)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    std::vector<CPropertyValue> names;
    names.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CPropertyValue name;
        name.id = cursor.Read<std::uint32_t>();
        const std::uint32_t length = cursor.Read<std::uint32_t>();
        if (codePage == utf16CodePage)
        {
            name.type = vtLpwstr;
            const size_t size = CheckedLength(cursor, length, 2);
            const Korv::CString raw = cursor.ReadBytes(size);
            std::u16string text;
            for (size_t at = 0; at + 1 < size; at += 2)
            {
                const char16_t ch = static_cast<char16_t>(raw.Bytes()[at] | (raw.Bytes()[at + 1] << 8));
                if (ch == 0)
                    break;
                text += ch;
            }
            name.text = Korv::CUnicodeString(std::move(text));
            // Padding follows from the size of the name: 6 bytes are followed by 2, and 8 by none.
            // If fewer bytes than that are left, the step is skipped, so a last name without its
            // padding is still accepted.
            if (const size_t padding = (4 - size % 4) % 4; padding <= cursor.Remaining())
                cursor.ReadBytes(padding);
        }
        else
        {
            name.type = vtLpstr;
            name.bytes = Trimmed(cursor.ReadBytes(CheckedLength(cursor, length, 1)));
        }
        names.push_back(std::move(name));
    }
    return names;
}

CPropertySection ReadSection(const Korv::CString& bytes, const CClassId& formatId, std::uint32_t offset)
{
    const size_t total = static_cast<size_t>(bytes.Length());
    // The first test has to come first, as total - offset would wrap for an offset past the end.
    // The 8 bytes are the section's size and property count.
    if (offset > total || total - offset < 8)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    CCursor header(bytes, offset, total);
    const std::uint32_t size = header.Read<std::uint32_t>();
    if (size < 8 || size > total - offset)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    const std::uint32_t count = header.Read<std::uint32_t>();
    // Each table entry is an id and an offset of 4 bytes each, so the whole table is known to lie
    // inside the section before it is walked.
    if (count > (size - 8) / 8)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);

    CPropertySection section;
    section.formatId = formatId;
    section.properties.reserve(count);
    // Zero can stand for no dictionary because an accepted offset lies past the header and the
    // table, so it is at least 16.
    std::uint32_t dictionaryOffset = 0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CPropertyValue value;
        value.id = header.Read<std::uint32_t>();
        const std::uint32_t valueOffset = header.Read<std::uint32_t>();
        // Offsets count from the start of the section. With 2 properties and a size of 48, they
        // may run from 24, just after the table, to 44, which leaves room for the 4-byte type. The
        // size is at least 8 here, so size - 4 can't wrap.
        if (valueOffset < 8 + 8 * static_cast<std::uint64_t>(count) || valueOffset > size - 4)
            Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
        if (value.id == dictionaryProperty)
        {
            dictionaryOffset = valueOffset; // read once the code page is known
            continue;
        }
        CCursor cursor(bytes, offset + valueOffset, offset + size);
        ReadValue(cursor, value);
        // The mask undoes the sign of a 16-bit signed value: 65001 is stored as -535 and comes
        // back as 65001. With another type the section keeps its initial code page.
        if (value.id == codePageProperty && (value.type == vtI2 || value.type == vtUI2))
            section.codePage = static_cast<int>(value.integer & 0xFFFF);
        section.properties.push_back(std::move(value));
    }
    if (dictionaryOffset != 0)
        section.dictionary = ReadDictionary(CCursor(bytes, offset + dictionaryOffset, offset + size), section.codePage);
    return section;
}
} // namespace

// Returns the first match if an id occurs twice, or null if there is none. The pointer leads into
// the properties vector and is lost when that changes. ReadSection never stores the dictionary
// there, so id 0 is not found in a section it built.
const CPropertyValue* CPropertySection::Find(std::uint32_t id) const
{
    for (const CPropertyValue& p : properties)
        if (p.id == id)
            return &p;
    return nullptr;
}

CPropertySet ParsePropertySet(const Korv::CString& bytes)
{
    CCursor cursor(bytes, 0, static_cast<size_t>(bytes.Length()));
    // The byte-order mark, stored as FE FF.
    if (cursor.Read<std::uint16_t>() != 0xFFFE)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    cursor.Read<std::uint16_t>(); // version
    cursor.Read<std::uint32_t>(); // system identifier
    CPropertySet set;
    set.classId = cursor.ReadClassId();
    const std::uint32_t count = cursor.Read<std::uint32_t>();
    // Each section entry takes 20 bytes: a 16-byte format identifier and a 4-byte offset from the
    // start of the stream.
    if (count > cursor.Remaining() / 20)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    std::vector<std::pair<CClassId, std::uint32_t>> offsets;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        CClassId formatId = cursor.ReadClassId();
        offsets.emplace_back(formatId, cursor.Read<std::uint32_t>());
    }
    for (const auto& [formatId, offset] : offsets)
        set.sections.push_back(ReadSection(bytes, formatId, offset));
    return set;
}

CPropertySet ReadPropertySet(const CStorageReader& storage, const Korv::CUnicodeString& name)
{
    // The stream's bytes are a temporary that lives until ParsePropertySet returns, which covers
    // the cursors that refer to them.
    return ParsePropertySet(storage.ReadStream(name, maxPropertySetLength));
}
} // namespace Ole
