// A parallel text for the tests, made by its registered name, with the integrity test switched
// on through a private settings file; helpers that fill a side with paragraphs, write the chain
// as text and check that every character's fragment value matches the fragments' ranges.
#pragma once

#include "paragraph_helpers.h"

#include "engine/documentimpl.h"
#include "engine/paragraphiterator.h"
#include "parallel/paralleltext.h"

#include <testsupport/tempfolder.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace TextTests
{
// The setting is read once per process: every parallel-text test turns it on before the first
// read, so the cache agrees whichever test runs first.
inline void EnableTextTests()
{
    static TestSupport::CTempFolder folder("parallel-settings");
    static const std::string path = folder.Write("settings.ini", "[Private]\nEnableTextTests=1\n");
    setenv("KORVANE_SETTINGS", path.c_str(), 1);
}

inline std::string Narrow(const Korv::CUnicodeString& text)
{
    std::string out;
    for (int i = 0; i < text.Length(); ++i)
        out += text[i] == Text::paragraphMark ? '/' : static_cast<char>(text[i]);
    return out;
}

inline Korv::CPtr<Text::CParallelText> MakeParallelText()
{
    EnableTextTests();
    Korv::CPtr<Text::IParallelText> text(
        dynamic_cast<Text::IParallelText*>(Korv::DoCreateObject(Text::parallelTextClassName).Get()));
    return Korv::CPtr<Text::CParallelText>(&Text::CParallelText::FromInterface(text.Get()));
}

struct CParallelFixture : testing::Test
{
    Korv::CPtr<Text::CParallelText> text = MakeParallelText();

    Text::CTextDocument& Doc(int side) { return *text->GetEngineDocument(side); }
    Text::CParagraph* First(int side) { return Doc(side).GetFirstParagraph(); }
    Text::CParallelFragment* Fr(int index) { return text->GetFragment(index); }

    // The paragraphs of a side in reading order.
    std::vector<Text::CParagraph*> Paragraphs(int side)
    {
        std::vector<Text::CParagraph*> all;
        Text::CParagraph* p = First(side);
        if (!p)
            return all;
        Text::CParagraphIterator walk(p);
        for (; p; p = walk.NextLeafParagraph(true))
            all.push_back(p);
        return all;
    }
    Korv::CPtr<Text::ITextPosition> At(Text::CParagraph* p, int offset)
    {
        return Korv::CPtr<Text::ITextPosition>(new Text::CTextPosition(p, offset));
    }
    // The place of a character index of a side in reading order (the side's length: its end).
    Korv::CPtr<Text::ITextPosition> Pos(int side, int index)
    {
        std::vector<Text::CParagraph*> all = Paragraphs(side);
        for (Text::CParagraph* p : all)
        {
            if (index < p->GetLength())
                return At(p, index);
            index -= p->GetLength();
        }
        return At(all.back(), all.back()->GetLength() + index);
    }
    int Length(int side)
    {
        int n = 0;
        for (Text::CParagraph* p : Paragraphs(side))
            n += p->GetLength();
        return n;
    }
    // Inserts text at offset 0 of a paragraph; the new characters join the fragment there.
    void Type(Text::CParagraph* p, int offset, const std::u16string& typed)
    {
        auto* fragment =
            dynamic_cast<Text::IParallelFragment*>(p->GetObjectAt(Text::fragmentAttributeName, offset));
        ASSERT_TRUE(fragment);
        p->ReplaceText(offset, offset, U(typed), fragment->CreateAttributePattern().Get(), 0);
    }
    // Sets the text of a side to paragraphs made from "ab/cd/" (the last mark is the existing one).
    void Fill(int side, const std::string& spec)
    {
        Text::CParagraph* p = First(side);
        std::u16string piece;
        bool first = true;
        for (char c : spec)
        {
            if (c != '/')
            {
                piece += static_cast<char16_t>(c);
                continue;
            }
            if (!first)
            {
                Korv::CPtr<Text::CParagraph> next(new Text::CParagraph());
                p->InsertAfter(next.Get());
                p = next.Get();
            }
            first = false;
            if (!piece.empty())
                Type(p, 0, piece);
            piece.clear();
        }
    }
    // The text of a range.
    std::string Str(Text::ITextRange* range)
    {
        std::string out;
        Text::CParagraphRangeIterator walk(range->GetStart(), range->GetEnd());
        int b, e;
        for (Text::CParagraph* p = walk.First(b, e); p; p = walk.Next(b, e))
            out += Narrow(p->GetText(b, e, 0));
        return out;
    }
    // The chain: each fragment's side-0 and side-1 text, "ab/|xy/ cd/|".
    std::string Chain()
    {
        std::string out;
        for (int i = 0; i < text->GetFragmentCount(); ++i)
        {
            if (i)
                out += ' ';
            out += Str(Fr(i)->GetRange(0).Get()) + "|" + Str(Fr(i)->GetRange(1).Get());
        }
        return out;
    }
    // Every character's fragment value, in reading order, is the fragment whose range covers it,
    // and the chain tiles both documents.
    void ExpectWhole()
    {
        EXPECT_TRUE(text->CheckIntegrity()) << Chain();
        for (int side = 0; side < 2; ++side)
        {
            std::vector<Korv::IObject*> owners;
            for (int i = 0; i < text->GetFragmentCount(); ++i)
            {
                Korv::CPtr<Text::ITextRange> range = Fr(i)->GetRange(side);
                int n = range->GetStart()->GetDistance(range->GetEnd());
                owners.insert(owners.end(), n, static_cast<Text::IParallelFragment*>(Fr(i)));
            }
            std::vector<Korv::IObject*> values;
            for (Text::CParagraph* p : Paragraphs(side))
                for (int k = 0; k < p->GetLength(); ++k)
                    values.push_back(p->GetObjectAt(Text::fragmentAttributeName, k));
            EXPECT_EQ(values, owners) << "side " << side << ": " << Chain();
        }
    }
    // "ab/cd/ef/|x/yz/" in three fragments, the second empty on side 1 and holding a "note"
    // attribute, whose value is returned.
    Korv::CPtr<Korv::IObject> FillThreeFragments()
    {
        Fill(0, "ab/cd/ef/");
        Fill(1, "x/yz/");
        text->SplitFragment(Fr(0), Positions(0, {3, 6}), Positions(1, {2, 2}));
        Korv::CPtr<Korv::IObject> mark(static_cast<Text::IParallelFragment*>(new Text::CParallelFragment()));
        Fr(1)->SetAttribute(u"note", mark.Get());
        return mark;
    }
    // Positions for SplitFragment from character indexes of each side.
    Text::CPositionArray Positions(int side, const std::vector<int>& indexes)
    {
        Text::CPositionArray positions;
        for (int index : indexes)
            positions.Add(Pos(side, index));
        return positions;
    }
};

// Writes each notification into a trace.
class CChainTrace : public Text::IParallelTextNotification
{
public:
    std::vector<std::string> trace;
    Text::IParallelText* text = nullptr;
    std::string throwOn;
    bool throwMemory = false;

    void OnBeforeReset(Text::IParallelText* t) override { Log(t, "before reset"); }
    void OnAfterReset(Text::IParallelText* t) override { Log(t, "after reset"); }
    void OnCellSplit(Text::IParallelText* t, int side, Text::IParallelFragment*,
                     const Text::CPositionArray& p, Text::IParallelFragment*) override
    {
        Log(t, "cell split " + std::to_string(side) + " " + std::to_string(p.GetSize()));
    }
    void OnFragmentSplit(Text::IParallelText* t, Text::IParallelFragment*, const Text::CPositionArray& p0,
                         const Text::CPositionArray&) override
    {
        Log(t, "split " + std::to_string(p0.GetSize()));
    }
    void OnParagraphMarkMoved(Text::IParallelText* t, Text::IParallelFragment*, Text::IParallelFragment*,
                              int side) override
    {
        Log(t, "mark moved " + std::to_string(side));
    }
    void OnBeforeCellsMerge(Text::IParallelText* t, int side, Text::IParallelFragment*,
                            Text::IParallelFragment*, Text::IParallelFragment*) override
    {
        Log(t, "before cells merge " + std::to_string(side));
    }
    void OnBeforeFragmentsMerge(Text::IParallelText* t, const Text::CFragmentArray& list) override
    {
        Log(t, "before merge " + std::to_string(list.GetSize()));
        merged = list;
    }
    void OnAfterCellsMerge(Text::IParallelText* t, int side, Text::IParallelFragment*,
                           Text::IParallelFragment*, Text::IParallelFragment*) override
    {
        Log(t, "after cells merge " + std::to_string(side));
    }
    void OnAfterFragmentsMerge(Text::IParallelText* t, const Text::CFragmentArray& list) override
    {
        sameList = list.GetSize() == merged.GetSize();
        for (int i = 0; sameList && i < list.GetSize(); ++i)
            sameList = list[i] == merged[i];
        Log(t, "after merge " + std::to_string(list.GetSize()));
    }
    void OnFragmentInserted(Text::IParallelText* t, Text::IParallelFragment* a,
                            Text::IParallelFragment* b) override
    {
        Log(t, a == b ? "inserted" : "inserted two");
    }
    void OnMovedToPrevious(Text::IParallelText* t, int side, Text::IParallelFragment*) override
    {
        Log(t, "to previous " + std::to_string(side));
    }
    void OnMovedToNext(Text::IParallelText* t, int side, Text::IParallelFragment*) override
    {
        Log(t, "to next " + std::to_string(side));
    }
    void OnFragmentRemoved(Text::IParallelText* t, Text::IParallelFragment* f) override
    {
        removed.push_back(f);
        Log(t, "removed");
    }
    void OnBeforeSide1Rebuilt(Text::IParallelText* t) override { Log(t, "before rebuild"); }
    void OnAfterSide1Rebuilt(Text::IParallelText* t) override { Log(t, "after rebuild"); }
    void OnBeforeSidesSwapped(Text::IParallelText* t) override { Log(t, "before swap"); }
    void OnAfterSidesSwapped(Text::IParallelText* t) override { Log(t, "after swap"); }

    std::vector<Text::IParallelFragment*> removed;
    Text::CFragmentArray merged;
    bool sameList = false;

private:
    void Log(Text::IParallelText* t, const std::string& line)
    {
        EXPECT_TRUE(!text || t == text);
        trace.push_back(line);
        if (line == throwOn)
        {
            if (throwMemory)
                Korv::ThrowMemoryException();
            Korv::GenerateCheck(Korv::ERR_BAD_ARCHIVE);
        }
    }
};

// A receiver that keeps the events and counts the source's destruction.
class CParallelReceiver : public CKeepingReceiver
{
public:
    void OnSourceDestroyed() override { ++destroyed; }
    int destroyed = 0;
};
} // namespace TextTests
