// Little-endian bytes of property-set streams for tests: sections of properties, each value given
// as its type word and body.
#pragma once

#include <ole/compoundfile.h>
#include <ole/propertyset.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace OleTests
{
inline std::string U16(std::uint16_t v)
{
    // The braces make a string of exactly two characters, zero bytes included: 1252 (0x04E4) gives
    // E4 04.
    return {char(v & 0xFF), char(v >> 8)};
}
inline std::string U32(std::uint32_t v)
{
    // The low half goes first, so 0x20006 becomes 06 00 02 00.
    return U16(v & 0xFFFF) + U16(v >> 16);
}
inline std::string U64(std::uint64_t v)
{
    return U32(v & 0xFFFFFFFFu) + U32(v >> 32);
}

// A value: its type word and body.
inline std::string Value(std::uint16_t type, const std::string& body)
{
    // The 16-bit type is widened to four bytes. The body is not padded here; BuildSection does
    // that.
    return U32(type) + body;
}
inline std::string I2(std::int16_t v)
{
    return Value(Ole::vtI2, U16(static_cast<std::uint16_t>(v)));
}
inline std::string I4(std::int32_t v)
{
    return Value(Ole::vtI4, U32(static_cast<std::uint32_t>(v)));
}
inline std::string Bool(bool v)
{
    return Value(Ole::vtBool, U16(v ? 0xFFFF : 0));
}
inline std::string Filetime(std::int64_t v)
{
    return Value(Ole::vtFiletime, U64(static_cast<std::uint64_t>(v)));
}
// An 8-bit string with its terminating zero counted.
inline std::string Lpstr(const std::string& s)
{
    return Value(Ole::vtLpstr, U32(static_cast<std::uint32_t>(s.size() + 1)) + s + '\0');
}
// A UTF-16 string of ASCII text with its terminating zero counted.
inline std::string Lpwstr(const std::string& s)
{
    // The count written below is in UTF-16 units, not bytes: "hi" gives the count 3 and six bytes
    // of text.
    std::string body;
    for (char c : s)
        body += std::string{c, '\0'};
    return Value(Ole::vtLpwstr, U32(static_cast<std::uint32_t>(s.size() + 1)) + body + std::string(2, '\0'));
}

// Collects sections and their properties, and computes offsets and sizes only in Build. Values are
// stored as given, without a check of their type, length or id, which lets tests place damaged
// values inside an otherwise sound stream.
class CPropertySetBuilder
{
public:
    // Starts a new section; properties added go to the last section.
    CPropertySetBuilder& Section(const Ole::CClassId& formatId)
    {
        m_sections.push_back({formatId, {}});
        return *this;
    }
    // Without a section so far, opens one with defaultFormat, so that short tests need not call
    // Section.
    CPropertySetBuilder& Add(std::uint32_t id, std::string value)
    {
        if (m_sections.empty())
            Section(defaultFormat);
        m_sections.back().second.emplace_back(id, std::move(value));
        return *this;
    }

    std::string Build() const
    {
        // The fixed part is 28 bytes (2 + 2 + 4 + 16 + 4), and a section adds 20 for its format id
        // and offset. With one section the body starts at 48.
        const std::uint32_t headerSize = 28 + 20 * static_cast<std::uint32_t>(m_sections.size());
        std::string header = U16(0xFFFE) + U16(0) + U32(0x20006) + std::string(16, '\0') +
                             U32(static_cast<std::uint32_t>(m_sections.size()));
        std::string body;
        for (const auto& [formatId, properties] : m_sections)
        {
            // The offset counts from the start of the stream and uses the body's size before this
            // section is appended, so the two statements must keep this order.
            header += std::string(reinterpret_cast<const char*>(formatId.data()), 16) +
                      U32(headerSize + static_cast<std::uint32_t>(body.size()));
            body += BuildSection(properties);
        }
        return header + body;
    }

    static constexpr Ole::CClassId defaultFormat = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                                    0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};

private:
    using CProperties = std::vector<std::pair<std::uint32_t, std::string>>;
    static std::string BuildSection(const CProperties& properties)
    {
        std::string table, values;
        // Value offsets count from the section's start, past its size, its count and eight table
        // bytes per property. With two properties the first value is at 24; if it has 6 bytes, it
        // is padded to 8 and the second is at 32.
        const std::uint32_t first = 8 + 8 * static_cast<std::uint32_t>(properties.size());
        for (const auto& [id, value] : properties)
        {
            table += U32(id) + U32(first + static_cast<std::uint32_t>(values.size()));
            values += value;
            // Padding after the value keeps the next offset, and the next section, on a multiple
            // of four.
            while (values.size() % 4)
                values += '\0';
        }
        // The size covers the whole section, including its own eight leading bytes and the
        // padding; a section without properties has size 8.
        return U32(static_cast<std::uint32_t>(8 + table.size() + values.size())) +
               U32(static_cast<std::uint32_t>(properties.size())) + table + values;
    }
    std::vector<std::pair<Ole::CClassId, CProperties>> m_sections;
};
} // namespace OleTests
