#include "odf/odfmodelbody.h"

#include "odf/elementdata.h"
#include "odf/odfexporttree.h"

#include <vector>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
bool IsSheet(const IExportItem* item)
{
    return item->GetKind() == itemTable;
}

// A paragraph without content gives an empty cell: a text of no characters would count as used.
bool IsEmptyParagraph(const IExportItem* item)
{
    return item->GetKind() == itemParagraph && !item->HasChildren();
}

void AppendRow(CTableExportItem& sheet, IExportItem* content)
{
    auto* row = new CTableRowExportItem;
    auto* cell = new CTableCellExportItem;
    row->AppendChild(cell);
    if (content && IsEmptyParagraph(content))
        delete content;
    else if (content)
        cell->AppendChild(content);
    sheet.AppendChild(row);
}

void NameSheet(CTableExportItem& sheet, int& number)
{
    ++number;
    // A kept table keeps its own name.
    if (!sheet.elementData && sheet.name.IsEmpty())
        sheet.name = u"Sheet" + Korv::UnicodeStr(number);
    // A sheet has at least one column and one row.
    if (sheet.GetColumnCount() == 0)
        sheet.SetColumnCount(1);
    bool hasRow = false;
    for (IExportItem* child = sheet.GetFirstChild(); child && !hasRow; child = child->GetNext())
        hasRow = child->GetKind() == itemTableRow || child->GetKind() == itemContainer;
    if (!hasRow)
        AppendRow(sheet, nullptr);
}
} // namespace

void FrameSpreadsheetBody(IExportItem& body)
{
    std::vector<IExportItem*> children;
    for (IExportItem* child = body.GetFirstChild(); child; child = child->GetNext())
        children.push_back(child);
    bool hasText = false;
    for (IExportItem* child : children)
        hasText = hasText || (!IsSheet(child) && !IsEmptyParagraph(child));
    // Empty paragraphs alone (the one after a table, say) make no sheet of empty rows.
    CTableExportItem* text = nullptr;
    int number = 0;
    for (IExportItem* child : children)
    {
        if (IsSheet(child))
        {
            NameSheet(static_cast<CTableExportItem&>(*child), number);
            continue;
        }
        if (!hasText)
        {
            delete child->Detach();
            continue;
        }
        if (!text)
        {
            // Where its first content stands: after the sheets before it, before those after it.
            text = new CTableExportItem(nullptr, nullptr);
            text->SetColumnCount(1);
            text->name = u"Sheet" + Korv::UnicodeStr(++number);
            body.InsertChildBefore(text, child);
        }
        child->Detach();
        AppendRow(*text, child);
    }
    if (number == 0)
    {
        // A spreadsheet of nothing still has its one empty sheet.
        text = new CTableExportItem(nullptr, nullptr);
        NameSheet(*text, number);
        body.AppendChild(text);
    }
}

void FramePresentationBody(IExportItem& body)
{
    auto* page = new CNamedExportItem(u"draw:page", {{u"draw:name", u"page1"}, {u"draw:master-page-name", u"Default"}});
    auto* frame = new CNamedExportItem(
        u"draw:frame", {{u"svg:width", u"24cm"}, {u"svg:height", u"12cm"}, {u"svg:x", u"2cm"}, {u"svg:y", u"2cm"}});
    auto* box = new CNamedExportItem(u"draw:text-box", {});
    while (IExportItem* child = body.GetFirstChild())
        box->AppendChild(child->Detach());
    frame->AppendChild(box);
    page->AppendChild(frame);
    body.AppendChild(page);
}
} // namespace Odf
