// Turns the block tree of one body into export items: blocks kept at import get items that write
// their source elements again, blocks made in the model get items of their kind, and the styles
// exporter names their automatic styles while the tree is built.
#pragma once

#include "odf/odfparagraphtreebuilder.h"
#include "odf/odftablefixer.h"

#include <korv/object.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Text
{
class IBlock;
}

namespace Odf
{
struct COdfExportContext;
class COdfStylesExporter;
class IExportItem;

class COdfExportTreeBuilder
{
public:
    enum TFlags : int
    {
        keptTablesOnly = 1,     // a table or cell gets an item only when it or its table is kept
        keptListsOnly = 2,      // a list or list item only when kept
        noParagraphStyles = 4,  // paragraphs name no style
        cellFirstParagraph = 8, // a cell's style takes in its first paragraph's formats
    };
    // The flags of a document kind's bodies: 0 text, 1 presentation, 15 spreadsheet.
    static int FlagsOfKind(int kind);
    // A body that holds one kept element (a frame, a note, a master page, a covered cell's
    // content) is walked from that element: the first block down its only children that has
    // element data.
    static Text::IBlock* FindKeptElementBlock(Text::IBlock* body);

    COdfExportTreeBuilder(COdfExportContext& context, COdfStylesExporter& styles, Text::IBlock* root, int flags,
                          COdfParagraphTreeBuilder::CPictureStore pictures);
    ~COdfExportTreeBuilder();
    COdfExportTreeBuilder(const COdfExportTreeBuilder&) = delete;
    COdfExportTreeBuilder& operator=(const COdfExportTreeBuilder&) = delete;

    // The root item of the new tree; the caller owns it.
    std::unique_ptr<IExportItem> Build();
    // The items of the root's children appended to the item given: a body made in the model has
    // no kept element to stand for it.
    void BuildInto(IExportItem& item);

private:
    void BuildChildren(Text::IBlock* block, IExportItem* item);
    std::vector<Text::IBlock*> GetChildBlocks(Text::IBlock* block) const;
    IExportItem* CreateItem(Text::IBlock* block);
    void FinishItem(IExportItem* item);
    // A list of no label type that holds only headings (an outline whose levels show no number),
    // made in the model: its headings are written without the list, which readers would label.
    bool IsHeadingOutline(Text::IBlock* list);
    // The tree of another body (anchored content, a covered cell's content) with the flags given.
    std::unique_ptr<IExportItem> BuildNested(Text::IBlock* body, int flags);

    COdfExportContext& m_context;
    COdfStylesExporter& m_styles;
    Korv::CPtr<Text::IBlock> m_root;
    int m_flags;
    COdfParagraphTreeBuilder::CPictureStore m_pictures;
    COdfParagraphTreeBuilder m_paragraphs;
    COdfTableFixer m_fixer;
    std::unordered_map<const Text::IBlock*, bool> m_headingOutlines;
};
} // namespace Odf
