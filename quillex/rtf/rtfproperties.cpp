#include "rtf/rtfproperties.h"

namespace Rtf
{
CValue& CValue::operator=(const CValue& other)
{
    if (this == &other)
        return *this;
    m_type = other.m_type;
    m_integer = other.m_integer;
    m_border = other.m_border ? std::make_unique<CBorderProperty>(*other.m_border) : nullptr;
    m_string = other.m_string;
    return *this;
}

std::int32_t CValue::GetInteger() const
{
    KORV_ASSERT(m_type == VT_Integer);
    return m_integer;
}

const Korv::CUnicodeString& CValue::GetString() const
{
    KORV_ASSERT(m_type == VT_String);
    return m_string;
}

const CBorderProperty& CValue::GetBorder() const
{
    KORV_ASSERT(m_type == VT_Border);
    KORV_ASSERT(m_border);
    return *m_border;
}

CBorderProperty& CValue::GetBorder()
{
    KORV_ASSERT(m_type == VT_Border);
    KORV_ASSERT(m_border);
    return *m_border;
}

bool CValue::operator==(const CValue& other) const
{
    if (m_type != other.m_type)
        return false;
    switch (m_type)
    {
    case VT_Flag:
        return true;
    case VT_Integer:
        return m_integer == other.m_integer;
    case VT_Border:
        return GetBorder() == other.GetBorder();
    case VT_String:
        return m_string == other.m_string;
    }
    KORV_INTERNAL_ERROR();
}

Korv::CArchive& operator<<(Korv::CArchive& ar, const CValue& value)
{
    if (value.m_type < VT_Flag || value.m_type > VT_String)
        KORV_INTERNAL_ERROR();
    ar.WriteSmallValue(value.m_type);
    switch (value.m_type)
    {
    case VT_Flag:
        break;
    case VT_Integer:
        ar << value.m_integer;
        break;
    case VT_Border:
    {
        const CBorderProperty& b = value.GetBorder();
        ar << b.style << b.width << b.colour << b.space;
        break;
    }
    case VT_String:
        ar << value.m_string;
        break;
    }
    return ar;
}

Korv::CArchive& operator>>(Korv::CArchive& ar, CValue& value)
{
    int type = ar.ReadSmallValue();
    // A type no writer produces is damaged data, not a broken invariant.
    if (type < VT_Flag || type > VT_String)
        ar.BadArchive();
    value.m_type = static_cast<TValueType>(type);
    switch (value.m_type)
    {
    case VT_Flag:
        break;
    case VT_Integer:
        ar >> value.m_integer;
        break;
    case VT_Border:
    {
        auto b = std::make_unique<CBorderProperty>();
        ar >> b->style >> b->width >> b->colour >> b->space;
        value.m_border = std::move(b);
        break;
    }
    case VT_String:
        ar >> value.m_string;
        break;
    }
    return ar;
}
} // namespace Rtf
