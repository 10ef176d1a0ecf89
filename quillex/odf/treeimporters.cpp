/*
 * Turns the container elements of an ODF document into a tree of blocks. At its start an element
 * usually makes a block, appends it to the context's current container and becomes that container
 * itself, so nested elements land inside it; at its end the former container is put back. Lists
 * get their level and type when they end, and the outermost one then numbers its whole nest. The
 * counters for this live in the import context and carry over from list to list, so lists have to
 * be finished in document order.
 */
#include "odf/treeimporters.h"

#include "general/listnumbering.h"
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
    // Block elements may not occur while a paragraph is open.
    CheckFileData(!context.CurrentParagraph);
    Text::IBlock* container = context.GetCurrentContainer();
    // The new node is made while its parent is still the current container, because the list and
    // list item overrides check that parent.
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
    // A mismatch means that a nested importer did not put its container back. That is a program
    // error, not bad file data, so it is reported as internal.
    if (context.GetCurrentContainer() != m_block.Get())
        KORV_INTERNAL_ERROR();
    // By now the children are complete and the block is in the tree, so an override can look at
    // both its contents and its ancestors.
    FinishNode(m_block.Get());
    context.CurrentContainer = m_block->GetParent();
}

Korv::CPtr<Text::IBlock> CNodeElementImporter::CreateNode()
{
    return NewBlock<Text::IBlock>(u"ZVK.Text.Block");
}

Korv::CPtr<Text::IBlock> CListImporter::CreateNode()
{
    // A list inside a list needs an item between them.
    CheckFileData(!Quillex::IsDirectlyInList(Context().GetCurrentContainer()));
    return NewBlock<Text::IBlock>(Text::listClassName);
}

// Walks outward from the list through the enclosing lists and returns the first style name found,
// so the innermost one wins. An inner list without a name inside a list styled A yields A; the
// result is empty if no list of the nest has a name.
Korv::CUnicodeString FindListStyleName(Text::IList* list)
{
    for (Text::IBlock* block = list; block; block = Quillex::GetParentList(block->GetParent()))
    {
        Korv::CUnicodeString name;
        if (Korv::CPtr<CContainerElementData> data = GetContainerElementData(block);
            data && data->Attributes.FindAttribute(u"text:style-name", name))
            return name;
        // The loop step passes the parent to GetParentList, so the walk stops here before that
        // would be null.
        if (!block->GetParent())
            break;
    }
    return {};
}

namespace
{
// Gives every list of the nest the count and, where its first item or its level in the style says
// so, the value it starts at; a first item with a start value starts the count again there.
void SetNestNumbering(Text::IBlock* block, const Korv::CUnicodeString& counter, CListStyleRecord* record,
                      COdfListCounts& counts)
{
    // Children come first, so restart names are given out from the innermost lists outward. Blocks
    // that are not lists, such as items, are only passed through.
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        SetNestNumbering(child, counter, record, counts);
    if (!dynamic_cast<Text::IList*>(block))
        return;
    // The start value is settled in three steps: 1 by default, then the style's value for this
    // list's level, then the first item's own value. The level is read from the block format,
    // which must already be set.
    int start = 1;
    if (record)
        if (const auto found = record->LevelStarts.find(block->GetBlockFormat(false).ListLevel);
            found != record->LevelStarts.end())
            start = found->second;
    Korv::CUnicodeString restart;
    Korv::CUnicodeString value;
    // Only a value that parses as a decimal number causes a restart. With text:start-value 5 the
    // list starts at 5 under a new restart name; otherwise the name stays empty.
    if (Korv::CPtr<CContainerElementData> item = GetContainerElementData(block->GetFirstChild());
        item && item->Attributes.FindAttribute(u"text:start-value", value) && value.Value(start, 10))
        restart = u"odf restart " + Korv::UnicodeStr(++counts.made);
    Quillex::SetListNumbering(*block, counter, start, restart);
}
} // namespace

// Picks the counter that the nest shares: that of the list named by continue-list, or with
// continue-numbering the last one used with the same style, else the latest of all. For lists
// styled A, B and A, the third one continues the first if it asks for continue-numbering.
void CListImporter::SetNumbering(Text::IBlock* block, const Korv::CUnicodeString& styleName)
{
    COdfListCounts& counts = Context().ListCounts;
    const CXMLAttributes& kept = KeptAttributes();
    Korv::CUnicodeString counter;
    Korv::CUnicodeString value;
    // When continue-list is present, continue-numbering is not consulted, even if the id is
    // unknown; the list then gets a new counter.
    if (kept.FindAttribute(u"text:continue-list", value))
    {
        if (const auto found = counts.byId.find(value); found != counts.byId.end())
            counter = found->second;
    }
    else if (kept.FindAttribute(u"text:continue-numbering", value) && value == u"true")
    {
        const auto found = counts.byStyle.find(styleName);
        counter = found != counts.byStyle.end() ? found->second : counts.latest;
    }
    // Also reached when a list asks to continue but none came before it, since the latest counter
    // is still empty then.
    if (counter.IsEmpty())
        counter = u"odf list " + Korv::UnicodeStr(++counts.made);
    // Registered after the lookup, and just for outermost lists, as inner ones do not come through
    // here. A later continue-list can thus name an earlier outermost list.
    if (kept.FindAttribute(u"xml:id", value))
        counts.byId[value] = counter;
    // A continuing list is recorded too, so later lists of this style follow the counter it took
    // over.
    counts.byStyle[styleName] = counter;
    counts.latest = counter;
    SetNestNumbering(block, counter,
                     styleName.IsEmpty() ? nullptr : FindListStyle(&Context().GetStylesExtraData(), styleName),
                     counts);
}

