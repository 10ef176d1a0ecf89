/*
 * Finds the settings file through environment variables, reads single values from its INI-style
 * text and converts them to typed values. ReadSetting opens and scans the file anew on each call
 * and hands back trimmed text, which the ParseSettingValue overloads then interpret. A missing
 * file, section or key gives false and leaves the caller's value as it was.
 */
#include <korv/threads.h>
#include <korv/utf8.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace Korv
{
namespace
{
// A settings file is a handful of lines; anything larger is not ours.
constexpr std::streamoff maxSettingsFileSize = 1 << 20;

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Folds ASCII letters only; other bytes, including those of UTF-8 sequences, must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

// A variable set to empty text counts as unset, so the search in GetSettingsPath moves on to the
// next one.
const char* Env(const char* name)
{
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}
} // namespace

std::mutex& CachedSettingsLock()
{
    static std::mutex m;
    return m;
}

// The first variable that is set wins, even if no file exists at the resulting path.
// KORVANE_SETTINGS names the file itself, the others a directory above it.
CUnicodeString GetSettingsPath()
{
    if (const char* p = Env("KORVANE_SETTINGS"))
        return CUnicodeString::FromUtf8(p);
    if (const char* p = Env("XDG_CONFIG_HOME"))
        return CUnicodeString::FromUtf8(std::string(p) + "/korvane/settings.ini");
    if (const char* p = Env("HOME"))
        return CUnicodeString::FromUtf8(std::string(p) + "/.config/korvane/settings.ini");
    return {};
}

bool ReadSetting(const CUnicodeString& section, const CUnicodeString& key, CUnicodeString& value)
{
    CUnicodeString path = GetSettingsPath();
    if (path.IsEmpty())
        return false;
    std::ifstream in(path.ToUtf8(), std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > maxSettingsFileSize)
        return false;
    in.seekg(0);
    std::string wantSection = section.ToUtf8(), wantKey = key.ToUtf8();
    std::string line, current;
    bool inSection = false;
    while (std::getline(in, line))
    {
        // Trim doesn't remove a byte-order mark, and with one in front a section header would not
        // begin with "[".
        if (DetectByteOrderMark(line.data(), line.size()).CodePage == CP_UTF8)
            line.erase(0, 3);
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            size_t close = line.find(']');
            // A header without "]" also ends the current section, so the keys below it are
            // ignored. For "[ab]" close is 3 and substr(1, 2) gives "ab".
            inSection =
                close != std::string::npos && EqualNoCase(Trim(line.substr(1, close - 1)), wantSection);
            continue;
        }
        // Only the first "=" separates, so "a = b=c" gives the key "a" and the value "b=c".
        size_t eq = line.find('=');
        if (!inSection || eq == std::string::npos)
            continue;
        if (EqualNoCase(Trim(line.substr(0, eq)), wantKey))
        {
            // The first match ends the search; later duplicates have no effect.
            value = CUnicodeString::FromUtf8(Trim(line.substr(eq + 1)));
            return true;
        }
    }
    return false;
}

bool ParseSettingValue(const CUnicodeString& text, bool& value)
{
    static const char16_t* const yes[] = {u"1", u"true", u"yes", u"on"};
    static const char16_t* const no[] = {u"0", u"false", u"no", u"off"};
    // CompareNoCase returns true for equal texts, unlike a strcmp-style result.
    for (const char16_t* w : yes)
        if (text.CompareNoCase(w))
        {
            value = true;
            return true;
        }
    for (const char16_t* w : no)
        if (text.CompareNoCase(w))
        {
            value = false;
            return true;
        }
    return false;
}

bool ParseSettingValue(const CUnicodeString& text, int& value)
{
    // The whole text must be a decimal number within int's range; "10ms" is refused.
    return text.Value(value, 10);
}

bool ParseSettingValue(const CUnicodeString& text, CUnicodeString& value)
{
    value = text;
    return true;
}
} // namespace Korv
