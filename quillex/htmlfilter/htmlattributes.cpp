/*
 * Reads the attributes of an element, found by its source index, for the importers: the full list
 * takes "style" from the parsed declaration, while the lookup by name leaves all the work to the
 * page.
 */
#include "htmlfilter/htmlattributes.h"

namespace Html
{
std::unique_ptr<CAttributePair> ReadElementAttributes(const HtmlEngine::CPage& page, int sourceIndex)
{
    auto pair = std::make_unique<CAttributePair>();
    const HtmlEngine::CElement& element = page.Element(sourceIndex);
    for (const HtmlEngine::CAttribute& attribute : element.attributes)
    {
        // Skipping the whole attribute keeps names and values the same length.
        if (attribute.name.IsEmpty())
            continue;
        if (attribute.name.CompareNoCase(u"style"))
            pair->Add(attribute.name, element.style.GetCssText());
        else
            pair->Add(attribute.name, attribute.value);
    }
    return pair;
}

std::optional<Korv::CUnicodeString> GetElementAttribute(const HtmlEngine::CPage& page, int sourceIndex,
                                                        const Korv::CUnicodeString& name, int)
{
    return page.GetAttribute(sourceIndex, name);
}
} // namespace Html
