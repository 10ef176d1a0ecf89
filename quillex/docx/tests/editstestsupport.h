// The edits that the writers' edit tests make to an imported document, and the paragraph lists
// they compare with an unchanged export's.
#pragma once

#include "exportertestsupport.h"

#include <text/block.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace DocxTests
{
// The first place of the text; a failed expectation when there is none.
inline Korv::CPtr<Text::ITextRange> Find(Text::ITextDocument& document, const Korv::CUnicodeString& text)
{
    Korv::CPtr<Text::ITextRange> found = document.Find(text, document.GetStart().Get(), 0, 0);
    EXPECT_TRUE(found && !found->IsEmpty()) << text.ToUtf8();
    return found;
}

inline Text::IParagraph* ParagraphOf(Text::ITextDocument& document, const Korv::CUnicodeString& text)
{
    return Find(document, text)->GetStart()->GetParagraph();
}

inline void MakeBold(Text::ITextDocument& document, const Korv::CUnicodeString& word)
{
    const auto found = Find(document, word);
    Text::CCharFormat bold;
    bold.Flags = bold.Mask = Text::cfBold;
    document.SetCharFormat(bold, found->GetStart(), found->GetEnd(), false);
}

// A new paragraph with the text after the paragraph that holds `after`.
inline void AddParagraphAfter(Text::ITextDocument& document, const Korv::CUnicodeString& after,
                              const Korv::CUnicodeString& text)
{
    const auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
    ParagraphOf(document, after)->InsertAfter(paragraph.Get());
    const Korv::CPtr<Text::ITextPosition> start = document.CreatePosition(paragraph.Get(), 0);
    document.ReplaceText(text, start.Get(), start.Get(), nullptr, 0);
}

// Appends the row block under the table's last row, with one cell per column holding the
// column's text (the last text for the columns past them); `made` gives each new cell, by its
// column, what else it needs before its text.
inline void AppendRow(Text::ITextDocument& document, Text::ITable& table, Text::IBlock& row,
                      const std::vector<std::u16string>& texts,
                      const std::function<void(Text::ITableCell&, int)>& made = {})
{
    const Korv::CSize size = table.GetSize();
    table.AppendChild(&row);
    table.SetSize(size.cx, size.cy + 1);
    for (int x = 0; x < size.cx; ++x)
    {
        const auto cell = Korv::CreateObject<Text::ITableCell>(Text::tableCellClassName);
        row.AppendChild(cell.Get());
        cell->SetPosition(x, size.cy);
        cell->SetSpan(1, 1);
        if (made)
            made(*cell, x);
        AppendParagraph(document, *cell, texts.at(std::min<size_t>(static_cast<size_t>(x), texts.size() - 1)));
    }
}

// The paragraphs without the added ones, whose texts (textOf) must be there, in order.
template <class TParagraph, class TTextOf>
std::vector<TParagraph> WithoutAdded(std::vector<TParagraph> paragraphs, const std::vector<std::u16string>& added,
                                     TTextOf textOf)
{
    size_t next = 0;
    for (auto p = paragraphs.begin(); p != paragraphs.end() && next < added.size();)
        if (textOf(*p) == added[next])
        {
            p = paragraphs.erase(p);
            ++next;
        }
        else
            ++p;
    EXPECT_EQ(next, added.size()) << "an added paragraph is missing";
    return paragraphs;
}
} // namespace DocxTests
