/*
 * Puts child elements into a fixed order and passes parsed XML on to a writer. The order maps turn
 * an element name into a place number; FillPropertiesElementOrders has to run before the run and
 * paragraph maps are used, and ClearPropertiesElementOrders empties them again. Sorting and
 * inserting both compare children by PlaceOf. CXmlDataAdapter writes elements tag by tag, except
 * those it cannot name in full, which it has collected and then writes whole.
 */
#include "general/xmlutil.h"

#include <climits>
#include <utility>
#include <vector>

namespace Quillex
{
// Function statics: the start-up fills them, whatever the order of static initialisation.
CElementOrderMap& RunPropertiesElementOrder()
{
    static CElementOrderMap map;
    return map;
}

CElementOrderMap& ParagraphPropertiesElementOrder()
{
    static CElementOrderMap map;
    return map;
}

namespace
{
// The index in the array becomes the element's place, so a:ln has 0 and a:noFill 1. Moving a name
// here changes the order of the output.
const char16_t* const runPropertiesNames[] = {
    u"a:ln",        u"a:noFill",    u"a:solidFill", u"a:gradFill", u"a:blipFill",      u"a:pattFill",
    u"a:grpFill",   u"a:effectLst", u"a:effectDag", u"a:highlight", u"a:uLnTx",        u"a:uLn",
    u"a:uFillTx",   u"a:uFill",     u"a:latin",     u"a:ea",        u"a:cs",           u"a:sym",
    u"a:hlinkClick", u"a:hlinkMouseOver", u"a:extLst"};
const char16_t* const paragraphPropertiesNames[] = {
    u"a:lnSpc",    u"a:spcBef",   u"a:spcAft", u"a:buClrTx", u"a:buClr",   u"a:buSzTx",
    u"a:buSzPct",  u"a:buSzPts",  u"a:buFontTx", u"a:buFont", u"a:buNone", u"a:buAutoNum",
    u"a:buChar",   u"a:buBlip",   u"a:tabLst", u"a:defRPr",  u"a:extLst"};

int PlaceOf(const CElementOrderMap& map, const CXMLElement& element)
{
    // A name missing from the map keeps this start value and so ranks behind the known ones.
    int place = INT_MAX;
    map.Lookup(element.GetName(), place);
    return place;
}

using CPlacedElement = std::pair<int, CXMLElement>;

// Quick sort around the middle entry; short ranges move their largest entry to the end.
void SortByPlace(std::vector<CPlacedElement>& v, int first, int last)
{
    // Both bounds are inclusive. Ranges of more than 8 entries are split; what remains is finished
    // by the loop at the end.
    while (last - first + 1 > 8)
    {
        // The place is copied because the swaps below can move the middle entry.
        const int pivot = v[static_cast<size_t>((first + last) / 2)].first;
        int i = first, j = last;
        while (i <= j)
        {
            // Entries equal to the pivot stop both scans, which keeps i and j from running out of
            // the range.
            while (v[static_cast<size_t>(i)].first < pivot)
                ++i;
            while (v[static_cast<size_t>(j)].first > pivot)
                --j;
            if (i <= j)
                std::swap(v[static_cast<size_t>(i++)], v[static_cast<size_t>(j--)]);
        }
        // The shorter side recursively, so the depth stays logarithmic.
        if (j - first < last - i)
        {
            SortByPlace(v, first, j);
            first = i;
        }
        else
        {
            SortByPlace(v, i, last);
            last = j;
        }
    }
    // Places 3, 1, 2 become 2, 1, 3 after the first pass and 1, 2, 3 after the second.
    for (int end = last; end > first; --end)
    {
        int largest = first;
        for (int k = first + 1; k <= end; ++k)
            if (v[static_cast<size_t>(k)].first > v[static_cast<size_t>(largest)].first)
                largest = k;
        std::swap(v[static_cast<size_t>(largest)], v[static_cast<size_t>(end)]);
    }
}
} // namespace

void FillElementOrderMap(CElementOrderMap& map, const char16_t* const* names, int count)
{
    if (!names || count <= 0)
        KORV_INTERNAL_ERROR();
    for (int i = 0; i < count; ++i)
        map.SetAt(names[i], i);
}

void FillPropertiesElementOrders()
{
    FillElementOrderMap(RunPropertiesElementOrder(), runPropertiesNames,
                        static_cast<int>(std::size(runPropertiesNames)));
    FillElementOrderMap(ParagraphPropertiesElementOrder(), paragraphPropertiesNames,
                        static_cast<int>(std::size(paragraphPropertiesNames)));
}

void ClearPropertiesElementOrders()
{
    RunPropertiesElementOrder().RemoveAll();
    ParagraphPropertiesElementOrder().RemoveAll();
}

void SortChildrenByElementOrder(const CElementOrderMap& map, CXMLElement element)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    // The children are gathered first, since moving them during the walk would change which
    // sibling comes next.
    std::vector<CPlacedElement> children;
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        children.emplace_back(PlaceOf(map, child), child);
    if (!children.empty())
        SortByPlace(children, 0, static_cast<int>(children.size()) - 1);
    // Appending an element that is already a child moves it to the end, so appending them all in
    // sorted order leaves them sorted.
    for (auto& child : children)
        element.AppendChild(child.second);
}

