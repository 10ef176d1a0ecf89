/*
 * Reads the core and extended properties of an Office Open XML package into one metadata object.
 * The package reader finds the two parts through the package-level relationships, unpacks them and
 * hands their paths to the part reader, which looks up each child element's name in the vocabulary
 * and converts times before it stores a value. The vocabulary tables must have been built by then,
 * since the lookup dereferences the map. The date parser at the top has a strict and a lenient
 * entry; the OpenDocument reader uses the lenient one.
 */
#include "metadata/officexmetadata.h"

#include "general/simplepackage.h"
#include "metadata/metadatavocabulary.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/relationships.h"

namespace MetadataFormats
{
namespace
{
// Tried before its variant below, which is consulted when this type yields no target.
const char16_t* const extendedPropertiesRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties";
const char16_t* const corePropertiesRelationshipType =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
// The type some writers (LibreOffice among them) give the same relationship.
const char16_t* const corePropertiesRelationshipTypeVariant =
    u"http://schemas.openxmlformats.org/officedocument/2006/relationships/metadata/core-properties";
// The type some writers (pandoc's presentations) give the extended properties, beside the core ones.
const char16_t* const extendedPropertiesRelationshipTypeVariant =
    u"http://schemas.openxmlformats.org/package/2006/relationships/metadata/extended-properties";

// A fixed-width run of decimal digits at pos within [low, high].
bool ReadDigits(const Korv::CUnicodeString& text, int pos, int width, int low, int high, int& value)
{
    // Tested before the loop so that it can index freely: two digits at 5 of "2024-1" would need
    // length 7, and the text has 6.
    if (pos + width > text.Length())
        return false;
    // The output is overwritten even when the digits turn out wrong or out of range, so a caller
    // must not rely on its earlier value after false.
    value = 0;
    for (int i = pos; i < pos + width; ++i)
    {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        value = value * 10 + (text[i] - u'0');
    }
    return value >= low && value <= high;
}

// The month must already be within 1 to 12, because it indexes the table. February has 29 days in
// 2000 (divisible by 400) and 28 in 1900 (divisible by 100 alone).
int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// The bounds test lets callers probe a position at or past the end of the text, which simply does
// not match.
bool IsAt(const Korv::CUnicodeString& text, int pos, char16_t c)
{
    return pos < text.Length() && text[pos] == c;
}

// "hh:mm", "hh:mm:ss" or "hh:mm:ss.s…" at pos, then the zone designator up to the end: the time of
// day in ticks, less the zone's offset. Without a required zone, a time that ends there is taken as
// written.
bool ReadTimeOfDay(const Korv::CUnicodeString& text, int pos, bool zoneRequired, std::int64_t& ticks)
{
    // Hours end at 23 and seconds at 59, so "24:00" and a leap second written as ":60" are
    // refused.
    int hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, pos, 2, 0, 23, hour) || !IsAt(text, pos + 2, u':') ||
        !ReadDigits(text, pos + 3, 2, 0, 59, minute))
        return false;
    pos += 5;
    std::int64_t fraction = 0;
    if (IsAt(text, pos, u':'))
    {
        if (!ReadDigits(text, pos + 1, 2, 0, 59, second))
            return false;
        pos += 3;
        if (IsAt(text, pos, u'.'))
        {
            // Remembers where the fraction starts, to tell "12:00:00." from a fraction with
            // digits.
            const int first = ++pos;
            // Digits past the tick's precision are dropped.
            std::int64_t unit = Korv::CTimeSpan::ticksPerSecond / 10;
            // ".25" adds two tenths and then five hundredths of a second. Once the unit has been
            // divided down to zero, further digits add nothing, but the loop still passes over
            // them so that the zone is found behind them.
            for (; pos < text.Length() && text[pos] >= u'0' && text[pos] <= u'9'; ++pos, unit /= 10)
                fraction += (text[pos] - u'0') * unit;
            if (pos == first)
                return false;
        }
    }
    ticks = hour * Korv::CTimeSpan::ticksPerHour + minute * Korv::CTimeSpan::ticksPerMinute +
            second * Korv::CTimeSpan::ticksPerSecond + fraction;
    // The lenient form accepts the end of the text here; the strict one goes on and fails for want
    // of a zone.
    if (!zoneRequired && pos == text.Length())
        return true;
    // "Z" leaves the ticks as they are and must be the last character.
    if (IsAt(text, pos, u'Z'))
        return pos + 1 == text.Length();
    if (!IsAt(text, pos, u'+') && !IsAt(text, pos, u'-'))
        return false;
    int offsetHours = 0, offsetMinutes = 0;
    // "+hh:mm" takes six characters, so the length test refuses anything that follows the offset.
    if (!ReadDigits(text, pos + 1, 2, 0, 23, offsetHours) || !IsAt(text, pos + 3, u':') ||
        !ReadDigits(text, pos + 4, 2, 0, 59, offsetMinutes) || pos + 6 != text.Length())
        return false;
    // "01:30+02:00" gives 90 minutes less 120, which is -30. The result may thus be negative or
    // exceed a day; adding it to the date carries it into the previous or the next day.
    const std::int64_t offset = offsetHours * Korv::CTimeSpan::ticksPerHour + offsetMinutes * Korv::CTimeSpan::ticksPerMinute;
    // Local time = UTC + offset.
    ticks -= text[pos] == u'+' ? offset : -offset;
    return true;
}

