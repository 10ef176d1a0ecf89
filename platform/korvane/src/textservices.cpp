// Code-page conversions and case of the strings: the text services that Glyphery installs, and
// the built-in ones (ASCII case, UTF-8, ISO-8859-1, UTF-16) before it does.
#include <korv/exception.h>
#include <korv/string.h>
#include <korv/utf8.h>

#include <atomic>

namespace Korv
{
namespace
{
// Not owned: the installed object must outlive every later conversion. Null means that the
// built-in versions do the work.
std::atomic<const CTextServices*> g_services{nullptr};

// False means an unknown code page, not bad input.
bool BuiltinDecode(int cp, const char* p, size_t n, std::u16string& out)
{
    switch (cp)
    {
    case CP_UTF8:
        out.clear();
        Utf8ToUtf16Lenient(std::string_view(p, n), out);
        return true;
    case CP_LATIN1:
        // Every byte is the code unit of the same value. The unsigned cast below matters where
        // char is signed: 0xE9 would otherwise become 0xFFE9.
        out.assign(n, u'\0');
        for (size_t i = 0; i < n; ++i)
            out[i] = static_cast<unsigned char>(p[i]);
        return true;
    case 1200:
    case 1201:
        // An odd last byte is dropped: 5 bytes give 2 units. 1200 has the low byte first, so 41 00
        // is 0x0041; 1201 has the high byte first.
        out.assign(n / 2, u'\0');
        for (size_t i = 0; i + 1 < n; i += 2)
        {
            unsigned lo = static_cast<unsigned char>(p[i]), hi = static_cast<unsigned char>(p[i + 1]);
            out[i / 2] = static_cast<char16_t>(cp == 1200 ? (hi << 8 | lo) : (lo << 8 | hi));
        }
        return true;
    default:
        return false;
    }
}

bool BuiltinEncode(int cp, const char16_t* s, size_t n, std::string& out)
{
    switch (cp)
    {
    case CP_UTF8:
        out.clear();
        Utf16ToUtf8Lenient(std::u16string_view(s, n), out);
        return true;
    case CP_LATIN1:
        out.assign(n, '\0');
        // Units from 0x100 up become '?', so a surrogate pair gives two of them.
        for (size_t i = 0; i < n; ++i)
            out[i] = s[i] < 0x100 ? static_cast<char>(s[i]) : '?';
        return true;
    case 1200:
    case 1201:
        out.resize(n * 2);
        for (size_t i = 0; i < n; ++i)
        {
            char lo = static_cast<char>(s[i] & 0xFF), hi = static_cast<char>(s[i] >> 8);
            out[2 * i] = cp == 1200 ? lo : hi;
            out[2 * i + 1] = cp == 1200 ? hi : lo;
        }
        return true;
    default:
        return false;
    }
}
} // namespace

void SetTextServices(const CTextServices* services)
{
    g_services.store(services);
}

char16_t ToUpperChar(char16_t c)
{
    // Loaded once, so that the test and the call see the same services even if SetTextServices
    // runs in between.
    const CTextServices* s = g_services.load();
    if (s && s->ToUpper)
        return s->ToUpper(c);
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

char16_t ToLowerChar(char16_t c)
{
    const CTextServices* s = g_services.load();
    if (s && s->ToLower)
        return s->ToLower(c);
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

CString CUnicodeString::CreateString(int codePage) const
{
    std::string out;
    const CTextServices* s = g_services.load();
    if (s && s->Encode && s->Encode(codePage, m_s.data(), m_s.size(), out))
        return CString(std::move(out));
    // Reached without a hook or when the hook answers false. Whatever it left in out does no harm,
    // as each built-in case rewrites the whole string.
    if (BuiltinEncode(codePage, m_s.data(), m_s.size(), out))
        return CString(std::move(out));
    KORV_INTERNAL_ERROR();
}

CUnicodeString CString::CreateUnicodeString(int codePage) const
{
    std::u16string out;
    const CTextServices* s = g_services.load();
    if (s && s->Decode && s->Decode(codePage, m_s.data(), m_s.size(), out))
        return CUnicodeString(std::move(out));
    // The same fallback as in CreateString; a code page unknown to both ends in the internal
    // error.
    if (BuiltinDecode(codePage, m_s.data(), m_s.size(), out))
        return CUnicodeString(std::move(out));
    KORV_INTERNAL_ERROR();
}
} // namespace Korv
