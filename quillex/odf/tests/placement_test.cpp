// Where the paragraph tree builder places an item by its range among the items already placed:
// into paragraphs, spans and links that hold its start, after kept elements that its start lies
// inside, before siblings that its end reaches, and never with an end before its start.
#include "odftestsupport.h"

#include "odf/odfexportcontext.h"
#include "odf/odfexporttree.h"
#include "odf/odfparagraphtreebuilder.h"
#include "odf/odfstylesexporter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
using namespace OdfTests;

// Letters for the kinds placed here: L link, S span, A kept atom, C kept container, B bookmarker.
Odf::IExportItem* NewItem(char letter)
{
    switch (letter)
    {
    case 'L':
        return new Odf::CHyperlinkExportItem;
    case 'S':
        return new Odf::CSpanExportItem;
    case 'A':
        return new Odf::CAtomExportItem;
    case 'C':
        return new Odf::CContainerExportItem;
    default:
        return new Odf::CBookmarkerExportItem(Odf::CBookmarkerExportItem::bookmarkStart, u"b");
    }
}

char Letter(const Odf::IExportItem* item)
{
    switch (item->GetKind())
    {
    case Odf::itemParagraph:
        return 'P';
    case Odf::itemHyperlink:
        return 'L';
    case Odf::itemSpan:
        return 'S';
    case Odf::itemAtom:
        return 'A';
    case Odf::itemContainer:
        return 'C';
    default:
        return 'B';
    }
}

// "P0-10(L2-8(B4-4))": each item with its range, children in brackets.
std::string Describe(const Odf::COdfParagraphTreeBuilder& builder, Odf::IExportItem* item)
{
    const auto [start, end] = builder.GetItemRange(item);
    std::string text = Letter(item) + std::to_string(start) + "-" + std::to_string(end);
    if (!item->HasChildren())
        return text;
    text += "(";
    for (Odf::IExportItem* child = item->GetFirstChild(); child; child = child->GetNext())
        text += (child == item->GetFirstChild() ? "" : " ") + Describe(builder, child);
    return text + ")";
}

struct CPlaced
{
    char letter;
    int start;
    int end;
};

TEST(OdfPlacement, ItemsGoWhereTheirRangesBelong)
{
    struct
    {
        const char* what;
        std::vector<CPlaced> before; // placed first, in order
        CPlaced item;
        const char* tree;
    } const cases[] = {
        {"a bookmark inside a link goes into the link", {{'L', 2, 8}}, {'B', 4, 4}, "P0-10(L2-8(B4-4))"},
        {"a span holding the start takes the item, its end clipped to the span's", {{'S', 0, 5}}, {'A', 1, 7},
         "P0-10(S0-5(A1-5))"},
        {"a start inside a kept atom moves to its end", {{'A', 2, 6}}, {'B', 4, 9}, "P0-10(A2-6 B6-9)"},
        {"a start inside a kept container moves to its end", {{'C', 2, 6}}, {'B', 3, 3}, "P0-10(C2-6 B6-6)"},
        {"an end before the moved start is raised to it", {{'C', 2, 6}}, {'B', 3, 4}, "P0-10(C2-6 B6-6)"},
        {"a start at a kept element's start stays before it, its end clipped", {{'C', 2, 6}}, {'L', 2, 8},
         "P0-10(L2-2 C2-6)"},
        {"an end that reaches a later sibling is clipped to its start", {{'L', 5, 8}}, {'S', 1, 7},
         "P0-10(S1-5 L5-8)"},
        {"a start at an empty item's place goes after it", {{'B', 3, 3}}, {'B', 3, 3}, "P0-10(B3-3 B3-3)"},
        {"inside a link, a start inside a kept atom moves to the atom's end", {{'L', 2, 8}, {'A', 3, 5}}, {'B', 4, 4},
         "P0-10(L2-8(A3-5 B5-5))"},
        {"a link does not take a start at its end", {{'L', 2, 8}}, {'B', 8, 8}, "P0-10(L2-8 B8-8)"},
    };
    auto document = FrameworkTests::NewDocument();
    Odf::COdfExportContext context(0, document.Get(), nullptr);
    Odf::COdfStylesExporter styles(document.Get());
    Odf::COdfParagraphTreeBuilder builder(context, styles, nullptr, nullptr);
    for (const auto& c : cases)
    {
        Odf::CParagraphExportItem paragraph;
        builder.BeginPlacement(&paragraph, 10);
        for (const CPlaced& placed : c.before)
            builder.InsertItem(NewItem(placed.letter), placed.start, placed.end);
        builder.InsertItem(NewItem(c.item.letter), c.item.start, c.item.end);
        EXPECT_EQ(Describe(builder, &paragraph), c.tree) << c.what;
        builder.EndPlacement();
    }
}
} // namespace
