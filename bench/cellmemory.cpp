// What one paragraph and one table cell cost in the text engine: the heap bytes (as the allocator
// counts them, its own overhead included) of 100,000 empty paragraphs, of 100,000 paragraphs of 60
// characters, and of 100,000 one-value table cells (a cell with its own char and block format, as
// the workbook imports give each, holding a paragraph of four digits), each in a document of its own, set
// against the bytes of their text. Also the time the document takes to be freed, against the time it took to
// build. Goals: a one-value cell with its paragraph at most 200 bytes beyond its text, a 60-character
// paragraph at most eight times its text.
//
// Run: build/bench/bench/bench_cellmemory [count]
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/tableimpl.h"

#include <text/body.h>
#include <text/formats.h>
#include <text/table.h>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using Korv::CPtr;
using Text::CParagraph;
using Text::CTextDocument;

struct CCost
{
    double bytes = 0;           // heap bytes per item
    double textBytes = 0;       // UTF-16 bytes of the item's text, the paragraph mark included
    double build = 0, free = 0; // seconds for all items
};

// In use from the heap, and in mappings of their own.
long long HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// make(body, i) adds item i under the body and answers the characters of its text.
template <class F> CCost Measure(int n, F&& make)
{
    CCost cost;
    CPtr<CTextDocument> document(new CTextDocument());
    Text::CBodyItem* body = document->GetMainBody();
    const long long before = HeapBytes();
    long long characters = 0;
    auto t = std::chrono::steady_clock::now();
    for (int i = 0; i < n; ++i)
        characters += make(body, i);
    cost.build = Seconds(t);
    cost.bytes = double(HeapBytes() - before) / n;
    cost.textBytes = 2.0 * double(characters) / n;
    t = std::chrono::steady_clock::now();
    document.Reset();
    cost.free = Seconds(t);
    return cost;
}

int AddParagraph(Text::CBlock* parent, const std::u16string& text)
{
    CPtr<CParagraph> paragraph(new CParagraph());
    parent->AppendChild(paragraph.Get());
    if (!text.empty())
        paragraph->ReplaceText(0, 0, Korv::CUnicodeString(text), nullptr, 0);
    return paragraph->GetLength();
}

void Report(const char* what, const CCost& cost, double goal)
{
    std::printf("%-28s %8.0f B each, text %5.0f B: %6.0f B beyond it, %5.2fx it; goal %s; build %.3f s, "
                "free %.3f s (%.0f %% of build)\n",
                what, cost.bytes, cost.textBytes, cost.bytes - cost.textBytes, cost.bytes / cost.textBytes,
                goal > 0 ? (std::to_string(int(goal)) + " B").c_str() : "-", cost.build, cost.free,
                100 * cost.free / cost.build);
}
} // namespace

int main(int argc, char** argv)
{
    const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    std::printf("sizeof: paragraph %zu B, table cell %zu B, block base %zu B\n", sizeof(CParagraph),
                sizeof(Text::CTableCell), sizeof(Text::CBlock));

    const CCost empty = Measure(n, [](Text::CBodyItem* body, int) { return AddParagraph(body, u""); });
    Report("empty paragraph", empty, 0);

    const std::u16string sixty = u"The quick brown fox jumps over the lazy dog, twice a day...!";
    const CCost text = Measure(n, [&](Text::CBodyItem* body, int) { return AddParagraph(body, sixty); });
    Report("60-character paragraph", text, 8 * 2.0 * double(sixty.size()));

    Text::CCharFormat font;
    font.FontName = u"Arial";
    font.Mask = Text::cfFontName;
    Text::CBlockFormat aligned;
    aligned.Alignment = Text::alignRight;
    const CCost cell = Measure(n,
                               [&](Text::CBodyItem* body, int i)
                               {
                                   // A table of one row per thousand cells, as a sheet's import makes.
                                   static Text::CBlock* table = nullptr;
                                   if (i % 1000 == 0)
                                   {
                                       CPtr<Text::CTable> made(new Text::CTable());
                                       body->AppendChild(made.Get());
                                       table = made.Get();
                                   }
                                   CPtr<Text::CTableCell> tableCell(new Text::CTableCell());
                                   table->AppendChild(tableCell.Get());
                                   tableCell->SetPosition(i % 1000, 0);
                                   tableCell->SetCharFormat(font);
                                   tableCell->SetBlockFormat(aligned);
                                   const std::string digits = std::to_string(1000 + i % 9000);
                                   const int length = AddParagraph(
                                       tableCell.Get(), std::u16string(digits.begin(), digits.end()));
                                   return length;
                               });
    Report("one-value table cell", cell, 0);
    std::printf("goal for the cell: at most 200 B beyond its text\n");
    return 0;
}
