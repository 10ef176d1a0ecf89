/*
 * Turns metadata values into the two summary property-set streams of a compound file. BuildSection
 * walks a table of keys, converts each value found and adds a section when at least one property
 * results; BuildUserDefinedSection does the same for custom properties, with a dictionary of their
 * names. Texts are collected first and encoded last, because one code page must serve the whole
 * section. WriteSummarySets joins the results and writes only the sets that have a section.
 */
#include "doc/docsummarysets.h"

#include "general/metadatainfo.h"

#include <ole/propertysetwriter.h>

#include <algorithm>

namespace Doc
{
namespace
{
constexpr int utf8CodePage = 65001;
constexpr int latinCodePage = 1252;

enum TValueKind
{
    vkText,
    vkNumber,
    vkTime,
};

// One row maps a metadata key to a property id and says how its text value is to be converted.
struct CSummaryKey
{
    std::uint32_t id;
    const char16_t* key;
    TValueKind kind;
    // Taken when the key has no value: the description that the other formats give (RTF's
    // \doccomm among them) stands in for the comments.
    const char16_t* fallback = nullptr;
};

constexpr CSummaryKey summaryKeys[] = {
    {2, u"title", vkText},
    {3, u"subject", vkText},
    {4, u"creator", vkText},
    {5, u"keywords", vkText},
    {6, u"comments", vkText, u"description"},
    {7, u"template", vkText},
    {8, u"lastauthor", vkText},
    {9, u"revisionnumber", vkText},
    {10, u"edittime", vkTime},
    {11, u"lastprinted", vkTime},
    {12, u"created", vkTime},
    {13, u"lastsaved", vkTime},
    {14, u"pagecount", vkNumber},
    {15, u"wordcount", vkNumber},
    {16, u"charcount", vkNumber},
    {18, u"appname", vkText},
};

constexpr CSummaryKey documentSummaryKeys[] = {
    {2, u"category", vkText},
    {14, u"manager", vkText},
    {15, u"company", vkText},
};

// True for an empty text, so such a value never forces a section into UTF-8.
bool IsAscii(const Korv::CUnicodeString& text)
{
    return std::all_of(text.Std().begin(), text.Std().end(), [](char16_t c) { return c < 0x80; });
}

// The texts' bytes: in 1252 when all are ASCII, else in UTF-8; the section's code page says which.
void SetTexts(std::vector<std::pair<Ole::CPropertyValue, Korv::CUnicodeString>>& texts,
              std::vector<Ole::CPropertyValue>& into, bool ascii)
{
    for (auto& [property, value] : texts)
    {
        // The ASCII branch narrows each UTF-16 unit to one byte, which is lossless only because
        // the flag was computed over every text of the section.
        const std::string bytes = ascii ? std::string(value.Std().begin(), value.Std().end()) : value.ToUtf8();
        property.bytes = Korv::CString(bytes.data(), static_cast<int>(bytes.size()));
        into.push_back(property);
    }
}

// The section of the keys that have values; texts in 1252 when all are ASCII, else in UTF-8.
template <size_t N>
bool BuildSection(const Quillex::IMetadataInfo& info, const CSummaryKey (&keys)[N], const Ole::CClassId& formatId,
                  Ole::CPropertySet& set)
{
    Ole::CPropertySection section;
    section.formatId = formatId;
    // Held back until the loop ends: a later value may turn out not to be ASCII, and that changes
    // the encoding of the earlier ones too.
    std::vector<std::pair<Ole::CPropertyValue, Korv::CUnicodeString>> texts;
    bool ascii = true;
    for (const CSummaryKey& key : keys)
    {
        Korv::CUnicodeString value;
        // A present but empty value counts as missing, so it too gives way to the fallback. A key
        // without a fallback is then left out.
        if (!info.GetValue(key.key, value) || value.IsEmpty())
            if (!key.fallback || !Quillex::GetWrittenMetadataValue(info, key.fallback, value))
                continue;
        Ole::CPropertyValue property;
        property.id = key.id;
        if (key.kind == vkText)
        {
            property.type = Ole::vtLpstr;
            ascii = ascii && IsAscii(value);
            texts.emplace_back(property, value);
            continue;
        }
        long long number = 0;
        // A value that does not parse or is negative drops just this property. Numbers are also
        // held to the signed 32-bit range, so 2147483648 is left out as a page count yet accepted
        // as a time.
        if (!value.Value(number) || number < 0 || (key.kind == vkNumber && number > 0x7FFFFFFF))
            continue;
        property.type = key.kind == vkTime ? Ole::vtFiletime : Ole::vtI4;
        property.integer = number;
        section.properties.push_back(property);
    }
    section.codePage = ascii ? latinCodePage : utf8CodePage;
    SetTexts(texts, section.properties, ascii);
    if (section.properties.empty())
        return false;
    // Texts were appended after the numbers and times, so ids such as 10, 14, 2, 3 have to be put
    // back into the order 2, 3, 10, 14.
    std::sort(section.properties.begin(), section.properties.end(),
              [](const Ole::CPropertyValue& a, const Ole::CPropertyValue& b) { return a.id < b.id; });
    set.sections.push_back(std::move(section));
    return true;
}

// The custom properties as the user-defined section: ids from 2 in name order, each named in the
// dictionary, every value a text. False when there are none.
bool BuildUserDefinedSection(const Quillex::IMetadataInfo& info, Ole::CPropertySet& set)
{
    const auto properties = Quillex::GetUserProperties(info);
    if (properties.empty())
        return false;
    Ole::CPropertySection section;
    section.formatId = Ole::userDefinedPropertiesId;
    std::vector<std::pair<Ole::CPropertyValue, Korv::CUnicodeString>> names;
    std::vector<std::pair<Ole::CPropertyValue, Korv::CUnicodeString>> texts;
    bool ascii = true;
    std::uint32_t id = 2;
    for (const auto& [name, value] : properties)
    {
        Ole::CPropertyValue property;
        property.id = id++;
        property.type = Ole::vtLpstr;
        // Names and values share the section's code page, so a single non-ASCII name switches all
        // of them to UTF-8.
        ascii = ascii && IsAscii(name) && IsAscii(value);
        // The same property, with the same id, goes into both lists; that id ties a name in the
        // dictionary to its value.
        names.emplace_back(property, name);
        texts.emplace_back(property, value);
    }
    section.codePage = ascii ? latinCodePage : utf8CodePage;
    SetTexts(names, section.dictionary, ascii);
    SetTexts(texts, section.properties, ascii);
    set.sections.push_back(std::move(section));
    return true;
}
} // namespace

void WriteSummarySets(const Quillex::IMetadataInfo& info, Ole::CStorageWriter& storage)
{
    Ole::CPropertySet summary;
    if (BuildSection(info, summaryKeys, Ole::summaryInformationId, summary))
        storage.WriteStream(Ole::summaryInformationStream, Ole::BuildPropertySet(summary));
    // The user-defined section comes second, after a first section that may hold only its code page.
    Ole::CPropertySet document;
    // The answer is kept because the user-defined section may only be added behind a first
    // section, real or empty.
    const bool standard = BuildSection(info, documentSummaryKeys, Ole::documentSummaryInformationId, document);
    Ole::CPropertySet user;
    if (BuildUserDefinedSection(info, user))
    {
        if (!standard)
        {
            Ole::CPropertySection empty;
            empty.formatId = Ole::documentSummaryInformationId;
            empty.codePage = latinCodePage;
            document.sections.push_back(std::move(empty));
        }
        // A true answer from BuildUserDefinedSection means it pushed exactly one section, so
        // front() is valid here.
        document.sections.push_back(std::move(user.sections.front()));
    }
    if (!document.sections.empty())
        storage.WriteStream(Ole::documentSummaryInformationStream, Ole::BuildPropertySet(document));
}
} // namespace Doc
