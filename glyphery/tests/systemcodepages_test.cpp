// The system's code pages, taken from the locale once per process. Each case runs in a child
// process of its own, since the first call fixes the answer for the process.
#include "glyphery_test_support.h"

#include <glyphery/codepages.h>

#include <win/platform.h>

#include <cstdlib>
#include <cstring>

namespace
{
Platform::CLocaleInfo g_locale;

bool TestResolver(const char* name, Platform::CLocaleInfo& out)
{
    if (std::strcmp(name, "xx_TEST") != 0)
        return false;
    out = g_locale;
    return true;
}

// Runs the check in a child process under a locale with the given pages; the child's exit code
// says whether every answer was as expected. An iso of 0 leaves the ISO page unchecked.
void UnderLocale(Platform::CLocaleInfo locale, unsigned windows, unsigned dos, unsigned mac, unsigned iso)
{
    EXPECT_EXIT(
        {
            g_locale = locale;
            ::setenv("LC_ALL", "xx_TEST", 1);
            Platform::SetLocaleResolver(&TestResolver);
            bool ok = CodePages::GetSystemCodePageId(cptWindows) == windows &&
                      CodePages::GetSystemCodePageId(cptMSDOS) == dos &&
                      CodePages::GetSystemCodePageId(cptMacintosh) == mac &&
                      (iso == 0 || CodePages::GetSystemCodePageId(cptISO) == iso);
            // Fixed at the first call: a later change of the locale is not seen.
            g_locale = Platform::defaultLocale;
            ok = ok && CodePages::GetSystemCodePageId(cptWindows) == windows;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(SystemCodePages, ComeFromTheLocale)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    UnderLocale(Platform::defaultLocale, 1252, 437, 10000, 28591);
    UnderLocale({0x0419, 1251, 866, 10007}, 1251, 866, 10007, 0); // its ISO page is the language table's
    UnderLocale({0x0411, 932, 932, 10001}, 932, 932, 10001, 28591);
    // A page the table lacks, or one of another family, gives way to the fallbacks.
    UnderLocale({0x0409, 65001, 437, 0}, 1252, 437, 10000, 28591);
    UnderLocale({0x0409, 866, 437, 1251}, 1252, 437, 10000, 28591);
}

TEST(SystemCodePages, OtherTypesAreInternalErrors)
{
    EXPECT_INTERNAL_ERROR(CodePages::GetSystemCodePageId(cptOther));
    EXPECT_INTERNAL_ERROR(CodePages::GetSystemCodePageId(static_cast<TCodePageType>(5)));
    EXPECT_INTERNAL_ERROR(CodePages::GetSystemCodePageId(static_cast<TCodePageType>(-1)));
}
} // namespace
