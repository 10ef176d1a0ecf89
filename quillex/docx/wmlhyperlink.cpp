/*
 * Turns a hyperlink element into a link object laid over the text its children produce. The
 * children are imported first, between two recorded end positions; if the document has grown, the
 * link is created over that span and given its target and the element's saved attributes.
 */
#include "docx/wmlhyperlink.h"

#include "docx/docxmainimporter.h"
#include "docx/wmlattributeobjects.h"
#include "general/rangedexport.h"
#include "oxml/relationships.h"

#include <text/attributeobjects.h>
#include <text/position.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
constexpr const char16_t* hyperlinkRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink";
} // namespace

Korv::CUnicodeString GetWmlHyperlinkTarget(CWmlImportContext& context, const CXMLElement& element)
{
    Korv::CUnicodeString value;
    if (element.FindAttribute(u"r:id", value))
        return context.GetRelationships().GetTarget(value, hyperlinkRelationshipType);
    if (element.FindAttribute(u"w:anchor", value))
        return u"#" + value;
    return u"#";
}

void ImportWmlHyperlink(CWmlImportContext& context, const CXMLElement& element)
{
    // Built before the children are dispatched, so that the element draws its order number ahead
    // of anything they draw.
    Korv::CPtr<CStructureRangeAttribute> attribute(new CStructureRangeAttribute(
        context.NextOrder(), wmlLevelParagraph, element.GetName(), element.GetAttributes(),
        Korv::CArray<Korv::CUnicodeString>(), Korv::CUnicodeString()));
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    {
        CWmlContextState state(context);
        context.SetLevel(wmlLevelParagraph);
        DispatchWmlChildren(context, element);
    }
    const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    // Equal positions mean the children added no text, so the target is not even looked up.
    if (end->IsEqual(start.Get()))
        return;
    const Korv::CUnicodeString target = GetWmlHyperlinkTarget(context, element);
    Text::IHyperLink* link = context.GetDocument().CreateHyperLink(start.Get(), end.Get());
    if (!link)
        KORV_INTERNAL_ERROR();
    link->SetTarget(target);
    link->SetAttribute(Quillex::rangedAttributeName, attribute.Get());
}
} // namespace OXml
