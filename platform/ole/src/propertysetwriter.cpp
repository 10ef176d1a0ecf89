/*
 * Serialises a property set into its OLE byte form: a header, a list of format ids with section
 * offsets, then the sections. Numbers go out little-endian through one helper, and lengths and
 * offsets are checked to fit 32 bits first. A section's offset table and its value bodies grow
 * side by side, so the size of the bodies gathered so far gives the next offset. Section offsets
 * count from the start of the set, property offsets from the start of their section.
 */
#include <ole/propertysetwriter.h>

#include <korv/exception.h>

#include <limits>
#include <string>

namespace Ole
{
namespace
{
constexpr std::uint32_t dictionaryProperty = 0;
constexpr std::uint32_t codePageProperty = 1;
constexpr int utf16CodePage = 1200;
// Windows NT 5 as the originating system, as the common writers give it.
constexpr std::uint32_t systemIdentifier = 0x00020005;

// Shifting makes the result independent of the host's byte order. Bits above `size` bytes are
// dropped silently: 0xFFFE in two bytes becomes FE FF.
void Put(std::string& out, std::uint64_t value, int size)
{
    for (int i = 0; i < size; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint32_t Length(size_t size)
{
    if (size > std::numeric_limits<std::uint32_t>::max())
        KORV_INTERNAL_ERROR();
    return static_cast<std::uint32_t>(size);
}

// The 32-bit type comes first, and the result is padded to a multiple of four so that the next
// value's offset stays aligned. An unlisted type is an internal error.
std::string BuildValue(const CPropertyValue& value)
{
    std::string out;
    Put(out, value.type, 4);
    switch (value.type)
    {
    case vtI2:
    case vtUI2: Put(out, static_cast<std::uint64_t>(value.integer), 2); break;
    // A variant's true is all ones in 16 bits, not 1.
    case vtBool: Put(out, value.integer ? 0xFFFF : 0, 2); break;
    case vtI4:
    case vtUI4:
    case vtInt:
    case vtUInt: Put(out, static_cast<std::uint64_t>(value.integer), 4); break;
    case vtI8:
    case vtUI8:
    case vtFiletime: Put(out, static_cast<std::uint64_t>(value.integer), 8); break;
    case vtLpstr:
    {
        const auto size = static_cast<size_t>(value.bytes.Length());
        // The count includes the closing zero: "abc" stores 4, and the value takes 4 + 4 + 4 = 12
        // bytes.
        Put(out, Length(size + 1), 4);
        out.append(reinterpret_cast<const char*>(value.bytes.Bytes()), size);
        out += '\0';
        break;
    }
    case vtLpwstr:
    {
        const std::u16string& text = value.text.Std();
        // Counted in UTF-16 units with the zero, not in bytes: "ab" stores 3, then six bytes of
        // text and two of padding.
        Put(out, Length(text.size() + 1), 4);
        for (const char16_t ch : text)
            Put(out, ch, 2);
        Put(out, 0, 2);
        break;
    }
    default: KORV_INTERNAL_ERROR();
    }
    while (out.size() % 4 != 0)
        out += '\0';
    return out;
}

// The dictionary's bytes: in a UTF-16 section each name in characters, padded to four bytes;
// elsewhere in bytes of the code page. Both end with a zero.
std::string BuildDictionary(const std::vector<CPropertyValue>& names, int codePage)
{
    std::string out;
    Put(out, Length(names.size()), 4);
    for (const CPropertyValue& name : names)
    {
        Put(out, name.id, 4);
        if (codePage == utf16CodePage)
        {
            const std::u16string& text = name.text.Std();
            Put(out, Length(text.size() + 1), 4);
            for (const char16_t ch : text)
                Put(out, ch, 2);
            Put(out, 0, 2);
            while (out.size() % 4 != 0)
                out += '\0';
            continue;
        }
        const auto size = static_cast<size_t>(name.bytes.Length());
        Put(out, Length(size + 1), 4);
        out.append(reinterpret_cast<const char*>(name.bytes.Bytes()), size);
        out += '\0';
    }
    // Byte names are packed without gaps, so only the end needs aligning for the value that
    // follows.
    while (out.size() % 4 != 0)
        out += '\0';
    return out;
}

std::string BuildSection(const CPropertySection& section)
{
    if (section.codePage <= 0 || section.codePage > 0xFFFF)
        KORV_INTERNAL_ERROR();
    CPropertyValue codePage;
    codePage.id = codePageProperty;
    codePage.type = vtI2;
    codePage.integer = section.codePage;
    // Holds pointers to the local code page and to the caller's properties, with the code page
    // first. Ids 0 and 1 among the properties are skipped, because this function writes those two
    // itself.
    std::vector<const CPropertyValue*> values{&codePage};
    for (const CPropertyValue& value : section.properties)
        if (value.id != codePageProperty && value.id != dictionaryProperty)
            values.push_back(&value);
    const bool named = !section.dictionary.empty();
    // Bodies start after the size, the count and eight bytes per table entry: two properties, code
    // page and dictionary give 8 + 8 * 4 = 40.
    const size_t first = 8 + 8 * (values.size() + (named ? 1 : 0));
    std::string table;
    std::string bodies;
    if (named)
    {
        Put(table, dictionaryProperty, 4);
        Put(table, Length(first), 4);
        bodies += BuildDictionary(section.dictionary, section.codePage);
    }
    for (const CPropertyValue* value : values)
    {
        Put(table, value->id, 4);
        Put(table, Length(first + bodies.size()), 4);
        bodies += BuildValue(*value);
    }
    std::string out;
    Put(out, Length(first + bodies.size()), 4);
    Put(out, Length(values.size() + (named ? 1 : 0)), 4);
    return out + table + bodies;
}
} // namespace

Korv::CString BuildPropertySet(const CPropertySet& set)
{
    // The fixed part is 2 + 2 + 4 + 16 + 4 = 28 bytes, and each section adds a format id and an
    // offset, so a single section starts at 48.
    const size_t headerSize = 28 + 20 * set.sections.size();
    std::string header;
    Put(header, 0xFFFE, 2);
    Put(header, 0, 2);
    Put(header, systemIdentifier, 4);
    header.append(reinterpret_cast<const char*>(set.classId.data()), set.classId.size());
    Put(header, Length(set.sections.size()), 4);
    std::string bodies;
    for (const CPropertySection& section : set.sections)
    {
        header.append(reinterpret_cast<const char*>(section.formatId.data()), section.formatId.size());
        Put(header, Length(headerSize + bodies.size()), 4);
        bodies += BuildSection(section);
    }
    const std::string bytes = header + bodies;
    if (bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        KORV_INTERNAL_ERROR();
    return Korv::CString(bytes.data(), static_cast<int>(bytes.size()));
}
} // namespace Ole
