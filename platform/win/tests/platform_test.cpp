/*
 * Checks the locale lookup against a table of environment settings, and the screen resolution and
 * system colours against fixed values. The locale test changes process-wide state, namely three
 * variables and the installed resolver, so a guard object saves the variables first and on leaving
 * restores them and the built-in resolver. Each table row sets that state anew, then compares the
 * getters' answers with the expected record.
 */
#include <win/platform.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace
{
// Sets the three locale variables for one test and restores them afterwards.
class CLocaleEnvironment
{
public:
    CLocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            if (const char* v = std::getenv(names[i]))
                saved[i] = v;
    }
    ~CLocaleEnvironment()
    {
        for (int i = 0; i < 3; ++i)
            Set(names[i], saved[i] ? saved[i]->c_str() : nullptr);
        Platform::SetLocaleResolver(nullptr);
    }
    static void Set(const char* name, const char* value)
    {
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }

private:
    static constexpr const char* names[3] = {"LC_ALL", "LC_CTYPE", "LANG"};
    // An empty optional means the variable was unset, which the destructor must tell apart from
    // set but empty: the first is removed again, the second gets its empty string back.
    std::optional<std::string> saved[3];
};

// A stand-in for the language table: knows Russian and German only.
bool TestResolver(const char* name, Platform::CLocaleInfo& out)
{
    // Five characters are compared, so ru_RU.UTF-8, ru_RU.KOI8-R and plain ru_RU give the same
    // record whatever the encoding suffix.
    if (std::strncmp(name, "ru_RU", 5) == 0)
        out = {0x0419, 1251, 866, 10007};
    else if (std::strncmp(name, "de_DE", 5) == 0)
        out = {0x0407, 1252, 850, 10000};
    else
        return false;
    return true;
}
} // namespace

TEST(PlatformLocale, FromTheEnvironment)
{
    // Must come before the first Set, since the constructor captures the values in force at that
    // point.
    CLocaleEnvironment restore;
    const struct
    {
        const char* lcAll;
        const char* lcCtype;
        const char* lang;
        bool resolver;
        std::uint16_t language;
        int ansi, oem, mac;
    } cases[] = {
        {nullptr, nullptr, nullptr, false, 0x0409, 1252, 437, 10000},
        {nullptr, nullptr, "ru_RU.UTF-8", false, 0x0409, 1252, 437, 10000}, // the built-in knows en-US only
        {nullptr, nullptr, "ru_RU.UTF-8", true, 0x0419, 1251, 866, 10007},
        {nullptr, "de_DE.UTF-8", "ru_RU.UTF-8", true, 0x0407, 1252, 850, 10000},  // LC_CTYPE before LANG
        {"ru_RU.KOI8-R", "de_DE.UTF-8", "de_DE", true, 0x0419, 1251, 866, 10007}, // LC_ALL first
        {"", "", "ru_RU", true, 0x0419, 1251, 866, 10007},                        // empty means unset
        {nullptr, nullptr, "xx_YY.UTF-8", true, 0x0409, 1252, 437, 10000},        // unknown
        {"C", nullptr, "ru_RU", true, 0x0409, 1252, 437, 10000},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "-") + " / " + (c.lcCtype ? c.lcCtype : "-") + " / " +
                     (c.lang ? c.lang : "-") + (c.resolver ? " with resolver" : ""));
        CLocaleEnvironment::Set("LC_ALL", c.lcAll);
        CLocaleEnvironment::Set("LC_CTYPE", c.lcCtype);
        CLocaleEnvironment::Set("LANG", c.lang);
        // Passing null puts the built-in resolver back, so a row without one isn't affected by the
        // row before it.
        Platform::SetLocaleResolver(c.resolver ? &TestResolver : nullptr);
        EXPECT_EQ(Platform::GetThreadLocale(), c.language);
        EXPECT_EQ(Platform::GetUserDefaultLCID(), c.language);
        EXPECT_EQ(Platform::GetACP(), c.ansi);
        EXPECT_EQ(Platform::GetOEMCP(), c.oem);
        EXPECT_EQ(Platform::GetMacCP(), c.mac);
    }
}

TEST(PlatformDisplay, DpiAndClassicColours)
{
    EXPECT_EQ(Platform::GetScreenDpi(), 96);
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_WINDOW), 0x00FFFFFFu);
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_WINDOWTEXT), 0x00000000u);
    // Red sits in the low byte, so 212, 208, 200 (D4, D0, C8) reads backwards in the literal.
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_BTNFACE), 0x00C8D0D4u);    // 212, 208, 200
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_HIGHLIGHT), 0x006A240Au);  // 10, 36, 106
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_INFOBK), 0x00E1FFFFu);     // 255, 255, 225
    EXPECT_EQ(Platform::GetSysColor(Platform::COLOR_BACKGROUND), 0x00A56E3Au); // 58, 110, 165
    // One step outside either end of the table, whose indexes run from 0 to 30.
    EXPECT_EQ(Platform::GetSysColor(-1), 0u);
    EXPECT_EQ(Platform::GetSysColor(31), 0u);
}
