#include "general/filtercollections.h"

#include "docx/docxfilters.h"
#include "general/mltdfilter.h"
#include "general/plaintextfilter.h"
#include "rtf/rtffilter.h"

#include <iterator>

namespace Quillex
{
namespace
{
constexpr const char16_t* htmlFilterName = u"HtmlFilter";
constexpr const char16_t* htmlOnLibxmlFilterName = u"HtmlOnLibxmlFilter";

// Collection order. Each format module puts its creation function into its own place.
const CTextFilterSlot textFilterSlots[] = {
    {u"RtfFilter", &CreateRtfFilter},
    {u"WordDocFilter", nullptr},
    {u"WordDocXFilter", &CreateDocxFilter},
    {u"DocxXmlFilter", &CreateDocxXmlFilter},
    {u"PlainTextFilter", &CreatePlainTextFilter},
    {u"PptFilter", nullptr},
    {u"PptxFilter", nullptr},
    {u"PptxXmlFilter", nullptr},
    {u"XlsFilter", nullptr},
    {u"XlsxFilter", nullptr},
    {u"OdtFilter", nullptr},
    {u"OdpFilter", nullptr},
    {u"OdsFilter", nullptr},
    {u"MonolingualDocumentFilter", &CreateMonolingualDocumentFilter},
    {htmlFilterName, nullptr},
};
const CTextFilterSlot htmlOnLibxmlFilterSlot = {htmlOnLibxmlFilterName, nullptr};

const CMetadataFilterSlot metadataFilterSlots[] = {
    {u"DocMetadataFilter", nullptr},  {u"RtfMetadataFilter", nullptr},  {u"XlsMetadataFilter", nullptr},
    {u"PptMetadataFilter", nullptr},  {u"DocxMetadataFilter", nullptr}, {u"XlsxMetadataFilter", nullptr},
    {u"PptxMetadataFilter", nullptr}, {u"OdtMetadataFilter", nullptr},  {u"OdpMetadataFilter", nullptr},
    {u"OdsMetadataFilter", nullptr},
};

template <class Collection, class Slot> void AddFromSlots(Collection& collection, std::span<const Slot> slots)
{
    for (const Slot& slot : slots)
        if (slot.create)
        {
            auto filter = slot.create();
            if (!filter || !(filter->GetName() == slot.name))
                KORV_INTERNAL_ERROR();
            collection.Add(filter.Get());
        }
}
} // namespace

std::span<const CTextFilterSlot> GetTextFilterSlots()
{
    return textFilterSlots;
}

std::span<const CMetadataFilterSlot> GetMetadataFilterSlots()
{
    return metadataFilterSlots;
}

const CTextFilterSlot& GetHtmlOnLibxmlFilterSlot()
{
    return htmlOnLibxmlFilterSlot;
}

CTextFormatFilterCollection::CTextFormatFilterCollection(std::vector<CTextFilterSlot> htmlSlots)
    : m_htmlSlots(std::move(htmlSlots))
{
    if (m_htmlSlots.empty())
        m_htmlSlots = {textFilterSlots[std::size(textFilterSlots) - 1], htmlOnLibxmlFilterSlot};
}

void CTextFormatFilterCollection::AddFilters(std::span<const CTextFilterSlot> slots)
{
    AddFromSlots(*this, slots);
}

void CMetadataFormatFilterCollection::AddFilters(std::span<const CMetadataFilterSlot> slots)
{
    AddFromSlots(*this, slots);
}

TextFilterFactory CTextFormatFilterCollection::FindHtmlFactory(const Korv::CUnicodeString& name) const
{
    for (const CTextFilterSlot& slot : m_htmlSlots)
        if (name == slot.name)
            return slot.create;
    return nullptr;
}

bool CTextFormatFilterCollection::SelectHtmlFilter(const Korv::CUnicodeString& name)
{
    if (FindFilter(name))
        return false; // already selected
    Korv::CUnicodeString replaced;
    if (name == htmlOnLibxmlFilterName)
        replaced = htmlFilterName;
    else if (name == htmlFilterName)
        replaced = htmlOnLibxmlFilterName;
    else
        return false;
    const int index = m_filters.IndexOf(replaced);
    // A filter whose format is not built cannot be selected.
    const TextFilterFactory create = FindHtmlFactory(name);
    if (index < 0 || !create)
        return false;
    Korv::CPtr<ITextFormatFilter> filter = create();
    if (!filter || !(filter->GetName() == name))
        KORV_INTERNAL_ERROR();
    m_filters.Replace(index, filter.Get());
    return true;
}
} // namespace Quillex
