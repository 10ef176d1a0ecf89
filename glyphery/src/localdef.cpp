// Languages of the operating system's locales: the nearest known language of an LCID or of a pair
// of code pages, the languages of the thread, user and system, and the resolver through which the
// locale layer learns a POSIX locale's language and code pages from this table.
#include <glyphery/codepages.h>
#include <glyphery/languages.h>

#include "languagetable.h"

#include <win/platform.h>

#include <cctype>
#include <string>

namespace Glyphery
{
namespace
{
// The locale's default code page of a type (0 ANSI, 1 OEM, 2 Macintosh), or 0. Here only the
// locale the process runs in is known; any other LCID has no pages.
unsigned GetLocaleCodePage(unsigned long lcid, int type)
{
    if (type < 0 || type > 2)
        KORV_INTERNAL_ERROR();
    if ((lcid & 0xFFFFu) != Platform::GetUserDefaultLCID())
        return 0;
    const int page = type == 0 ? Platform::GetACP() : type == 1 ? Platform::GetOEMCP() : Platform::GetMacCP();
    if (page <= 0 || !CodePages::IsValidId(static_cast<unsigned>(page)) ||
        !CodePages::CheckCodePageType(static_cast<unsigned>(page), static_cast<TCodePageType>(type)))
        return 0;
    return static_cast<unsigned>(page);
}

unsigned short CheckedLanguage(unsigned short id)
{
    LanguageRecord(id);
    return id;
}

// "ru_RU.UTF-8" -> "ru-ru": the language and territory, without code set and modifier.
std::string IsoFromPosix(const char* name)
{
    std::string code;
    for (const char* p = name; *p && *p != '.' && *p != '@'; ++p)
        code += *p == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    return code;
}

bool ResolvePosixLocale(const char* posixLocaleName, Platform::CLocaleInfo& out)
{
    if (!posixLocaleName)
        return false;
    const std::string code = IsoFromPosix(posixLocaleName);
    if (code.empty() || code == "c" || code == "posix")
        return false;
    unsigned short id = Languages::GetIdFromIso(Korv::CString(code), false);
    if (id == 0 && code.find('-') != std::string::npos)
        id = Languages::GetIdFromIso(Korv::CString(code.substr(0, code.find('-'))), false);
    if (id == 0)
        return false;
    const CLanguageRecord& record = LanguageRecord(id);
    // A language without pages of a type keeps the default locale's page of that type.
    auto page = [&](int type, int fallback) {
        const unsigned p = record.CodePageIds[type];
        return p ? static_cast<int>(p) : fallback;
    };
    out.languageId = id;
    out.ansiCodePage = page(cptWindows, Platform::defaultLocale.ansiCodePage);
    out.oemCodePage = page(cptMSDOS, Platform::defaultLocale.oemCodePage);
    out.macCodePage = page(cptMacintosh, Platform::defaultLocale.macCodePage);
    return true;
}
} // namespace
} // namespace Glyphery

namespace Languages
{
using namespace Glyphery;

unsigned short GetNearestFromCodePages(unsigned windowsCodePage, unsigned dosCodePage)
{
    if (windowsCodePage != 0 &&
        (!CodePages::IsValidId(windowsCodePage) || !CodePages::CheckCodePageType(windowsCodePage, cptWindows)))
        KORV_INTERNAL_ERROR();
    if (dosCodePage != 0 && (!CodePages::IsValidId(dosCodePage) || !CodePages::CheckCodePageType(dosCodePage, cptMSDOS)))
        KORV_INTERNAL_ERROR();
    const unsigned user = Platform::GetUserDefaultLCID() & 0xFFFFu;
    int bestScore = 0;
    unsigned short best = 0;
    for (int i = 0; i < languageRecordCount; ++i)
    {
        const CLanguageRecord& record = languageRecords[i];
        const unsigned primary = (record.Id & 0x3FFu) | 0x400u;
        int score = 0;
        if (windowsCodePage != 0 && windowsCodePage == record.CodePageIds[cptWindows])
            score += 64;
        if (dosCodePage != 0 && dosCodePage == record.CodePageIds[cptMSDOS])
            score += 32;
        if (record.Id == user)
            score += 16;
        if (primary == user)
            score += 4;
        if (record.Id == primary)
            score += 2;
        if (score > bestScore)
        {
            bestScore = score;
            best = record.Id;
        }
    }
    return best != 0 ? best : GetId("English");
}

unsigned short GetNearestFromLCID(unsigned long lcid)
{
    if (const unsigned short id = GetIdFromLCID(lcid))
        return id;
    const auto primary = static_cast<unsigned short>((lcid & 0x3FFu) | 0x400u);
    if (IsValidId(primary))
        return primary;
    return GetNearestFromCodePages(GetLocaleCodePage(lcid, 0), GetLocaleCodePage(lcid, 1));
}

unsigned short GetThreadLanguage() { return CheckedLanguage(GetNearestFromLCID(Platform::GetThreadLocale())); }

unsigned short GetUserDefaultLanguage() { return CheckedLanguage(GetNearestFromLCID(Platform::GetUserDefaultLCID())); }

unsigned short GetSystemDefaultLanguage()
{
    return CheckedLanguage(GetNearestFromLCID(Platform::GetSystemDefaultLCID()));
}

void InstallLocaleResolver() { Platform::SetLocaleResolver(&ResolvePosixLocale); }

void RemoveLocaleResolver() { Platform::SetLocaleResolver(nullptr); }
} // namespace Languages
