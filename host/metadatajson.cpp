/*
 * Turns the metadata a library object holds into one line of JSON. MetadataJson gathers and sorts
 * the keys, then decides per key whether its value is a point in time, a duration or plain text.
 * Time and duration values go through IsoTimeOfCount or IsoDurationOfCount, which both parse with
 * Count and add the part below a second with Fraction. For OpenDocument filters the kind of a user
 * field comes from a second read of the package, through OdfUserFieldTypes. Text reaches the
 * output through JsonString, which does the escaping.
 */
#include "metadatajson.h"

#include "odfuserfields.h"

#include <korv/array.h>
#include <korv/time.h>
#include <korv/utf8.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <map>
#include <vector>

namespace Host
{
namespace
{
constexpr const char16_t* timeKeys[] = {u"created", u"lastsaved", u"lastprinted"};
constexpr const char16_t* durationKeys[] = {u"edittime"};
constexpr const char16_t* userPrefix = u"user:";

// Accepts digits alone, so empty text, "-5" and "12a" give nothing. The result is thus never
// negative, which the divisions and remainders on it rely on.
std::optional<std::int64_t> Count(const Korv::CUnicodeString& text)
{
    const std::string digits = text.ToUtf8();
    std::int64_t count = 0;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // Digits can still be too many for 64 bits: 9223372036854775808 sets the error and counts as
    // no number.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return count;
}

// ".5" for half a second; nothing for whole seconds.
std::string Fraction(std::int64_t ticks)
{
    const std::int64_t rest = ticks % Korv::CTimeSpan::ticksPerSecond;
    if (!rest)
        return "";
    char digits[16];
    // Zero padding keeps the place of each digit: a twentieth of a second gives ".0500000",
    // trimmed to ".05". The rest is not zero here, so trimming stops at a digit and never eats the
    // point.
    std::snprintf(digits, sizeof digits, ".%07lld", static_cast<long long>(rest));
    std::string text = digits;
    text.erase(text.find_last_not_of('0') + 1);
    return text;
}

template <size_t N> bool Listed(const char16_t* const (&keys)[N], const Korv::CUnicodeString& key)
{
    return std::any_of(std::begin(keys), std::end(keys), [&](const char16_t* k) { return key == k; });
}

std::string JsonString(const Korv::CUnicodeString& text)
{
    std::string utf8;
    Korv::Utf16ToUtf8Lenient(text.Std(), utf8);
    std::string out = "\"";
    for (const char c : utf8)
    {
        // Where char is signed, the bytes of non-ASCII letters are negative and would pass for
        // control characters below 0x20. As unsigned they reach the last branch and are copied
        // unchanged.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            (out += '\\') += c;
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (u < 0x20)
        {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", u);
            out += escaped;
        }
        else
            out += c;
    }
    return out + "\"";
}

// Goes by way of UTF-16 so that both overloads share one set of escapes.
std::string JsonString(const std::string& utf8)
{
    return JsonString(Korv::CUnicodeString::FromUtf8(utf8));
}

bool IsOdfFilter(const Korv::CUnicodeString& name)
{
    return name == u"OdtMetadataFilter" || name == u"OdpMetadataFilter" || name == u"OdsMetadataFilter";
}
} // namespace

std::optional<std::string> IsoTimeOfCount(const Korv::CUnicodeString& count)
{
    const std::optional<std::int64_t> ticks = Count(count);
    if (!ticks)
        return std::nullopt;
    // The fields stop at whole seconds, so the fraction is taken from the count itself.
    const Korv::CTime::CFields f = Korv::CTime::CreateFromFileTime(*ticks).GetFieldsGmt();
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                  f.second);
    return text + Fraction(*ticks) + "Z";
}