CXMLElement InsertChildByElementOrder(CXMLElement element, const Korv::CUnicodeString& qualifiedName)
{
    return InsertChildByElementOrder(RunPropertiesElementOrder(), element, qualifiedName);
}

CXMLElement InsertChildByElementOrder(const CElementOrderMap& map, CXMLElement element,
                                      const Korv::CUnicodeString& qualifiedName)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    int place = 0;
    // The new name must be in the map, unlike the existing children, where an unknown name merely
    // ranks last.
    if (!map.Lookup(qualifiedName, place))
        KORV_INTERNAL_ERROR();
    // Searching from the back puts the new element behind existing ones of the same place and
    // ahead of unknown ones at the end. With a:ln (0) and a:latin (14) present, a:solidFill (2)
    // passes a:latin and lands after a:ln.
    for (CXMLElement child = element.GetLastChildElement(); !child.IsEmpty(); child = child.GetPreviousSiblingElement())
        if (PlaceOf(map, child) <= place)
            return child.CreateAfter(qualifiedName);
    // Every existing child belongs later, or there are none.
    return element.CreateFirstChild(qualifiedName);
}

CXmlDataAdapter::CXmlDataAdapter(CXMLWriter* writer) : m_writer(writer)
{
    if (!writer)
        KORV_INTERNAL_ERROR();
}

void CXmlDataAdapter::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                   IElementParsingControl& control)
{
    // An attribute of a namespace the map does not know has no qualified name: the writer could
    // not write it, so the element goes through whole.
    for (int i = 0; i < attributes.GetCount(); ++i)
        if (attributes.GetName(i).IsEmpty())
        {
            // Nothing is written for the start tag here, because ProcessCollectedElement later
            // writes the complete element.
            control.SetCollectElement(true);
            return;
        }
    m_writer->StartElement(qualifiedName, attributes);
}

void CXmlDataAdapter::Characters(const Korv::CUnicodeString& text)
{
    m_writer->Characters(text);
}

void CXmlDataAdapter::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    m_writer->EndElement(qualifiedName);
}

void CXmlDataAdapter::ProcessCollectedElement(const CXMLElement& element)
{
    // Serves both kinds of collected element: unknown ones and known ones with an attribute that
    // has no qualified name.
    m_writer->WriteElement(element);
}

void CXmlDataAdapter::StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                                          CXMLAttributesBase&, IElementParsingControl& control)
{
    control.SetCollectElement(true);
}

void CXmlDataAdapter::EndUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&)
{
    // Unknown elements are always collected, so their end tag never comes here.
    KORV_INTERNAL_ERROR();
}

void CXmlDataAdapter::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    m_writer->ProcessingInstruction(target, data);
}
} // namespace Quillex
