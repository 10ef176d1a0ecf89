#include "odf/treeimporters.h"

#include "general/texttools.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "oxml/oxmlcommon.h"

#include <text/body.h>

#include <korv/exception.h>

namespace Odf
{
namespace
{
void AddNames(Korv::CArray<Korv::CUnicodeString>& list, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        list.Add(name);
}
} // namespace

void CNodeElementImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    CheckFileData(!context.CurrentParagraph);
    Text::IBlock* container = context.GetCurrentContainer();
    m_block = CreateNode();
    if (!m_block)
        KORV_INTERNAL_ERROR();
    container->AppendChild(m_block.Get());
    context.CurrentContainer = m_block;
    m_block->SetAttribute(elementDataAttributeName, ElementData().Get());
}

void CNodeElementImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    if (context.GetCurrentContainer() != m_block.Get())
        KORV_INTERNAL_ERROR();
    FinishNode(m_block.Get());
    context.CurrentContainer = m_block->GetParent();
}

Korv::CPtr<Text::IBlock> CNodeElementImporter::CreateNode()
{
    return NewBlock<Text::IBlock>(u"ZVK.Text.Block");
}

Korv::CPtr<Text::IBlock> CListImporter::CreateNode()
{
    CheckFileData(!Quillex::IsDirectlyInList(Context().GetCurrentContainer()));
    return NewBlock<Text::IBlock>(Text::listClassName);
}

Korv::CUnicodeString FindListStyleName(Text::IList* list)
{
    for (Text::IBlock* block = list; block; block = Quillex::GetParentList(block->GetParent()))
    {
        Korv::CUnicodeString name;
        if (Korv::CPtr<CContainerElementData> data = GetContainerElementData(block);
            data && data->Attributes.FindAttribute(u"text:style-name", name))
            return name;
        if (!block->GetParent())
            break;
    }
    return {};
}

void CListImporter::FinishNode(Text::IBlock* block)
{
    auto* list = dynamic_cast<Text::IList*>(block);
    if (!list)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format;
    format.ListLevel = Quillex::GetListNestingLevel(block) + 1;
    format.ListType = Text::listDecimal;
    format.Mask |= Text::bfListLevel | Text::bfListType;
    const Korv::CUnicodeString styleName = FindListStyleName(list);
    if (!styleName.IsEmpty())
    {
        if (CListStyleRecord* record = FindListStyle(&Context().GetStylesExtraData(), styleName))
            for (int level = format.ListLevel; level >= 1; --level)
                if (const auto found = record->LevelTypes.find(level); found != record->LevelTypes.end())
                {
                    format.ListType = found->second;
                    break;
                }
        Korv::CUnicodeString own;
        if (!KeptAttributes().FindAttribute(u"text:style-name", own))
            KeptAttributes().SetAttribute(u"text:style-name", styleName);
    }
    block->SetBlockFormat(format);
}

Korv::CPtr<Text::IBlock> CListItemImporter::CreateNode()
{
    CheckFileData(Quillex::IsDirectlyInList(Context().GetCurrentContainer()));
    return NewBlock<Text::IBlock>(Text::listItemClassName);
}

CNumberedParagraphImporter::CNumberedParagraphImporter()
{
    PreludeNames.Add(u"text:number");
}

CSectionImporter::CSectionImporter()
{
    AddNames(PreludeNames, {u"text:section-source", u"office:dde-source"});
}

void CIndexImporter::Init(const Korv::CUnicodeString& name, COdfImportContext* context)
{
    CNodeElementImporter::Init(name, context);
    PreludeNames.Add(name + u"-source");
}

CBodyContentImporter::CBodyContentImporter()
{
    AddNames(PreludeNames, {u"office:forms", u"text:variable-decls", u"text:sequence-decls", u"text:user-field-decls",
                            u"text:dde-connection-decls", u"text:alphabetical-index-auto-mark-file",
                            u"table:calculation-settings", u"table:content-validations", u"table:label-ranges",
                            u"presentation:header-decl", u"presentation:footer-decl",
                            u"presentation:date-time-decl", u"text:page-sequence"});
    AddNames(EpilogueNames, {u"table:named-expressions", u"table:database-ranges", u"table:data-pilot-tables",
                             u"table:consolidation", u"table:dde-links", u"presentation:settings"});
}

void CBodyContentImporter::OnElementStart()
{
    Text::IBlock* body = Context().GetCurrentContainer();
    CheckFileData(dynamic_cast<Text::IBody*>(body) != nullptr);
    body->SetAttribute(elementDataAttributeName, ElementData().Get());
    SetKeepOption(body, GetName() != u"office:text");
}

void CSavedContainerImporter::SaveContainer()
{
    m_saved = Context().GetCurrentContainer();
    m_savedParagraph = Context().CurrentParagraph;
}

void CSavedContainerImporter::OnElementEnd()
{
    Context().CurrentContainer = m_saved;
    Context().CurrentParagraph = m_savedParagraph;
}

CDrawPageImporter::CDrawPageImporter()
{
    AddNames(PreludeNames, {u"svg:title", u"svg:desc", u"draw:layer-set", u"office:forms"});
    AddNames(EpilogueNames, {u"presentation:animations", u"anim:animate", u"anim:set", u"anim:animateMotion",
                             u"anim:animateColor", u"anim:animateTransform", u"anim:transitionFilter", u"anim:par",
                             u"anim:seq", u"anim:iterate", u"anim:audio", u"anim:command"});
}

void CDrawPageImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    CheckFileData(!context.CurrentParagraph);
    SaveContainer();
    Korv::CPtr<Text::IBlock> page = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    context.GetCurrentContainer()->AppendChild(page.Get());
    page->SetAttribute(elementDataAttributeName, ElementData().Get());
    Korv::CPtr<Text::IBlock> content = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    page->AppendChild(content.Get());
    context.CurrentContainer = content;
}

CPresentationNotesImporter::CPresentationNotesImporter()
{
    AddNames(PreludeNames, {u"office:forms", u"draw:page-thumbnail"});
}

void CPresentationNotesImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    CheckFileData(!context.CurrentParagraph);
    SaveContainer();
    Text::IBlock* container = context.GetCurrentContainer();
    Korv::CPtr<Text::IBlock> notes = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    if (GetParsingContext()->IsCurrentPath(u"draw:page") && container->GetParent())
        container->InsertAfter(notes.Get());
    else
        container->AppendChild(notes.Get());
    notes->SetAttribute(elementDataAttributeName, ElementData().Get());
    context.CurrentContainer = notes;
}
} // namespace Odf
