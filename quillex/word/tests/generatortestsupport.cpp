/*
 * Renders a block tree as one line of text that tests can compare. Dump calls itself for the
 * children first, then wraps their text in the notation of the block's own kind, and appends the
 * aux bodies last.
 */
#include "generatortestsupport.h"

#include <text/position.h>

namespace WordTests
{
std::string Dump(Text::ITextDocument* document, Text::IBlock* block)
{
    std::string children;
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        children += Dump(document, child);
    std::string out;
    // Rows and sections have no type of their own here and are told by their parent, so those
    // checks come after the ones for the block's type. A block without a parent fails them, as a
    // cast of null gives null.
    Text::IBlock* parent = block->GetParent();
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(paragraph, 0);
        // One less than the length leaves out the character that ends the paragraph.
        Korv::CUnicodeString text = document->GetTextByLength(start.Get(), paragraph->GetLength() - 1, 0);
        text.Replace(Text::objectReplacementChar, u'#');
        out = "'" + text.ToUtf8() + "'";
    }
    else if (auto* table = dynamic_cast<Text::ITable*>(block))
        out = "T" + std::to_string(table->GetSize().cx) + "x" + std::to_string(table->GetSize().cy) + "(" + children + ")";
    else if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        out = "C" + std::to_string(cell->GetPosition().x) + "," + std::to_string(cell->GetPosition().y) + "/" +
              std::to_string(cell->GetSpan().cx) + "x" + std::to_string(cell->GetSpan().cy) + "(" + children + ")";
    else if (dynamic_cast<Text::IList*>(block))
        out = "L" + std::to_string(block->GetBlockFormat(false).ListType) + "(" + children + ")";
    else if (dynamic_cast<Text::IListItem*>(block))
        out = "I(" + children + ")";
    else if (dynamic_cast<Text::ITable*>(parent))
        out = "R(" + children + ")";
    else if (dynamic_cast<Text::IBody*>(parent))
        out = "S(" + children + ")";
    else if (dynamic_cast<Text::IBody*>(block))
        out = children;
    else
        out = "B(" + children + ")";
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
        out += "{" + Dump(document, block->GetAuxBody(i)) + "}";
    return out;
}

std::string DumpBody(Text::ITextDocument* document)
{
    return Dump(document, document->GetBody());
}
} // namespace WordTests
