// The value of one RTF property and the ordered property set that holds them.
#pragma once

#include "rtf/attributesset.h"

#include <korv/archive.h>
#include <korv/string.h>

#include <cstdint>
#include <memory>

namespace Rtf
{
enum TValueType : std::int32_t
{
    VT_Flag = 0,
    VT_Integer = 1,
    VT_Border = 2,
    VT_String = 3
};

// A border built from the border words that follow a border-side word.
struct CBorderProperty
{
    Korv::CUnicodeString style; // the border-style word as read; empty when none was given
    std::int32_t width = -1;    // twips
    std::int32_t colour = -1;   // index into the colour table
    std::int32_t space = -1;    // twips between border and text

    friend bool operator==(const CBorderProperty&, const CBorderProperty&) = default;
};

class CValue
{
public:
    CValue() = default; // a flag
    explicit CValue(std::int32_t integer) : m_type(VT_Integer), m_integer(integer) {}
    explicit CValue(const Korv::CUnicodeString& string) : m_type(VT_String), m_string(string) {}
    explicit CValue(const CBorderProperty& border)
        : m_type(VT_Border), m_border(std::make_unique<CBorderProperty>(border))
    {
    }
    CValue(const CValue& other) { *this = other; }
    CValue& operator=(const CValue& other);
    ~CValue() = default;

    TValueType GetType() const { return m_type; }
    std::int32_t GetInteger() const;
    const Korv::CUnicodeString& GetString() const;
    const CBorderProperty& GetBorder() const;
    CBorderProperty& GetBorder();
    bool HasBorderRecord() const { return m_border != nullptr; }

    bool operator==(const CValue& other) const;

    friend Korv::CArchive& operator<<(Korv::CArchive& ar, const CValue& value);
    friend Korv::CArchive& operator>>(Korv::CArchive& ar, CValue& value);

private:
    TValueType m_type = VT_Flag;
    std::unique_ptr<CBorderProperty> m_border;
    std::int32_t m_integer = 0;
    Korv::CUnicodeString m_string;
};

using CPropertySet = CAttributesSet<CValue>;
} // namespace Rtf