// Changes the value in place, by the trim even when the conversion then fails, so the value is to
// be used only after true.
bool ConvertTime(Korv::CUnicodeString& value)
{
    Korv::CTime time;
    value.Trim(); // the schema's date type collapses white space
    return ParseW3cDateTime(value, time) && Quillex::FormatTimeAsNumber(time, value);
}

// Expresses a count of minutes as a time: "90" becomes the zero time plus 90 minutes, formatted
// like the dates.
bool ConvertTotalTime(Korv::CUnicodeString& value)
{
    int minutes = 0;
    value.Value(minutes); // what does not parse counts as no time
    const Korv::CTime time = Korv::CTime::CreateZeroTime() + Korv::CTimeSpan::FromMinutes(minutes);
    return Quillex::FormatTimeAsNumber(time, value);
}
} // namespace

namespace
{
// Reads as much of the date as the text has. The defaults stand for what is missing, so "2024" is
// midnight on 1 January 2024 and "2024-05" is 1 May. The time is set only on success.
bool ParseDateTime(const Korv::CUnicodeString& text, bool zoneRequired, Korv::CTime& time)
{
    int year = 0, month = 1, day = 1;
    if (!ReadDigits(text, 0, 4, 0, 9999, year))
        return false;
    std::int64_t timeOfDay = 0;
    if (text.Length() > 4)
    {
        if (!IsAt(text, 4, u'-') || !ReadDigits(text, 5, 2, 1, 12, month))
            return false;
        if (text.Length() > 7)
        {
            // The month has to be read first, as it bounds the day: "2023-02-29" fails because
            // that February ends at 28.
            if (!IsAt(text, 7, u'-') || !ReadDigits(text, 8, 2, 1, DaysInMonth(year, month), day))
                return false;
            if (text.Length() > 10 && (!IsAt(text, 10, u'T') || !ReadTimeOfDay(text, 11, zoneRequired, timeOfDay)))
                return false;
        }
    }
    time = Korv::CTime::CreateFromTimeGmt(year, month, day) + Korv::CTimeSpan(timeOfDay);
    return true;
}
} // namespace

// The date may stop after the year, the month or the day, but a time of day needs its zone.
bool ParseW3cDateTime(const Korv::CUnicodeString& text, Korv::CTime& time)
{
    return ParseDateTime(text, true, time);
}

// The length test demands a full date: "2024-05" has 7 characters and is refused, although the
// shared parser would take it.
bool ParseIsoDateTime(const Korv::CUnicodeString& text, Korv::CTime& time)
{
    return text.Length() >= 10 && ParseDateTime(text, false, time);
}

Korv::CUnicodeString FindCorePropertiesTarget(const OXml::CRelationships& packageRelationships)
{
    const Korv::CUnicodeString target = packageRelationships.FindTargetByType(corePropertiesRelationshipType);
    return target.IsEmpty() ? packageRelationships.FindTargetByType(corePropertiesRelationshipTypeVariant) : target;
}

Korv::CUnicodeString FindExtendedPropertiesTarget(const OXml::CRelationships& packageRelationships)
{
    const Korv::CUnicodeString target = packageRelationships.FindTargetByType(extendedPropertiesRelationshipType);
    return target.IsEmpty() ? packageRelationships.FindTargetByType(extendedPropertiesRelationshipTypeVariant) : target;
}

