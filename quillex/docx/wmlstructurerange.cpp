/*
 * Imports elements that wrap content, keeping the wrapper's name, attributes and property XML in
 * an attribute object while its content is imported like any other. The four element functions
 * differ in the property children they name and in where the content stands; the shared function
 * checks the level and picks the form. At paragraph level the wrapper becomes an object attribute
 * over the text, at the other levels a container block. Both use the same attribute name.
 */
#include "docx/wmlstructurerange.h"

#include "docx/docxmainimporter.h"
#include "general/rangedexport.h"
#include "oxml/oxmlcommon.h"

#include <text/block.h>
#include <text/document.h>
#include <text/position.h>
#include <text/paragraph.h>

#include <korv/exception.h>

namespace OXml
{
void ImportWmlSdt(CWmlImportContext& context, const CXMLElement& element)
{
    ImportWmlStructureRange(context, element, {u"w:sdtPr", u"w:sdtEndPr"}, u"w:sdtContent");
}

void ImportWmlCustomXml(CWmlImportContext& context, const CXMLElement& element)
{
    ImportWmlStructureRange(context, element, {u"w:customXmlPr"}, {});
}

void ImportWmlSmartTag(CWmlImportContext& context, const CXMLElement& element)
{
    ImportWmlStructureRange(context, element, {u"w:smartTagPr"}, {});
}

void ImportWmlDirection(CWmlImportContext& context, const CXMLElement& element)
{
    ImportWmlStructureRange(context, element, {}, {});
}

void ImportWmlStructureRange(CWmlImportContext& context, const CXMLElement& element,
                             std::initializer_list<const char16_t*> propertyNames,
                             const Korv::CUnicodeString& contentName)
{
    const int level = context.GetLevel();
    // Checked before anything is built: a run holds no such element.
    if (level == wmlLevelRun)
        CheckFileData(false);
    // Other levels outside the range point to a wrong call rather than a bad file, hence the
    // different error.
    if (level < wmlLevelBody || level > wmlLevelRow)
        KORV_INTERNAL_ERROR();
    Korv::CArray<Korv::CUnicodeString> kept;
    for (const char16_t* name : propertyNames)
        if (const CXMLElement property = element.FindChild(name); !property.IsEmpty())
            kept.Add(property.GetXml());
    // With an empty content name, the property children kept above are still among the children
    // passed on for import.
    const CXMLElement content = contentName.IsEmpty() ? element : element.GetChild(contentName);
    // The order number is drawn before the content is imported, so an enclosing element draws its
    // number ahead of those nested in it.
    Korv::CPtr<CStructureRangeAttribute> attribute(new CStructureRangeAttribute(
        context.NextOrder(), level, element.GetName(), element.GetAttributes(), kept, contentName));
    if (level == wmlLevelParagraph)
        ImportWmlStructureInline(attribute.Get(), context, content);
    else
        ImportWmlStructureBlock(attribute.Get(), context, content);
}

void ImportWmlStructureBlock(CStructureRangeAttribute* attribute, CWmlImportContext& context,
                             const CXMLElement& content)
{
    CWmlContextState state(context);
    auto block = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    context.AppendBlock(block.Get());
    block->SetAttribute(Quillex::rangedAttributeName, attribute);
    DispatchWmlChildren(context, content);
}

void ImportWmlStructureInline(CStructureRangeAttribute* attribute, CWmlImportContext& context,
                              const CXMLElement& content)
{
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    {
        // The inner scope ends the state object before the end position is read.
        CWmlContextState state(context);
        context.SetLevel(wmlLevelParagraph);
        DispatchWmlChildren(context, content);
    }
    Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    // A wrapper that added no text, such as an empty w:smartTag, gets one placeholder character
    // for its range to cover.
    if (end->IsEqual(start.Get()))
    {
        context.InsertText(Text::objectReplacementText);
        end = context.GetEndPosition();
    }
    context.GetDocument().AddObjectAttribute(Quillex::rangedAttributeName, attribute, start.Get(), end.Get());
}

CStructureRangeAttribute* GetWmlStructureBlockRange(Text::IBlock* block, int level)
{
    if (!block)
        return nullptr;
    // Other kinds of ranged object share this attribute name, so the cast gives null for them. A
    // range of level 3 asked for at level 4 also answers null, which keeps wrappers of rows apart
    // from wrappers of cells.
    auto* range = dynamic_cast<CStructureRangeAttribute*>(block->GetAttribute(Quillex::rangedAttributeName));
    return range && range->level == level ? range : nullptr;
}
} // namespace OXml
