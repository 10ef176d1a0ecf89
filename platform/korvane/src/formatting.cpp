// printf-style formatting in the C locale.
#include <korv/exception.h>
#include <korv/string.h>

#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace Korv
{
namespace
{
// Formatting happens in the C locale whatever the process set, so numbers in files keep "." as
// their decimal point.
class CCLocaleScope
{
public:
    CCLocaleScope() : m_previous(uselocale(CLocale())) {}
    ~CCLocaleScope() { uselocale(m_previous); }
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    static locale_t CLocale()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        return c;
    }
    locale_t m_previous;
};

std::string VFormat(const char* format, va_list args)
{
    CCLocaleScope cLocale;
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        KORV_INTERNAL_ERROR();
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
    return out;
}
} // namespace

CUnicodeString FormatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    return CUnicodeString::FromUtf8(s);
}

CString FormatCString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string s = VFormat(format, args);
    va_end(args);
    return CString(std::move(s));
}
} // namespace Korv
