// The system's code page of each family, taken from the locale once, at first use.
#include "codepagerecords.h"

#include <glyphery/codepages.h>
#include <glyphery/languages.h>

#include <win/platform.h>

#include <array>
#include <mutex>

namespace
{
constexpr int typeCount = 5;

bool IsOfType(unsigned id, TCodePageType type)
{
    return CodePages::IsValidId(id) && CodePages::CheckCodePageType(id, type);
}

// The system language's page of a type, from the language table; 0 when the language has none
// of that type, so that the named page is taken.
unsigned SystemLanguageCodePage(TCodePageType type)
{
    unsigned id = Languages::GetCodePage(Languages::GetSystemDefaultLanguage(), type);
    return id > 0 && IsOfType(id, type) ? id : 0;
}

// The language's page of the type, else the named page; either must be of the type.
unsigned LanguageFallback(TCodePageType type, const char* name)
{
    unsigned id = SystemLanguageCodePage(type);
    if (id == 0)
        id = CodePages::GetId(name);
    if (!IsOfType(id, type))
        KORV_INTERNAL_ERROR();
    return id;
}

unsigned Candidate(int acp, TCodePageType type, const char* name)
{
    unsigned id = acp > 0 ? static_cast<unsigned>(acp) : 0;
    return id != 0 && IsOfType(id, type) ? id : LanguageFallback(type, name);
}

std::array<unsigned, typeCount> FillSystemCodePages()
{
    std::array<unsigned, typeCount> pages{};
    pages[cptWindows] = Candidate(Platform::GetACP(), cptWindows, "Latin");
    pages[cptMSDOS] = Candidate(Platform::GetOEMCP(), cptMSDOS, "LatinI_MSDOS");
    pages[cptMacintosh] = LanguageFallback(cptMacintosh, "Roman_Macintosh");
    pages[cptISO] = LanguageFallback(cptISO, "Latin_ISO");
    pages[cptOther] = 0;
    return pages;
}

std::once_flag g_filled;
std::array<unsigned, typeCount> g_systemPages{};
} // namespace

namespace CodePages
{
unsigned GetSystemCodePageId(TCodePageType type)
{
    if (type < 0 || type >= typeCount)
        KORV_INTERNAL_ERROR();
    // Filled once for the process; a later change of the locale is not seen.
    std::call_once(g_filled, [] { g_systemPages = FillSystemCodePages(); });
    unsigned id = g_systemPages[type];
    if (id == 0)
        KORV_INTERNAL_ERROR();
    return id;
}
} // namespace CodePages
