// A document for the range operations: main-body paragraphs, one of them inside a group, and
// an aux body after the main body; places are also named by their index among all characters
// in reading order.
#pragma once

#include "paragraph_helpers.h"

#include "engine/bodyimpl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace TextTests
{
// Places named by their index among all characters of the paragraphs in order; the total length
// is the place after the last mark, and a place outside the paragraphs is -1.
inline Korv::CPtr<Text::ITextPosition> PlaceOfIndex(const std::vector<Text::CParagraph*>& order, int global)
{
    for (Text::CParagraph* p : order)
    {
        if (global < p->GetLength())
            return Korv::CPtr<Text::ITextPosition>(new Text::CTextPosition(p, global));
        global -= p->GetLength();
    }
    return Korv::CPtr<Text::ITextPosition>(new Text::CTextPosition(order.back(), order.back()->GetLength() + global));
}
inline int IndexOfPlace(const std::vector<Text::CParagraph*>& order, Text::ITextPosition* position)
{
    auto& engine = Text::CTextPosition::FromInterface(position);
    int index = 0;
    for (Text::CParagraph* p : order)
    {
        if (p == engine.GetParagraphObject())
            return index + engine.GetOffset();
        index += p->GetLength();
    }
    return -1;
}

// main body: P0 "abcd", a group holding P1 "efg", then P2 "hijkl"; aux body: A0 "mn".
struct CRangeDocument : testing::Test, CParagraphDocument
{
    Text::CParagraph* p0 = Add(u"abcd");
    Korv::CPtr<Text::CBlock> group{new Text::CBlock()};
    Text::CParagraph* p1 = nullptr;
    Text::CParagraph* p2 = nullptr;
    Korv::CPtr<CTestAuxBody> aux{new CTestAuxBody()};
    Text::CParagraph* a0 = nullptr;
    std::vector<Text::CParagraph*> order;
    Text::ITextDocument* doc = document.Get();

    void SetUp() override
    {
        body->AppendChild(group.Get());
        p1 = Add(u"efg", group.Get());
        p2 = Add(u"hijkl");
        aux->AttachTo(*document);
        a0 = Add(u"mn", aux.Get());
        order = {p0, p1, p2, a0};
    }
    void TearDown() override
    {
        if (document->GetUndoReceiver())
            document->DetachUndoReceiver();
        aux->DetachFrom(*document);
    }

    int Length() const
    {
        int n = 0;
        for (Text::CParagraph* p : order)
            n += p->GetLength();
        return n;
    }
    // The place of a global index (the document's length: after the last mark).
    Korv::CPtr<Text::ITextPosition> Pos(int global) { return PlaceOfIndex(order, global); }
    int Global(Text::ITextPosition* position) const { return IndexOfPlace(order, position); }
    std::pair<int, int> Span(Text::ITextRange* range) const
    {
        return range ? std::pair{Global(range->GetStart()), Global(range->GetEnd())} : std::pair{-1, -1};
    }
    Korv::CPtr<Text::ITextRange> Range(int a, int b) { return doc->CreateRange(Pos(a).Get(), Pos(b).Get()); }
};
} // namespace TextTests