Korv::CPtr<Quillex::CMetadataInfo> COfficeXMetadata::ReadOfficeXPropertiesFromPackage(const Korv::CUnicodeString& packagePath)
{
    Quillex::CSimplePackage package(packagePath);
    // The relationships are loaded from the package's temp folder, so this entry has to be
    // unpacked before they are constructed.
    CheckFileData(!package.ExtractEntry(u"_rels/.rels").IsEmpty());
    Korv::CUnicodeString extendedPart, corePart;
    {
        const OXml::CRelationships relationships(package.GetTempFolder(), OXml::CRelationships::packageLevel);
        extendedPart = FindExtendedPropertiesTarget(relationships);
        corePart = FindCorePropertiesTarget(relationships);
    }
    CheckFileData(!extendedPart.IsEmpty() && !corePart.IsEmpty());
    // The targets lie inside the package folder, so they name entries of the archive.
    extendedPart = package.ExtractEntry(extendedPart);
    corePart = package.ExtractEntry(corePart);
    // An empty path from the extraction means that the relationship names an entry the archive
    // does not hold.
    CheckFileData(!extendedPart.IsEmpty() && !corePart.IsEmpty());
    return ReadOfficeXProperties(extendedPart, corePart);
}

// The core part is read last, so where both parts supply a key the core value replaces the
// extended one.
Korv::CPtr<Quillex::CMetadataInfo> COfficeXMetadata::ReadOfficeXProperties(const Korv::CUnicodeString& extendedPartPath,
                                                                         const Korv::CUnicodeString& corePartPath)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    ReadOfficeXPropertyPart(extendedPartPath, u"vt:properties", OXml::ExtendedPropertiesNamespaces, *info);
    ReadOfficeXPropertyPart(corePartPath, u"cp:coreproperties", OXml::CorePropertiesNamespaces, *info);
    return info;
}

void COfficeXMetadata::ReadOfficeXPropertyPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& expectedRoot,
                                               const CXMLNamespacesMap* map, Quillex::IMetadataInfo& info)
{
    const OXml::COXmlFileDocument document(path, map, false);
    const CXMLElement root = document.GetRoot();
    // The root is compared without regard to case, as the property names are below; the custom
    // properties are matched exactly.
    CheckFileData(!root.IsEmpty() && root.GetName().CompareNoCase(expectedRoot));
    // Only the root's children: vectors such as heading pairs hold no property of their own.
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        Korv::CUnicodeString name = child.GetName();
        Korv::CUnicodeString value = child.GetText();
        Korv::CUnicodeString key;
        // The map holds lower-case names and its lookup is case-sensitive, hence the lower-casing.
        // An empty element is passed over and so does not erase a value stored earlier.
        if (name.IsEmpty() || value.IsEmpty() || !FindPropertyKey(*OfficeXPropertyNameMap, name.MakeLower(), key))
            continue;
        // A value that does not convert is dropped by itself; the rest of the part is still read.
        if (ConvertOfficeXPropertyValue(key, value))
            info.SetValue(key, value);
    }
}

void COfficeXMetadata::ReadOfficeXCustomPropertiesPart(const Korv::CUnicodeString& path, Quillex::IMetadataInfo& info)
{
    const OXml::COXmlFileDocument document(path, OXml::CustomPropertiesNamespaces, false);
    const CXMLElement root = document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"Properties");
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        Korv::CUnicodeString name;
        if (child.GetName() != u"property" || !child.FindAttribute(u"name", name) || name.IsEmpty())
            continue;
        // The value sits in a typed element inside the property. The first child element is taken
        // whatever its type; a property without one yields empty text and is skipped.
        const CXMLElement value = child.GetFirstChildElement();
        const Korv::CUnicodeString text = value.IsEmpty() ? Korv::CUnicodeString() : value.GetText();
        if (!text.IsEmpty())
            info.SetValue(Quillex::userPropertyPrefix + name, text);
    }
}

// The conversion is chosen by the vocabulary key, not by the element's name; values of other keys
// stay as written.
bool COfficeXMetadata::ConvertOfficeXPropertyValue(const Korv::CUnicodeString& key, Korv::CUnicodeString& value)
{
    if (key == u"created" || key == u"lastsaved" || key == u"lastprinted")
        return ConvertTime(value);
    if (key == u"edittime")
        return ConvertTotalTime(value);
    return true;
}
} // namespace MetadataFormats
