// The code-page conversions that the base library's strings use (CreateString,
// CreateUnicodeString): Glyphery's tables for every page it knows, code page 0 being the
// locale's ANSI page. Conversions replace what they cannot convert, as string conversions do:
// an undecodable byte becomes U+FFFD, a character without bytes the page's best fit or "?".
#include "textservices.h"

#include "codepagerecords.h"
#include "codepagetables.h"

#include <glyphery/case.h>
#include <glyphery/codepages.h>

#include <korv/string.h>

#include <win/platform.h>

namespace Glyphery
{
namespace
{
const CCodePageInfo* PageFor(int codePage)
{
    if (codePage == Korv::CP_ACP)
    {
        int acp = Platform::GetACP();
        const CCodePageInfo* info = acp > 0 ? FindCodePage(static_cast<unsigned>(acp)) : nullptr;
        return info ? info : &GetCodePage(CodePages::GetSystemCodePageId(cptWindows));
    }
    return codePage > 0 ? FindCodePage(static_cast<unsigned>(codePage)) : nullptr;
}

bool Decode(int codePage, const char* bytes, size_t length, std::u16string& out)
{
    const CCodePageInfo* info = PageFor(codePage);
    if (!info)
        return false;
    out.clear();
    out.reserve(length);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes);
    size_t pos = 0;
    while (pos < length)
    {
        if (p[pos] == 0)
        {
            out += u'\0';
            ++pos;
            continue;
        }
        char16_t c;
        size_t left = length - pos;
        int used = DecodeCharacter(info->Data->Decoder, p + pos, left > 4 ? 4 : static_cast<int>(left), c);
        if (used == 0)
        {
            out += u'\xFFFD';
            ++pos;
            continue;
        }
        out += c;
        pos += static_cast<size_t>(used);
    }
    return true;
}

bool Encode(int codePage, const char16_t* text, size_t length, std::string& out)
{
    const CCodePageInfo* info = PageFor(codePage);
    if (!info)
        return false;
    // A zero unit stays a zero byte; the text between zeros goes through the page's table.
    const CEncodeTable& table = NearestTable(*info);
    out.assign(length * static_cast<size_t>(info->MaxCharBytes) + 1, '\0');
    bool exact = true;
    size_t written = 0;
    for (size_t i = 0; i < length; ++i)
    {
        size_t end = i;
        while (end < length && text[end] != 0)
            ++end;
        written += EncodeText(table, text + i, end - i, info->DefaultChar[0], out.data() + written, exact);
        i = end;
        if (i < length)
            out[written++] = '\0';
    }
    out.resize(written);
    return true;
}

const Korv::CTextServices g_services{&Decode, &Encode, &Unicode::SimpleToUpper, &Unicode::SimpleToLower};
} // namespace

void InstallTextServices()
{
    Korv::SetTextServices(&g_services);
}

void RemoveTextServices()
{
    Korv::SetTextServices(nullptr);
}
} // namespace Glyphery
