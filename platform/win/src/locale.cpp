/*
 * Answers locale queries by reading the environment afresh and handing the name it finds to a
 * replaceable resolver. The public getters go through GetCurrentLocale, which falls back to en-US
 * when no name is set or the resolver declines. The resolver pointer is the one piece of shared
 * state; it is atomic and never null, because a null argument is swapped for the built-in.
 */
#include <win/platform.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Platform
{
namespace
{
bool DefaultResolver(const char*, CLocaleInfo&)
{
    return false;
}

std::atomic<LocaleResolver> g_resolver{&DefaultResolver};

// The name of the locale that governs character handling, by POSIX precedence.
std::string LocaleName()
{
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"})
    {
        const char* value = std::getenv(variable);
        if (value && *value)
            return value;
    }
    return std::string();
}
} // namespace

void SetLocaleResolver(LocaleResolver resolver)
{
    g_resolver.store(resolver ? resolver : &DefaultResolver);
}

CLocaleInfo GetCurrentLocale()
{
    const std::string name = LocaleName();
    if (name.empty())
        return defaultLocale;
    CLocaleInfo info = defaultLocale;
    // A refusal returns the constant rather than info, so whatever the resolver wrote before
    // answering false is dropped.
    if (!g_resolver.load()(name.c_str(), info))
        return defaultLocale;
    return info;
}

std::uint16_t GetThreadLocale()
{
    return GetCurrentLocale().languageId;
}
std::uint16_t GetUserDefaultLCID()
{
    return GetCurrentLocale().languageId;
}
std::uint16_t GetSystemDefaultLCID()
{
    return GetCurrentLocale().languageId;
}
int GetACP()
{
    return GetCurrentLocale().ansiCodePage;
}
int GetOEMCP()
{
    return GetCurrentLocale().oemCodePage;
}
int GetMacCP()
{
    return GetCurrentLocale().macCodePage;
}
} // namespace Platform
