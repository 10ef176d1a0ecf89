/*
 * Works out which numbering a paragraph uses and builds the nested list blocks for it.
 * EnterWmlList looks at the last child of the current container, continues a list there whose
 * stored id matches, and otherwise has CreateWmlList make one. CreateWmlList stores the numbering
 * id on the list, which is how the next paragraph of the same numbering finds it again.
 */
#include "docx/wmllistimporter.h"

#include "docx/docxpackage.h"
#include "general/listnumbering.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "oxml/oxmlattributes.h"

#include <text/list.h>

#include <korv/exception.h>

namespace OXml
{
namespace
{
bool IsList(Text::IBlock* block)
{
    return block && dynamic_cast<Text::IList*>(block);
}

bool IsListItem(Text::IBlock* block)
{
    return block && dynamic_cast<Text::IListItem*>(block);
}

void AppendItem(CWmlImportContext& context)
{
    auto item = Korv::CreateObject<Text::IBlock>(Text::listItemClassName);
    context.AppendBlock(item.Get());
}
} // namespace

bool ReadWmlNumbering(const CXMLElement& pPr, int& numId, int& level)
{
    if (pPr.IsEmpty())
        return false;
    int n = 0;
    if (!pPr.FindChildIntAttribute(u"w:numPr/w:numId", u"w:val", n))
        return false;
    // An id of 0 is complete without w:ilvl, so the level is not looked for.
    if (n == 0)
    {
        numId = 0;
        level = 0;
        return true;
    }
    int l = 0;
    if (!pPr.FindChildIntAttribute(u"w:numPr/w:ilvl", u"w:val", l))
        return false;
    numId = n;
    level = l;
    return true;
}

bool GetStyleNumbering(Text::IStyle* style, int& numId, int& level)
{
    // A base chain never closes on itself, but a damaged collection must not loop forever.
    for (int depth = 0; style && depth < 1000; style = style->GetBaseStyle(), ++depth)
    {
        int id = 0;
        int l = 0;
        if (Quillex::TryGetStoredValue(style, numberingIdAttributeName, id) &&
            Quillex::TryGetStoredValue(style, numberingLevelAttributeName, l))
        {
            numId = id;
            level = l;
            return true;
        }
    }
    return false;
}

int GetBlockNumberingId(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    int id = 0;
    // 0 stands for a block that has no numbering id stored.
    return Quillex::TryGetStoredValue(block, numberingIdAttributeName, id) ? id : 0;
}

Text::IBlock* CreateWmlList(CWmlImportContext& context, int numId, int level)
{
    auto list = Korv::CreateObject<Text::IBlock>(Text::listClassName);
    // AppendBlock also makes the list the current container, so the item appended next lands
    // inside it.
    context.AppendBlock(list.Get());
    SetIntAttribute(numId, list.Get(), numberingIdAttributeName);
    Text::CBlockFormat format;
    format.ListType = context.GetPackage().GetNumberingPart().GetLevelFormat(numId, level);
    format.ListLevel = level;
    format.Mask |= Text::bfListType | Text::bfListLevel;
    list->SetBlockFormat(format);
    int abstractNumId = 0;
    int start = 1;
    bool restart = false;
    // Instances of one abstract numbering share a count name. Numbers 3 and 5 over abstract 2 both
    // get "docx abstract 2"; if 5 restarts, its list also carries "docx num 5" as the restart
    // name.
    if (context.GetPackage().GetNumberingPart().GetLevelCounting(numId, level, abstractNumId, start, restart))
        Quillex::SetListNumbering(*list, u"docx abstract " + Korv::UnicodeStr(abstractNumId), start,
                                  restart ? u"docx num " + Korv::UnicodeStr(numId) : Korv::CUnicodeString());
    return list.Get();
}

void EnterWmlList(int level, CWmlImportContext& context, int numId)
{
    // The cursor must be on the block that holds the lists, not on the item left by the previous
    // call, or the new list would nest inside that item.
    Text::IBlock* last = context.GetCurrentContainer()->GetLastChild();
    if (IsList(last) && GetBlockNumberingId(last) == numId)
        context.SetCurrentContainer(last);
    else
        CreateWmlList(context, numId, 0);
    // Each pass goes one level down through the last item, adding what is missing. Level 2 in an
    // empty container gives list, item, list, item, list, and the final append adds the item for
    // the paragraph.
    for (int i = 1; i <= level; ++i)
    {
        Text::IBlock* item = context.GetCurrentContainer()->GetLastChild();
        if (IsListItem(item) && IsList(item->GetLastChild()))
            context.SetCurrentContainer(item->GetLastChild());
        else
        {
            AppendItem(context);
            CreateWmlList(context, numId, i);
        }
    }
    AppendItem(context);
}
} // namespace OXml
