/*
 * Keeps document properties as text under text keys, and converts time values to text and ISO
 * durations to spans. The key table links the known keys to message ids for display, but the map
 * accepts other keys as well, so custom properties live beside the known ones under their prefix.
 * GetWrittenMetadataValue and GetUserProperties read through the IMetadataInfo interface and treat
 * an empty value as absent. ParseIsoDuration drives the parsing helpers: ParseDatePart takes what
 * follows the P, ParseTimePart what follows the T, and both add to the same span as they go.
 */
#include "general/metadatainfo.h"

#include <korv/archive.h>

#include <algorithm>

namespace Quillex
{
namespace
{
// One known property: the key it is stored under and the id of the message that names it to a
// user.
struct CMetadataKey
{
    const char16_t* key;
    const char16_t* message;
};
// Searched from the top by exact comparison, so a key has to be written in lower case as it stands
// here. GetMetadataKeyCount takes its answer from the array's size.
const CMetadataKey metadataKeys[] = {
    {u"title", u"MSG_META_TITLE"},
    {u"subject", u"MSG_META_SUBJECT"},
    {u"creator", u"MSG_META_CREATOR"},
    {u"keywords", u"MSG_META_KEYWORDS"},
    {u"comments", u"MSG_META_COMMENTS"},
    {u"template", u"MSG_META_TEMPLATE"},
    {u"lastauthor", u"MSG_META_LAST_AUTHOR"},
    {u"revisionnumber", u"MSG_META_REVISION_NUMBER"},
    {u"edittime", u"MSG_META_EDIT_TIME"},
    {u"lastprinted", u"MSG_META_LAST_PRINTED"},
    {u"created", u"MSG_META_CREATED"},
    {u"lastsaved", u"MSG_META_LAST_SAVED"},
    {u"pagecount", u"MSG_META_PAGE_COUNT"},
    {u"wordcount", u"MSG_META_WORD_COUNT"},
    {u"charcount", u"MSG_META_CHAR_COUNT"},
    {u"thumbnail", u"MSG_META_THUMPNAIL"},
    {u"appname", u"MSG_META_APP_NAME"},
    {u"docsecurity", u"MSG_META_DOC_SECURITY"},
    {u"category", u"MSG_META_CATEGORY"},
    {u"presformat", u"MSG_META_PRESFORMAT"},
    {u"bytecount", u"MSG_META_BYTE_COUNT"},
    {u"linecount", u"MSG_META_LINE_COUNT"},
    {u"paragraphcount", u"MSG_META_PAR_COUNT"},
    {u"slidecount", u"MSG_META_SLIDE_COUNT"},
    {u"notecount", u"MSG_META_NOTE_COUNT"},
    {u"hiddencount", u"MSG_META_HIDDEN_COUNT"},
    {u"mmclipcount", u"MSG_META_MMCLIP_COUNT"},
    {u"scale", u"MSG_META_SCALE"},
    {u"manager", u"MSG_META_MANAGER"},
    {u"company", u"MSG_META_COMPANY"},
    {u"linksdirty", u"MSG_META_LINKS_DIRTY"},
    {u"pathtotemplate", u"MSG_META_PATH_TO_TEMPLATE"},
    {u"pathmailmergedata", u"MSG_META_PATH_MAILMERGE_DATA"},
    {u"pathmailmergeheader", u"MSG_META_PATH_MAILMERGE_HEADER"},
    {u"password", u"MSG_META_PASSWORD"},
    {u"contributor", u"MSG_META_CONTRIBUTOR"},
    {u"coverage", u"MSG_META_COVERAGE"},
    {u"description", u"MSG_META_DESCRIPTION"},
    {u"format", u"MSG_META_FORMAT"},
    {u"identifier", u"MSG_META_IDENTIFIER"},
    {u"language", u"MSG_META_LANGUAGE"},
    {u"publisher", u"MSG_META_PUBLISHER"},
    {u"relation", u"MSG_META_RELATION"},
    {u"rights", u"MSG_META_RIGHTS"},
    {u"source", u"MSG_META_SOURCE"},
    {u"type", u"MSG_META_TYPE"},
    {u"characterswithspaces", u"MSG_META_CHAR_WITH_SPACES"},
    {u"shareddoc", u"MSG_META_SHARED_DOC"},
    {u"appversion", u"MSG_META_APP_VERSION"},
    {u"linksuptodate", u"MSG_META_LINKSUPTODATE"},
    {u"contentstatus", u"MSG_META_CONTENT_STATUS"},
    {u"contenttype", u"MSG_META_CONTENT_TYPE"},
    {u"printedby", u"MSG_META_PINTED_BY"},
    {u"tablecount", u"MSG_META_TABLE_COUNT"},
    {u"imagecount", u"MSG_META_IMAGE_COUNT"},
    {u"objectcount", u"MSG_META_OBJECT_COUNT"},
};

constexpr int initialBuckets = 31;

// A non-empty run of decimal digits that fits an int.
bool ParseInteger(const Korv::CUnicodeString& digits, std::int64_t& value)
{
    int v = 0;
    if (digits.IsEmpty() || !digits.Value(v))
        return false;
    // The conversion alone does not decide: each character is checked as well, so a sign or a
    // space is refused whatever Value makes of it.
    for (int i = 0; i < digits.Length(); ++i)
        if (digits[i] < u'0' || digits[i] > u'9')
            return false;
    value = v;
    return true;
}

// The span from 1 January 1601 to the first day of the month `months` months later.
Korv::CTimeSpan MonthsFrom1601(std::int64_t months)
{
    // Month lengths are those of the calendar from January 1601. 14 months lead to 1 March 1602,
    // which is 365 + 31 + 28 = 424 days.
    return Korv::CTime::CreateFromTimeGmt(1601 + static_cast<int>(months / 12), 1 + static_cast<int>(months % 12), 1) -
           Korv::CTime::CreateZeroTime();
}

// Adds seconds with an optional fraction. Both parts are parsed before the span is touched, so a
// failure here adds nothing. Digits are needed on both sides of a dot: ".5" and "6." fail.
bool AddSeconds(const Korv::CUnicodeString& text, Korv::CTime& span)
{
    if (text.IsEmpty())
        return false;
    const int dot = text.Find(u'.');
    std::int64_t seconds = 0, micro = 0;
    if (!ParseInteger(dot < 0 ? text : text.Left(dot), seconds))
        return false;
    if (dot >= 0)
    {
        // Digits beyond the sixth are cut off, not rounded.
        Korv::CUnicodeString fraction = text.Mid(dot + 1).Left(6);
        if (!ParseInteger(fraction, micro))
            return false;
        // Scales the fraction to microseconds: "5" has five digits missing and becomes 500000.
        for (int missing = 6 - fraction.Length(); missing > 0; --missing)
            micro *= 10;
    }
    span += Korv::CTimeSpan(seconds * Korv::CTimeSpan::ticksPerSecond + micro * Korv::CTimeSpan::ticksPerMicrosecond);
    return true;
}

// Reads the part after the T, where M means minutes; in the date part it means months, which is
// why the two have separate parsers.
bool ParseTimePart(const Korv::CUnicodeString& text, int from, Korv::CTime& span)
{
    Korv::CUnicodeString number;
    for (int i = from; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        // A dot is collected for any unit, but ParseInteger refuses it for hours and minutes, so
        // only seconds can have a fraction.
        if ((c >= u'0' && c <= u'9') || c == u'.')
            number += c;
        else if (c == u'H' || c == u'M')
        {
            std::int64_t n = 0;
            if (!ParseInteger(number, n))
                return false;
            span += c == u'H' ? Korv::CTimeSpan::FromHours(n) : Korv::CTimeSpan::FromMinutes(n);
            number.Empty();
        }
        else if (c == u'S')
            return AddSeconds(number, span);
        else
            return false;
    }
    return true;
}

// Answers the index of the "T" that ends the date part, the text's length at its end, or -1.
int ParseDatePart(const Korv::CUnicodeString& text, int from, Korv::CTime& span)
{
    Korv::CUnicodeString number;
    for (int i = from; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c >= u'0' && c <= u'9')
            number += c;
        else if (c == u'Y' || c == u'M' || c == u'D')
        {
            std::int64_t n = 0;
            if (!ParseInteger(number, n))
                return -1;
            // Years go through the month conversion as 12 months each, so "1Y" adds the 365 days
            // of 1601.
            span += c == u'D' ? Korv::CTimeSpan::FromDays(n) : MonthsFrom1601(c == u'Y' ? n * 12 : n);
            number.Empty();
        }
        else if (c == u'T')
            return i;
        else
            return -1;
    }
    return text.Length();
}
} // namespace

