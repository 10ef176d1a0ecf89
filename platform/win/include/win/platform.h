// The few Windows facts the converters ask for: the user's locale and code pages, the screen
// resolution and the classic system colours. The locale comes from the POSIX environment.
#pragma once

#include <korv/base.h>

#include <cstdint>

namespace Platform
{
struct CLocaleInfo
{
    std::uint16_t languageId;
    int ansiCodePage;
    int oemCodePage;
    int macCodePage;
};

// Maps a POSIX locale name ("ru_RU.UTF-8") to a language record; answers false for a name it
// doesn't know. Glyphery installs one at its start-up. It may be called from any thread.
using LocaleResolver = bool (*)(const char* posixLocaleName, CLocaleInfo& out);
// A null resolver restores the built-in one, which knows only en-US.
KORV_API void SetLocaleResolver(LocaleResolver resolver);

// en-US: the answer for an unset or unknown locale.
inline constexpr CLocaleInfo defaultLocale{0x0409, 1252, 437, 10000};

// The locale named by LC_ALL, else LC_CTYPE, else LANG (the first that is set and not empty),
// read on every call.
KORV_API CLocaleInfo GetCurrentLocale();
KORV_API std::uint16_t GetThreadLocale();
KORV_API std::uint16_t GetUserDefaultLCID();
KORV_API std::uint16_t GetSystemDefaultLCID();
KORV_API int GetACP();
KORV_API int GetOEMCP();
KORV_API int GetMacCP();

// Pixels per logical inch of the screen (LOGPIXELSX).
KORV_API int GetScreenDpi();

// System colour indexes.
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;

// The classic scheme's colour for an index 0..30, as 0x00BBGGRR; any other index gives 0.
KORV_API std::uint32_t GetSysColor(int index);
} // namespace Platform
