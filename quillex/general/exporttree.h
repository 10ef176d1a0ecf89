// The export tree: one node per block that a format writes, reshaped freely without touching the
// document and then written recursively. The Word-family builder gives it the row-and-cell shape
// of those formats: sections hold tables and paragraphs, every table one row per grid row in
// which a cell begins, every row its cells in column order (with a continuation node where a
// merged cell covers the row), every cell ends with a paragraph and knows its width.
#pragma once

#include <korv/tree.h>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class IProgressCallback;

namespace Korv
{
class CArchive;
}

namespace Text
{
class IBlock;
class ITableCell;
} // namespace Text

namespace Quillex
{
enum TDomItemKind : int
{
    domPlain = 0,
    domSection = 1,
    domTable = 2,
    domRow = 3,
    domCell = 4,
    domParagraph = 5
};

class CDomItem : public Korv::CTree<CDomItem, CDomItem, CDomItem>
{
public:
    // The block is not a counted reference: the document outlives the tree.
    explicit CDomItem(Text::IBlock* block = nullptr) : m_block(block) {}
    ~CDomItem() override = default;

    virtual Text::IBlock* GetBlock() const { return m_block; }
    virtual int GetKind() const { return domPlain; }
    virtual void WriteStart(Korv::CArchive&) {}
    virtual void WriteChildren(Korv::CArchive& ar, IProgressCallback* progress);
    virtual void WriteEnd(Korv::CArchive&) {}
    // Asks the progress callback first, then start, children and end; a false answer raises the
    // user exception before anything of the item is written.
    virtual void Write(Korv::CArchive& ar, IProgressCallback* progress);

    CDomItem* GetRoot();
    int GetDepth() const;
    // This node and all below it: the steps of writing the subtree, each of which asks the progress
    // callback once.
    std::int64_t GetSubtreeSize() const;
    // Table nodes among this node and its ancestors, the root not counted.
    int GetTableNestingLevel() const;

private:
    Text::IBlock* m_block;
};

// The base of the formats' cell nodes.
class CDomCellItem : public CDomItem
{
public:
    enum TMergeState : int
    {
        notMerged = 0,
        firstMerged = 1,  // its block spans more than one row
        continuation = 2, // a node the builder added in a following row
    };

    // The width in twips from the cell's width measure (-1 when unknown); merge state 1 when the
    // cell spans more than one row.
    explicit CDomCellItem(Text::ITableCell* cell);

    int GetWidth() const { return m_width; }
    void SetWidth(int width) { m_width = width; }
    int GetMergeState() const { return m_mergeState; }
    void SetMergeState(int state) { m_mergeState = state; }

private:
    int m_width = -1;
    int m_mergeState = notMerged;
};

class IDomItemFactory
{
public:
    virtual ~IDomItemFactory() = default;
    // A new empty node of kind 1 (section), 3 (row), 4 (cell) or 5 (paragraph).
    virtual std::unique_ptr<CDomItem> CreateItem(int kind) = 0;
    // A node for the block, or null when the format writes none for it (its children are then
    // built under the parent). Also asked for a further node of an existing row's or cell's block.
    virtual std::unique_ptr<CDomItem> CreateItemForBlock(Text::IBlock* block) = 0;
};

// Builds and normalises the tree of one document part for the Word-family writers.
class CExportTreeBuilder
{
public:
    explicit CExportTreeBuilder(IDomItemFactory& factory) : m_factory(factory) {}

    void BuildSubtree(CDomItem* parent, Text::IBlock* block);
    // The main body: runs of non-section children are gathered into new sections, then each
    // section is normalised.
    void NormalizeSections(CDomItem* root);
    // A section, or the root of another part: tables normalised, a paragraph at the end.
    void NormalizeSection(CDomItem* node);
    void NormalizeTable(CDomItem* table);

private:
    std::unique_ptr<CDomItem> Create(int kind);
    void GatherLooseCells(CDomItem* table);
    // Each row of a table with its grid row, in order.
    using CRowPlaces = std::vector<std::pair<CDomItem*, int>>;
    static bool WritesContinuationRows(long long gridRows, long long cellRows);
    CRowPlaces PlaceRows(CDomItem* table);
    CRowPlaces CollectGridCells(CDomItem* table);
    void SearchCells(CDomItem* node, std::vector<std::unique_ptr<CDomItem>>& cells);
    void AddContinuationsAndOrder(CDomItem* table, const CRowPlaces& rows);
    void SetColumnWidths(CDomItem* table);
    void SetMissingWidths(CDomItem* table);
    void FinishCells(CDomItem* table);
    void EndWithParagraph(CDomItem* node);

    IDomItemFactory& m_factory;
};
} // namespace Quillex