int GetMetadataKeyCount()
{
    return static_cast<int>(std::size(metadataKeys));
}

const char16_t* FindMetadataKeyMessage(const Korv::CUnicodeString& key)
{
    for (const CMetadataKey& k : metadataKeys)
        if (key == k.key)
            return k.message;
    return nullptr;
}

CMetadataInfo::CMetadataInfo() : m_values(initialBuckets) {}

// The aliases are tried in order, "comments" before "doccomm", and only when the description
// itself is missing or empty.
bool GetWrittenMetadataValue(const IMetadataInfo& info, const Korv::CUnicodeString& key, Korv::CUnicodeString& value)
{
    if (info.GetValue(key, value) && !value.IsEmpty())
        return true;
    if (key != u"description")
        return false;
    for (const char16_t* alias : {u"comments", u"doccomm"})
        if (info.GetValue(alias, value) && !value.IsEmpty())
            return true;
    return false;
}

std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> GetUserProperties(const IMetadataInfo& info)
{
    const Korv::CUnicodeString prefix = userPropertyPrefix;
    Korv::CArray<Korv::CUnicodeString> keys;
    info.GetKeys(keys);
    std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> properties;
    for (const Korv::CUnicodeString& key : keys)
    {
        Korv::CUnicodeString value;
        // The strict length test drops a key that is the bare prefix with no name after it;
        // "user:Client" gives the name "Client".
        if (key.Length() > prefix.Length() && key.Left(prefix.Length()) == prefix && info.GetValue(key, value) &&
            !value.IsEmpty())
            properties.emplace_back(key.Mid(prefix.Length()), value);
    }
    // The keys come in no order: sorted, the same document gives the same file.
    std::sort(properties.begin(), properties.end(),
              [](const auto& a, const auto& b) { return a.first.Std() < b.first.Std(); });
    return properties;
}

