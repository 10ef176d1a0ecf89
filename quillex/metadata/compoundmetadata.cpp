#include "metadata/compoundmetadata.h"

#include "general/metadatainfo.h"

#include <glyphery/codepages.h>
#include <ole/limits.h>

#include <korv/exception.h>

namespace MetadataFormats
{
namespace
{
constexpr int utf8CodePage = 65001;

// The stream that holds a set, named after its format id.
const char16_t* StreamOfFormat(const Ole::CClassId& formatId)
{
    if (formatId == summaryInformationFormatId)
        return u"\x0005SummaryInformation";
    if (formatId == documentSummaryInformationFormatId)
        return u"\x0005" "DocumentSummaryInformation";
    return nullptr;
}

bool IsReadableCodePage(int codePage)
{
    return codePage == utf8CodePage || CodePages::IsValidId(static_cast<unsigned>(codePage));
}
} // namespace

const Ole::CClassId summaryInformationFormatId = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                  0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
const Ole::CClassId documentSummaryInformationFormatId = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                          0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
const Ole::CClassId userDefinedPropertiesFormatId = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                     0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};

void ReadSummaryPropertySets(const Ole::CStorageReader& storage, Quillex::IMetadataInfo* info)
{
    if (!info)
        KORV_INTERNAL_ERROR();
    ReadPropertySet(storage, summaryInformationFormatId, SummaryInformationKeys, info);
    ReadPropertySet(storage, documentSummaryInformationFormatId, DocumentSummaryInformationKeys, info);
}

void ReadPropertySet(const Ole::CStorageReader& storage, const Ole::CClassId& formatId, const CPropertyIdKey* table,
                     Quillex::IMetadataInfo* info)
{
    const char16_t* stream = StreamOfFormat(formatId);
    if (!info || !table || table->Key.IsEmpty() || !stream)
        KORV_INTERNAL_ERROR();
    if (storage.HasStream(stream))
        ReadPropertySetStream(storage.ReadStream(stream, Ole::maxPropertySetLength), formatId, table, info);
}

void ReadPropertySetStream(const Korv::CString& bytes, const Ole::CClassId& formatId, const CPropertyIdKey* table,
                           Quillex::IMetadataInfo* info)
{
    if (!info || !table || table->Key.IsEmpty())
        KORV_INTERNAL_ERROR();
    const Ole::CPropertySet set = Ole::ParsePropertySet(bytes);
    for (const Ole::CPropertySection& section : set.sections)
        if (section.formatId == formatId)
        {
            ReadPropertySection(section, table, *info);
            break;
        }
    if (formatId != documentSummaryInformationFormatId)
        return;
    for (const Ole::CPropertySection& section : set.sections)
        if (section.formatId == userDefinedPropertiesFormatId)
            return ReadUserDefinedSection(section, *info);
}

void ReadUserDefinedSection(const Ole::CPropertySection& section, Quillex::IMetadataInfo& info)
{
    const int codePage = ReadPropertySetCodePage(section);
    if (codePage <= 0)
        return;
    for (const Ole::CPropertyValue& name : section.dictionary)
    {
        const Ole::CPropertyValue* value = section.Find(name.id);
        if (!value || name.id < 2)
            continue;
        const Korv::CUnicodeString text = PropertyValueToText(*value, codePage);
        const Korv::CUnicodeString key = name.type == Ole::vtLpwstr ? name.text
                                         : IsReadableCodePage(codePage) ? name.bytes.CreateUnicodeString(codePage)
                                                                        : Korv::CUnicodeString();
        if (!key.IsEmpty() && !text.IsEmpty())
            info.SetValue(Quillex::userPropertyPrefix + key, text);
    }
}

void ReadPropertySection(const Ole::CPropertySection& section, const CPropertyIdKey* table,
                         Quillex::IMetadataInfo& info)
{
    const int codePage = ReadPropertySetCodePage(section);
    if (codePage <= 0)
        return;
    for (const CPropertyIdKey* entry = table; !entry->Key.IsEmpty(); ++entry)
    {
        const Ole::CPropertyValue* value = section.Find(static_cast<std::uint32_t>(entry->Id));
        if (!value || value->type == Ole::vtEmpty)
            continue;
        const Korv::CUnicodeString text = PropertyValueToText(*value, codePage);
        if (!text.IsEmpty())
            info.SetValue(entry->Key, text);
    }
}

Korv::CUnicodeString PropertyValueToText(const Ole::CPropertyValue& value, int codePage)
{
    switch (value.type)
    {
    case Ole::vtI2:
    case Ole::vtI4: return Korv::CUnicodeString::FromAscii(std::to_string(value.integer));
    case Ole::vtBool: return value.integer ? u"true" : u"false";
    case Ole::vtLpstr: return IsReadableCodePage(codePage) ? value.bytes.CreateUnicodeString(codePage) : Korv::CUnicodeString();
    case Ole::vtLpwstr: return value.text;
    case Ole::vtFiletime:
        return value.integer < 0 ? Korv::CUnicodeString() : Korv::CUnicodeString::FromAscii(std::to_string(value.integer));
    default: return {};
    }
}

int ReadPropertySetCodePage(const Ole::CPropertySection& section)
{
    // A set without its code page (or with 0, the ANSI page) is read in the system's ANSI page, as
    // property-set readers do; some writers leave the property out.
    if (section.codePage == 0)
        return static_cast<int>(CodePages::GetSystemCodePageId(cptWindows));
    return section.codePage;
}
} // namespace MetadataFormats
