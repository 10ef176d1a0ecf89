#include "odf/odfmetawriter.h"

#include "general/metadatainfo.h"
#include "metadata/metadatavocabulary.h"
#include "odf/odfpackage.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagepartwriter.h"

#include <text/document.h>
#include <xmltools/xmlattributes.h>

#include <korv/time.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
const CUnicodeString userPrefix = Quillex::userPropertyPrefix;

// Keys that describe the file that was read, not the document: its counts and the program that
// wrote it. They are not carried into a file this program writes.
bool IsFileStatistic(const CUnicodeString& key)
{
    for (const char16_t* skipped : {u"appname", u"pagecount", u"wordcount", u"charcount", u"paragraphcount",
                                    u"tablecount", u"imagecount", u"objectcount"})
        if (key == skipped)
            return true;
    return false;
}

// The element of office:meta that the reader maps onto the key; empty for none.
CUnicodeString ElementOfKey(const CUnicodeString& key)
{
    if (!MetadataFormats::OdfMetaNameMap)
        return {};
    for (const auto& [element, mapped] : *MetadataFormats::OdfMetaNameMap)
        if (mapped == key)
            return element;
    return {};
}

// The value as the element holds it: times (FILETIME numbers) as dates in UTC, the editing time
// as a duration. False for a time that is no number, and for the zero that sources without the
// property give.
bool FormatMetaValue(const CUnicodeString& key, CUnicodeString& value)
{
    const bool time = key == u"created" || key == u"lastsaved" || key == u"lastprinted";
    if (!time && key != u"edittime")
        return true;
    long long ticks = 0;
    if (!value.Value(ticks) || ticks <= 0)
        return false;
    if (time)
    {
        value = Korv::CTime::CreateFromFileTime(ticks).Format(u"%Y-%m-%dT%H:%M:%SZ");
        return true;
    }
    const long long seconds = ticks / Korv::CTimeSpan::ticksPerSecond;
    value = u"PT" + Korv::UnicodeStr(seconds / 3600) + u"H" + Korv::UnicodeStr(seconds / 60 % 60) + u"M" +
            Korv::UnicodeStr(seconds % 60) + u"S";
    return true;
}
} // namespace

void WriteMetaPart(COdfPackage& package, Text::ITextDocument* document)
{
    if (!document || package.HasFile(u"meta.xml"))
        return;
    auto* info = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    if (!info)
        return;
    Korv::CArray<CUnicodeString> keys;
    info->GetKeys(keys);
    std::vector<std::pair<CUnicodeString, CUnicodeString>> standard; // element, value
    std::vector<std::pair<CUnicodeString, CUnicodeString>> user;     // field name, value
    for (const CUnicodeString& key : keys)
    {
        CUnicodeString value;
        if (!info->GetValue(key, value) || value.IsEmpty())
            continue;
        if (key.Left(userPrefix.Length()) == userPrefix)
        {
            if (key.Length() > userPrefix.Length())
                user.emplace_back(key.Mid(userPrefix.Length()), value);
            continue;
        }
        const CUnicodeString element = ElementOfKey(key);
        if (!element.IsEmpty() && !IsFileStatistic(key) && FormatMetaValue(key, value))
            standard.emplace_back(element, value);
    }
    // The OLE property sets and RTF name the description differently ("comments", "doccomm").
    const CUnicodeString descriptionElement = ElementOfKey(u"description");
    CUnicodeString description;
    if (!descriptionElement.IsEmpty() &&
        std::none_of(standard.begin(), standard.end(), [&](const auto& entry) { return entry.first == descriptionElement; }) &&
        Quillex::GetWrittenMetadataValue(*info, u"description", description))
        standard.emplace_back(descriptionElement, description);
    if (standard.empty() && user.empty())
        return;
    // The keys come in no order: sorted, the same document gives the same part.
    auto byName = [](const auto& a, const auto& b) { return a.first.Std() < b.first.Std(); };
    std::sort(standard.begin(), standard.end(), byName);
    std::sort(user.begin(), user.end(), byName);
    OXml::CPackagePartWriter writer(package.GetFilePath(u"meta.xml"), OXml::OdfMetaNamespaces);
    writer.StartElement(u"office:document-meta");
    writer.StartElement(u"office:meta");
    for (const auto& [element, value] : standard)
    {
        writer.StartElement(element);
        writer.Characters(value);
        writer.EndElement(element);
    }
    for (const auto& [name, value] : user)
    {
        CXMLAttributes attributes(writer.GetNamespacesMap());
        attributes.SetAttribute(u"meta:name", name);
        writer.StartElement(u"meta:user-defined", attributes);
        writer.Characters(value);
        writer.EndElement(u"meta:user-defined");
    }
    writer.EndElement(u"office:meta");
    writer.EndElement(u"office:document-meta");
    writer.Close();
    package.Manifest->SetMediaType(u"meta.xml", u"text/xml");
}
} // namespace Odf
