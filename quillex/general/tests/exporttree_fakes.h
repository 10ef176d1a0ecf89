// Export-tree nodes and a factory of a fake format whose markup is short tags: "<sec>", "<row>",
// "<p/>" for an empty paragraph, "<c1 w=860>" for a cell with its merge state and width.
#pragma once

#include "general/exporttree.h"

#include <quillex/progress.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <memory>
#include <string>

namespace ExportTreeFakes
{
using namespace Quillex;

inline void WriteText(Korv::CArchive& ar, const std::string& s)
{
    ar.Write(s.data(), static_cast<int>(s.size()));
}

// Writes "<tag>" and "</tag>"; an empty paragraph as "<p/>".
class CLogNode : public CDomItem
{
public:
    CLogNode(int kind, Text::IBlock* block, std::string tag) : CDomItem(block), m_kind(kind), m_tag(std::move(tag)) {}
    int GetKind() const override { return m_kind; }
    void WriteStart(Korv::CArchive& ar) override { WriteText(ar, "<" + m_tag + (HasChildren() ? ">" : "/>")); }
    void WriteEnd(Korv::CArchive& ar) override
    {
        if (HasChildren())
            WriteText(ar, "</" + m_tag + ">");
    }

private:
    int m_kind;
    std::string m_tag;
};

// "<c0 w=860>" for a plain cell, "<c1 …>" first of a vertical merge, "<c2 …>" its continuation.
class CLogCell : public CDomCellItem
{
public:
    explicit CLogCell(Text::ITableCell* cell) : CDomCellItem(cell) {}
    int GetKind() const override { return domCell; }
    void WriteStart(Korv::CArchive& ar) override
    {
        WriteText(ar, "<c" + std::to_string(GetMergeState()) + " w=" + std::to_string(GetWidth()) + ">");
    }
    void WriteEnd(Korv::CArchive& ar) override { WriteText(ar, "</c>"); }
    // A continuation writes no content of its own.
    void WriteChildren(Korv::CArchive& ar, IProgressCallback* progress) override
    {
        if (GetMergeState() != continuation)
            CDomCellItem::WriteChildren(ar, progress);
    }
};

// Marks a plain block under a table that gets no row node.
inline constexpr const char16_t* addedRowAttributeName = u"ZVK.Qlx.Test.AddedRow";

// Paragraphs, tables and cells by interface; a plain block is a section under the body and a
// row under a table; anything else writes no node.
class CLogFactory : public IDomItemFactory
{
public:
    std::unique_ptr<CDomItem> CreateItem(int kind) override
    {
        switch (kind)
        {
        case domSection:
            return std::make_unique<CLogNode>(kind, nullptr, "sec");
        case domRow:
            return std::make_unique<CLogNode>(kind, nullptr, "row");
        case domCell:
            return std::make_unique<CLogCell>(nullptr);
        case domParagraph:
            return std::make_unique<CLogNode>(kind, nullptr, "p");
        default:
            KORV_INTERNAL_ERROR();
        }
    }
    std::unique_ptr<CDomItem> CreateItemForBlock(Text::IBlock* block) override
    {
        if (dynamic_cast<Text::IParagraph*>(block))
            return std::make_unique<CLogNode>(domParagraph, block, "p");
        if (dynamic_cast<Text::ITable*>(block))
            return std::make_unique<CLogNode>(domTable, block, "table");
        if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
            return std::make_unique<CLogCell>(cell);
        Text::IBlock* parent = block->GetParent();
        if (dynamic_cast<Text::IBody*>(parent))
            return std::make_unique<CLogNode>(domSection, block, "sec");
        // A row that an edit added gets none, as in the Word-family writers.
        if (dynamic_cast<Text::ITable*>(parent) && !block->GetAttribute(addedRowAttributeName))
            return std::make_unique<CLogNode>(domRow, block, "row");
        return nullptr;
    }
};

// Blocks made by registered name and appended in a document of the test's own.
class CBlockMaker
{
public:
    CBlockMaker() : document(Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName)) {}

    template <class I = Text::IBlock> I* Append(Text::IBlock* parent, const char16_t* className)
    {
        auto block = Korv::CreateObject<I>(className);
        parent->AppendChild(block.Get());
        return block.Get();
    }
    Text::IParagraph* Paragraph(Text::IBlock* parent, const std::u16string& text = {})
    {
        auto* paragraph = Append<Text::IParagraph>(parent, Text::paragraphClassName);
        if (!text.empty())
            document->InsertTextWithFormat(text, document->CreatePosition(paragraph, 0).Get(), {}, nullptr);
        return paragraph;
    }
    // A cell at its grid place with a paragraph of the text; a width of 0 sets none.
    Text::ITableCell* Cell(Text::IBlock* parent, int x, int y, int cx, int cy, const std::u16string& text = {},
                           int width = 0)
    {
        auto* cell = Append<Text::ITableCell>(parent, Text::tableCellClassName);
        cell->SetPosition(x, y);
        cell->SetSpan(cx, cy);
        if (width)
            cell->SetWidth(Text::unitTwip, width);
        Paragraph(cell, text);
        return cell;
    }

    Korv::CPtr<Text::ITextDocument> document;
};
} // namespace ExportTreeFakes