void CListImporter::FinishNode(Text::IBlock* block)
{
    auto* list = dynamic_cast<Text::IList*>(block);
    if (!list)
        KORV_INTERNAL_ERROR();
    Text::CBlockFormat format;
    // The outermost list has level 1.
    format.ListLevel = Quillex::GetListNestingLevel(block) + 1;
    format.ListType = Text::listDecimal;
    format.Mask |= Text::bfListLevel | Text::bfListType;
    const Korv::CUnicodeString styleName = FindListStyleName(list);
    if (!styleName.IsEmpty())
    {
        // If the style has no type for this level, the nearest lower level that has one decides.
        // With types for levels 1 and 2, a list at level 4 tries 4 and 3 and takes 2. Without a
        // match the type stays decimal.
        if (CListStyleRecord* record = FindListStyle(&Context().GetStylesExtraData(), styleName))
            for (int level = format.ListLevel; level >= 1; --level)
                if (const auto found = record->LevelTypes.find(level); found != record->LevelTypes.end())
                {
                    format.ListType = found->second;
                    break;
                }
        // An inherited style name is written into the list's own attributes; a name already there
        // is left alone.
        Korv::CUnicodeString own;
        if (!KeptAttributes().FindAttribute(u"text:style-name", own))
            KeptAttributes().SetAttribute(u"text:style-name", styleName);
    }
    // Must come before the numbering, which reads the list level back from the block format.
    block->SetBlockFormat(format);
    // The inner lists are complete before the outermost ends: it numbers the whole nest.
    if (format.ListLevel == 1)
        SetNumbering(block, styleName);
}

Korv::CPtr<Text::IBlock> CListItemImporter::CreateNode()
{
    // Items and headers are accepted only directly inside a list.
    CheckFileData(Quillex::IsDirectlyInList(Context().GetCurrentContainer()));
    Korv::CPtr<Text::IBlock> item = NewBlock<Text::IBlock>(Text::listItemClassName);
    // A header holds an item's paragraphs without a label of its own.
    if (GetName() == u"text:list-header")
        Quillex::SetMarkAttribute(true, item.Get(), Quillex::listHeaderAttributeName);
    return item;
}

CNumberedParagraphImporter::CNumberedParagraphImporter()
{
    PreludeNames.Add(u"text:number");
}

CSectionImporter::CSectionImporter()
{
    AddNames(PreludeNames, {u"text:section-source", u"office:dde-source"});
}

// The name is known only here, not in the constructor, and the source element's name is built from
// it: text:table-of-content gives text:table-of-content-source.
void CIndexImporter::Init(const Korv::CUnicodeString& name, COdfImportContext* context)
{
    CNodeElementImporter::Init(name, context);
    PreludeNames.Add(name + u"-source");
}

// The same importer serves several kinds of body, so the names for text, spreadsheet and
// presentation content stand together in one list.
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

// Makes no block: the document body is already the current container and takes the element's data
// itself, so the content goes straight into it.
void CBodyContentImporter::OnElementStart()
{
    Text::IBlock* body = Context().GetCurrentContainer();
    CheckFileData(dynamic_cast<Text::IBody*>(body) != nullptr);
    body->SetAttribute(elementDataAttributeName, ElementData().Get());
    SetKeepOption(body, GetName() != u"office:text");
}

// Has to run before the container is changed, since the end of the element restores what is stored
// here.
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

// A page becomes two nested blocks: the outer one carries the element data, the inner one receives
// the content. This leaves room for notes beside the content, inside the same page.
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
    // Directly in a page the current container is the page's content block, so the notes go after
    // it as its sibling. Elsewhere they are appended to the container.
    if (GetParsingContext()->IsCurrentPath(u"draw:page") && container->GetParent())
        container->InsertAfter(notes.Get());
    else
        container->AppendChild(notes.Get());
    notes->SetAttribute(elementDataAttributeName, ElementData().Get());
    // At the end the saved container returns, so whatever follows the notes in a page goes into
    // the content block again.
    context.CurrentContainer = notes;
}
} // namespace Odf
