// A generator over a fresh document, a compact dump of the block tree it builds, and shorthands
// for the importers' events.
#pragma once

#include "word/texttreegenerator.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace WordTests
{
// S(..) section, 'text' paragraph (U+FFFC as #), T3x2(..) table with its grid, R(..) row,
// C0,1/2x1(..) cell at its grid position with its span, L4(..) list with its list type, I(..)
// list item, B(..) any other block; a block's aux bodies follow it as {..}, empty ones as {}.
std::string Dump(Text::ITextDocument* document, Text::IBlock* block);
std::string DumpBody(Text::ITextDocument* document);

struct CRowCell
{
    int width;
    int horizontalMerge = 0;
    int verticalMerge = 0;
};

// Level-number formats: list identifier * 10 + level.
class CTestListTable : public Quillex::IListTable
{
public:
    int GetLevelNumberFormat(int identifier, int level) override { return identifier * 10 + level; }
};

class Generator : public testing::Test
{
protected:
    void SetUp() override
    {
        document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        generator = std::make_unique<Quillex::CWordTextTreeGenerator>(document.Get(), 1);
    }
    // Text and a paragraph end at the table level.
    Text::IParagraph* Para(const std::u16string& text, int level = 0, int list = 0, int listLevel = 0,
                           bool deleted = false)
    {
        if (!text.empty())
            generator->AddTextRun(text, false, {}, nullptr);
        Text::CBlockFormat format;
        format.ListLevel = listLevel;
        return generator->AddListParagraph(level, list, format, nullptr, deleted);
    }
    Text::ITableCell* Cell(const std::u16string& text, int level = 1)
    {
        Para(text, level);
        return generator->EndCell(false);
    }
    Text::IBlock* Row(const std::vector<CRowCell>& cells, bool deleted = false)
    {
        Korv::CArray<Quillex::CWordCellDefinition> definitions;
        for (const CRowCell& c : cells)
        {
            Quillex::CWordCellDefinition d;
            d.width = c.width;
            d.horizontalMerge = c.horizontalMerge;
            d.verticalMerge = c.verticalMerge;
            definitions.Add(d);
        }
        return generator->EndRow(definitions, {}, nullptr, deleted);
    }
    std::string Finish()
    {
        if (generator->GetContainer())
            generator->EndPart();
        Korv::CPtr<Text::ITextDocument> done = generator->Finish(&lists);
        EXPECT_EQ(done.Get(), document.Get());
        return DumpBody(document.Get());
    }

    Korv::CPtr<Text::ITextDocument> document;
    std::unique_ptr<Quillex::CWordTextTreeGenerator> generator;
    CTestListTable lists;
};
} // namespace WordTests