void CMetadataInfo::SetValue(const Korv::CUnicodeString& key, const Korv::CUnicodeString& value)
{
    // The old entry goes first, so the key ends up with one value, the new one.
    m_values.RemoveKey(key);
    m_values.SetAt(key, value);
}

bool CMetadataInfo::GetValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value) const
{
    return m_values.Lookup(key, value);
}

void CMetadataInfo::GetKeys(Korv::CArray<Korv::CUnicodeString>& keys) const
{
    // The caller's array is emptied first, so it holds this object's keys alone, in the map's own
    // order.
    keys.RemoveAll();
    for (const auto& entry : m_values)
        keys.Add(entry.first);
}

// A key outside the table, such as a custom property's, gives false and leaves the name as it was.
bool CMetadataInfo::GetKeyDisplayName(const Korv::CUnicodeString& key, Korv::CUnicodeString& name) const
{
    const char16_t* message = FindMetadataKeyMessage(key);
    if (!message)
        return false;
    name = Korv::CMessage(message).UnicodeStr();
    return true;
}

bool CMetadataInfo::RemoveValue(const Korv::CUnicodeString& key)
{
    return m_values.RemoveKey(key) > 0;
}

void CMetadataInfo::RemoveAll()
{
    m_values.RemoveAll();
}

// Stores a version, the number of pairs, then each key followed by its value. Loading must read in
// the same order and replaces whatever the object held before.
void CMetadataInfo::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
    {
        ar.WriteCount(m_values.GetCount());
        for (const auto& entry : m_values)
            ar << entry.first << entry.second;
        return;
    }
    m_values.RemoveAll();
    // Each pair takes at least two compact lengths.
    const int count = ar.ReadCount(2);
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString key, value;
        ar >> key >> value;
        // If a key comes twice in the archive, the later value wins.
        SetValue(key, value);
    }
}

// Zero ticks still count as a time and give "0"; only a negative count is refused.
bool FormatTimeAsNumber(const Korv::CTime& time, Korv::CUnicodeString& text)
{
    if (time.GetTicks() < 0)
    {
        text.Empty();
        return false;
    }
    text = Korv::UnicodeStr(static_cast<long long>(time.GetTicks()));
    return true;
}

// For "P1Y2M3DT4H5M6.5S" the date part adds 365 + 59 + 3 = 427 days and the time part 4 hours, 5
// minutes and 6.5 seconds. Empty text fails before negative or span is set.
bool ParseIsoDuration(const Korv::CUnicodeString& text, bool& negative, Korv::CTime& span)
{
    if (text.IsEmpty())
        return false;
    span = Korv::CTime::CreateZeroTime();
    // The sign is only reported: the span holds the size of the duration, and the caller has to
    // apply the minus.
    negative = text[0] == u'-';
    for (int i = negative ? 1 : 0; i < text.Length(); ++i)
    {
        if (text[i] == u'P')
        {
            i = ParseDatePart(text, i + 1, span);
            if (i < 0)
                return false;
            if (i >= text.Length())
                return true;
            // The loop's own increment would step over the T. In the example above the T is at
            // index 7, so i goes back to 6 and the next round reads 7.
            --i; // the "T" comes next
        }
        else if (text[i] == u'T')
            return ParseTimePart(text, i + 1, span);
    }
    return true;
}
} // namespace Quillex