std::optional<std::string> IsoDurationOfCount(const Korv::CUnicodeString& count)
{
    const std::optional<std::int64_t> ticks = Count(count);
    if (!ticks)
        return std::nullopt;
    using Span = Korv::CTimeSpan;
    // Each remainder strips the larger units first: 93,784 seconds' worth of ticks gives 1 day, 2
    // hours, 3 minutes and 4 seconds.
    const std::int64_t days = *ticks / Span::ticksPerDay, hours = *ticks % Span::ticksPerDay / Span::ticksPerHour,
                       minutes = *ticks % Span::ticksPerHour / Span::ticksPerMinute,
                       seconds = *ticks % Span::ticksPerMinute / Span::ticksPerSecond;
    std::string text = "P";
    if (days)
        text += std::to_string(days) + "D";
    std::string time;
    if (hours)
        time += std::to_string(hours) + "H";
    if (minutes)
        time += std::to_string(minutes) + "M";
    const std::string fraction = Fraction(*ticks);
    // Zero seconds are written only to carry a fraction or when nothing else stands: half a second
    // is "PT0.5S", zero is "PT0S", but exactly one day is "P1D", with no "T".
    if (seconds || !fraction.empty() || (time.empty() && !days))
        time += std::to_string(seconds) + fraction + "S";
    return time.empty() ? text : text + "T" + time;
}

std::string MetadataJson(const Korv::CUnicodeString& path, const Korv::CUnicodeString& filterName,
                         const Quillex::IMetadataInfo& info)
{
    Korv::CArray<Korv::CUnicodeString> keys;
    info.GetKeys(keys);
    std::vector<Korv::CUnicodeString> sorted;
    for (int i = 0; i < keys.Count(); ++i)
        sorted.push_back(keys[i]);
    // Sorts by UTF-16 code units, independent of locale, so capitals come before small letters.
    std::sort(sorted.begin(), sorted.end(),
              [](const Korv::CUnicodeString& a, const Korv::CUnicodeString& b) { return a.Std() < b.Std(); });
    std::map<std::u16string, std::string> userTypes;
    // The package is opened again only when an OpenDocument filter gave at least one user field.
    if (IsOdfFilter(filterName) &&
        std::any_of(sorted.begin(), sorted.end(), [](const Korv::CUnicodeString& key) { return key.StartsWith(userPrefix); }))
        userTypes = OdfUserFieldTypes(path);

    std::string json = "{\"file\": " + JsonString(path) + ", \"filter\": " + JsonString(filterName) + ", \"properties\": {";
    for (size_t i = 0; i < sorted.size(); ++i)
    {
        const Korv::CUnicodeString& key = sorted[i];
        Korv::CUnicodeString value, name;
        info.GetValue(key, value);
        std::string type;
        // The map is keyed by the bare field name, so "user:Due" is looked up as "Due". A field
        // not found keeps an empty type and is written as plain text.
        if (key.StartsWith(userPrefix))
            if (const auto found = userTypes.find(key.Mid(Korv::CUnicodeString(userPrefix).Length()).Std()); found != userTypes.end())
                type = found->second;
        std::optional<std::string> iso;
        // A time that is not set is held as 0, which is no date (it would be 1601-01-01): its
        // value is null, the count beside it.
        bool unset = false;
        if (Listed(timeKeys, key) || type == "date")
        {
            // Text that is no count yields an empty optional, which does not equal 0, so it is not
            // taken for an unset time.
            unset = Count(value) == std::int64_t{0};
            iso = IsoTimeOfCount(value);
        }
        else if (Listed(durationKeys, key) || type == "time")
            iso = IsoDurationOfCount(value);

        // The unset test must come first, since a count of 0 also has an ISO form. Without either,
        // the value is written as it came.
        json += (i ? ", " : "") + JsonString(key) + ": {\"value\": " +
                (unset ? std::string("null") : iso ? JsonString(*iso) : JsonString(value));
        if (iso)
            json += ", \"filetime\": " + JsonString(value);
        if (info.GetKeyDisplayName(key, name))
            json += ", \"name\": " + JsonString(name);
        json += "}";
    }
    return json + "}}\n";
}
} // namespace Host
