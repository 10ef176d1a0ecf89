// The attributed range: copy and paste through paragraphs, the document's read-only copy and its
// run reports, and the aux bodies that a paste puts back into the document.
#include "archive_helpers.h"
#include "content_dump.h"
#include "paragraph_helpers.h"

#include "engine/attributedrange.h"
#include "engine/attributeobjects.h"
#include "engine/bodyimpl.h"
#include "engine/repeatobjectcollection.h"

#include <text/style.h>

#include <gtest/gtest.h>

#include <random>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// The base CParagraphDocument supplies document and body. gtest builds a new fixture for each
// test, so no test sees another's paragraphs.
struct AttributedRange : testing::Test, CParagraphDocument
{
    // The positions made by At are temporaries that live until the call has returned, so the raw
    // pointers are good for the call and no longer.
    CPtr<IAttributedRange> Copy(CParagraph* from, int begin, CParagraph* to, int end)
    {
        return document->CopyAttributedRange(At(from, begin).Get(), At(to, end).Get());
    }
    // The runs' ranges as "paragraph index:offset-paragraph index:offset".
    std::vector<std::string> Spans(const CTextRanges& ranges)
    {
        std::vector<std::string> spans;
        // Finds the paragraph by walking the body's direct children, counting from 0. For a
        // paragraph that is not such a child the index is the number of children.
        auto place = [&](ITextPosition* p) {
            int index = 0;
            for (CBlock* b = body->GetFirstChild(); b && b->AsParagraph() != p->GetParagraph(); b = b->GetNext())
                ++index;
            return std::to_string(index) + ":" + std::to_string(p->GetOffset());
        };
        for (int i = 0; i < ranges.GetSize(); ++i)
            spans.push_back(place(ranges[i]->GetStart()) + "-" + place(ranges[i]->GetEnd()));
        return spans;
    }
};

// A paragraph carrying every kind of value, with overlaps, several names, formats, styles and
// anchors, laid at random.
void Decorate(CParagraph* p, std::mt19937& random, const std::vector<CPtr<Korv::IObject>>& objects,
              const std::vector<IStyle*>& styles, const std::vector<CPtr<CTestAuxBody>>& bodies)
{
    // Draws 0 to n - 1. n must be above 0, so neither the paragraph nor the lists of objects,
    // styles and bodies may be empty.
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int length = p->GetLength();
    for (int step = 0; step < 40; ++step)
    {
        const int b = pick(length);
        // The end lies from b + 1 to length, so the range is never empty and never runs over. With
        // length 11 and b = 10, pick(1) gives 0 and e is 11.
        const int e = b + 1 + pick(length - b);
        const Korv::CUnicodeString name = pick(2) ? u"x" : u"y";
        const bool add = pick(2);
        switch (pick(7))
        {
        case 0:
            add ? p->AddData(name, 1 + pick(3), b, e) : p->SetData(name, 1 + pick(3), b, e);
            break;
        case 1:
        {
            const Korv::CUnicodeString value = Korv::CUnicodeString::FromChar(static_cast<char16_t>(u'p' + pick(3)));
            add ? p->AddString(name, value, b, e) : p->SetString(name, value, b, e);
            break;
        }
        case 2:
        {
            Korv::IObject* value = objects[static_cast<size_t>(pick(static_cast<int>(objects.size())))].Get();
            add ? p->AddObject(name, value, b, e) : p->SetObject(name, value, b, e);
            break;
        }
        case 3:
            p->SetOwnCharFormat(CCharFormat{Korv::CUnicodeString::FromChar(static_cast<char16_t>(u'F' + pick(3))),
                                            {}, static_cast<std::uint32_t>(pick(4)), 0, 0, cfFontName | cfTextColor},
                                b, e, 0);
            break;
        case 4:
            p->ApplyOwnCharFormat(CCharFormat{{}, {}, 0, 0, pick(2) ? cfBold : 0u, cfBold}, b, e, 0);
            break;
        case 5:
            // Both callers include nullptr among the styles, so a null style is laid over ranges
            // too.
            p->SetCharStyle(styles[static_cast<size_t>(pick(static_cast<int>(styles.size())))], b, e, 0);
            break;
        default:
            p->AddAuxAnchor(bodies[static_cast<size_t>(pick(static_cast<int>(bodies.size())))].Get(), b, e);
        }
    }
}

// Pasting a copy over the very range it was taken from must be the identity, whatever values cross
// the range's borders. One dump, taken before the first round, serves all rounds, so a gradual
// drift cannot go unnoticed.
TEST_F(AttributedRange, CopyThenPasteOfAnyRangeChangesNothing)
{
    IStyleCollection* collection = document->GetMainBody()->GetStyleCollection();
    const std::vector<IStyle*> styles = {nullptr, collection->CreateStyle(u"A"), collection->CreateStyle(u"B")};
    const std::vector<CPtr<Korv::IObject>> objects = {CPtr<Korv::IObject>(new CHyperLink(document.Get())),
                                                      CPtr<Korv::IObject>(new CParagraph())};
    const std::vector<CPtr<CTestAuxBody>> bodies = {CPtr<CTestAuxBody>(new CTestAuxBody()),
                                                    CPtr<CTestAuxBody>(new CTestAuxBody())};
    // The seeds are fixed and mt19937 gives the same numbers with every standard library, so the
    // seed in a failure message leads back to the same case.
    for (unsigned seed = 1; seed <= 20; ++seed)
    {
        std::mt19937 random(seed);
        CParagraph* p = Add(u"abcdefghijklmnop");
        Decorate(p, random, objects, styles, bodies);
        const std::vector<std::string> before = Dump(p->GetContent());
        const int length = p->GetLength();
        for (int round = 0; round < 30; ++round)
        {
            const int b = static_cast<int>(random() % static_cast<unsigned>(length));
            // e runs from b to length inclusive, so empty ranges are tried as well: with length 17
            // and b = 16 the remainder by 2 gives e = 16 or 17.
            const int e = b + static_cast<int>(random() % static_cast<unsigned>(length - b + 1));
            CPtr<CAttributedRange> range = p->CopyAttributedRange(b, e);
            ASSERT_TRUE(HasOneLength(range->GetContent()));
            ASSERT_EQ(range->GetLength(), e - b);
            p->ReplaceWithRange(b, e, *range, 0);
            ASSERT_EQ(Dump(p->GetContent()), before) << "seed " << seed << " [" << b << ", " << e << ")";
        }
        // Pasted anchors are registered again: every anchored body stays listed.
        const auto& anchors = p->GetContent().Anchors;
        for (int k = 0; k < anchors.GetStripCount(); ++k)
        {
            int b, e;
            EXPECT_GE(document->GetAuxBodies().IndexOf(anchors.GetStrip(k, b, e).Get()), 0);
        }
        body->RemoveChild(p);
    }
}

TEST_F(AttributedRange, ARangeCopiedIntoAnotherParagraphCarriesTheSlice)
{
    std::mt19937 random(7);
    IStyleCollection* collection = document->GetMainBody()->GetStyleCollection();
    CParagraph* source = Add(u"abcdefghij");
    Decorate(source, random, {CPtr<Korv::IObject>(new CParagraph())}, {nullptr, collection->CreateStyle(u"A")},
             {CPtr<CTestAuxBody>(new CTestAuxBody())});
    CParagraph* target = Add(u"");
    CPtr<CAttributedRange> range = source->CopyAttributedRange(2, 7);
    target->ReplaceWithRange(0, 0, *range, 0);
    // The target's mark follows the slice; everything before it is the source's [2, 7).
    std::vector<std::string> got = Dump(target->GetContent());
    std::vector<std::string> want = Dump(range->GetContent());
    // The bound 5 is the length of the slice, 7 - 2.
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
}

// The range begins inside one paragraph and ends inside the next, so a query has to clip runs to
// the range, join them across the border and turn positions back into paragraph offsets.
TEST_F(AttributedRange, ADocumentCopyReportsRunsAsRangesOfTheDocument)
{
    CParagraph* p0 = Add(u"abcd");
    CParagraph* p1 = Add(u"efgh");
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));
    CPtr<CPicture> picture(new CPicture(document.Get()));
    CPtr<CParagraph> plain(new CParagraph());
    // This run reaches past the first paragraph's mark, and the next line starts the same name and
    // value at offset 0 of the second, so the two meet at the border.
    p0->SetData(u"d", 5, 2, 5);
    p1->SetData(u"d", 5, 0, 2);
    p0->AddData(u"d", 9, 1, 3); // overlapping runs of one name
    p0->SetString(u"s", u"v", 0, 1);
    p0->SetObject(hyperLinkClassName, link.Get(), 0, 1);
    p1->SetObject(hyperLinkClassName, link.Get(), 1, 3);
    p0->SetObject(pictureClassName, picture.Get(), 3, 4);
    p1->SetObject(u"zvk.text.pct", plain.Get(), 0, 1);
    p1->SetOwnCharFormat(CCharFormat{u"Serif", {}, 0, 0, 0, cfFontName}, 0, 5, 0);

    CPtr<IAttributedRange> range = Copy(p0, 1, p1, 3);
    auto* engine = dynamic_cast<CAttributedRange*>(range.Get());
    ASSERT_TRUE(engine);
    // From offset 1 the first paragraph gives four positions, b, c, d and the mark, and the second
    // gives e, f and g: 4 + 3 = 7.
    EXPECT_EQ(range->GetLength(), 7);
    // Every container spans both parts, the character formats included.
    EXPECT_TRUE(HasOneLength(engine->GetContent()));
    // Positions 0 to 3 come from the first paragraph, so position 5 is offset 1 of the second,
    // inside its Serif run.
    EXPECT_EQ(engine->GetContent().Formats.Runs().FontName.GetValueAt(5), U(u"Serif"));

    Korv::CArray<Korv::CUnicodeString> names;
    range->GetObjectAttributeNames(names);
    // The link and the picture lie in the range too, but they have typed queries of their own and
    // are not listed here.
    ASSERT_EQ(names.GetSize(), 1);
    EXPECT_EQ(names[0], U(u"zvk.text.pct"));

    Korv::CArray<int> data;
    CTextRanges ranges;
    range->GetDataAttributeRuns(u"d", data, ranges);
    ASSERT_EQ(data.GetSize(), 2);
    // Runs come by their begin; the value crossing the paragraphs is one run.
    EXPECT_EQ(data[0], 9);
    EXPECT_EQ(data[1], 5);
    EXPECT_EQ(Spans(ranges), (std::vector<std::string>{"0:1-0:3", "0:2-1:2"}));

    Korv::CArray<CPtr<IHyperLink>> links;
    range->GetHyperLinks(links, ranges);
    ASSERT_EQ(links.GetSize(), 1); // the run at 0 of the first paragraph is outside the range
    EXPECT_EQ(links[0].Get(), static_cast<IHyperLink*>(link.Get()));
    EXPECT_EQ(Spans(ranges), (std::vector<std::string>{"1:1-1:3"}));

    CObjectValues pictures;
    range->GetPictures(pictures, ranges);
    ASSERT_EQ(pictures.GetSize(), 1);
    EXPECT_EQ(Spans(ranges), (std::vector<std::string>{"0:3-0:4"}));

    Korv::CArray<Korv::CUnicodeString> values;
    // The run of s ends at offset 1, just where the range begins. Before this call ranges still
    // holds the picture's run, so its size of 0 shows that a query without results clears it.
    range->GetStringAttributeRuns(u"s", values, ranges);
    EXPECT_EQ(values.GetSize(), 0);
    EXPECT_EQ(ranges.GetSize(), 0);
}

TEST_F(AttributedRange, ALinkOverTwoRunsIsReportedTwiceAsOneObject)
{
    CParagraph* p = Add(u"abcdef");
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));
    CPtr<CHyperLink> other(new CHyperLink(document.Get()));
    p->SetObject(hyperLinkClassName, link.Get(), 0, 2);
    // The other link fills the gap, so the three runs touch and the report must split them by
    // object.
    p->SetObject(hyperLinkClassName, other.Get(), 2, 3);
    p->SetObject(hyperLinkClassName, link.Get(), 3, 5);
    CPtr<IAttributedRange> range = Copy(p, 0, p, 6);
    Korv::CArray<CPtr<IHyperLink>> links;
    CTextRanges ranges;
    range->GetHyperLinks(links, ranges);
    ASSERT_EQ(links.GetSize(), 3);
    EXPECT_EQ(links[0].Get(), links[2].Get());
    EXPECT_EQ(Spans(ranges), (std::vector<std::string>{"0:0-0:2", "0:2-0:3", "0:3-0:5"}));
}

TEST_F(AttributedRange, AnEmptyCopyHasNoStartAndReportsNothing)
{
    CParagraph* p = Add(u"abc");
    p->SetData(u"d", 1, 0, 3);
    // The copy is taken inside the run of d, so the empty result comes from the empty range and
    // not from a lack of values.
    CPtr<IAttributedRange> range = Copy(p, 1, p, 1);
    EXPECT_EQ(range->GetLength(), 0);
    Korv::CArray<Korv::CUnicodeString> names{};
    // The array must come back empty, so a query has to clear what the caller left in it.
    names.Add(u"stale");
    range->GetDataAttributeNames(names);
    EXPECT_EQ(names.GetSize(), 0);
    Korv::CArray<int> data;
    CTextRanges ranges;
    range->GetDataAttributeRuns(u"d", data, ranges);
    Korv::CArray<CPtr<IAuxBody>> bodies;
    range->GetReferencedObjects(bodies, ranges);
    EXPECT_EQ(data.GetSize() + bodies.GetSize() + ranges.GetSize(), 0);
}

TEST_F(AttributedRange, MisuseIsAnInternalError)
{
    CParagraph* p = Add(u"abc");
    p->SetData(u"d", 1, 0, 2);
    // The paragraph makes this range itself, without the document, so it has content but no start.
    CPtr<CAttributedRange> range = p->CopyAttributedRange(0, 3);
    Korv::CArray<int> data;
    CTextRanges ranges;
    // A run needs the start the document sets.
    EXPECT_THROW(range->GetDataAttributeRuns(u"d", data, ranges), Korv::CInternalError);
    EXPECT_THROW(range->CopyObjectValues(2, 1, p->GetContent().Objects, false), Korv::CInternalError);
    EXPECT_THROW(Store([&](Korv::CArchive& ar) { range->Serialize(ar); }), Korv::CInternalError);
    // A value of another kind under a typed name.
    CPtr<CParagraph> notABookmark(new CParagraph());
    p->SetObject(bookmarkClassName, notABookmark.Get(), 0, 1);
    // The copy succeeds with the wrong kind of object; the error comes when the typed query reads
    // it.
    CPtr<IAttributedRange> read = Copy(p, 0, p, 2);
    Korv::CArray<CPtr<IBookmark>> bookmarks;
    EXPECT_THROW(read->GetBookmarks(bookmarks, ranges), Korv::CInternalError);
}

TEST_F(AttributedRange, PastingAnAnchorPutsItsBodyBackAtItsFormerPlace)
{
    CParagraph* p = Add(u"abcdef");
    std::vector<CPtr<CTestAuxBody>> aux;
    for (int i = 0; i < 3; ++i)
    {
        aux.emplace_back(new CTestAuxBody());
        // The anchors cover [0, 1), [2, 3) and [4, 5), so each can be cut out without touching the
        // others.
        p->AddAuxAnchor(aux.back().Get(), 2 * i, 2 * i + 1);
    }
    auto& collection = document->GetAuxBodies();
    ASSERT_EQ(collection.IndexOf(aux[1].Get()), 1);
    CPtr<CAttributedRange> middle = p->CopyAttributedRange(2, 4);
    // This deletes the only text anchored to the body, which takes the body out of the collection.
    p->ReplaceText(2, 4, u"", nullptr, 0);
    EXPECT_EQ(collection.IndexOf(aux[1].Get()), -1);
    p->ReplaceWithRange(2, 2, *middle, 0);
    // The body returns between the other two and not at the end, so its former index 1 was kept
    // with the copy.
    EXPECT_EQ(collection.IndexOf(aux[1].Get()), 1);
    EXPECT_EQ(p->GetAuxAnchorAt(2, 0), aux[1].Get());

    // When the collection has become shorter, the body goes to its end.
    CPtr<CAttributedRange> last = p->CopyAttributedRange(4, 5);
    p->ReplaceText(0, 6, u"", nullptr, 0);
    EXPECT_EQ(collection.GetCount(), 0);
    // The body's former index was 2, but the collection is now empty, so the paste puts it at 0.
    p->ReplaceWithRange(0, 0, *last, 0);
    EXPECT_EQ(collection.IndexOf(aux[2].Get()), 0);
}

TEST_F(AttributedRange, CopyingWithShareTakesOneSharedObjectForSeveralStrips)
{
    CParagraph* p = Add(u"abcdef");
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));
    // The gap at offset 2 keeps the two runs apart, which gives two strips holding one object.
    p->AddObject(u"o", link.Get(), 0, 2);
    p->AddObject(u"o", link.Get(), 3, 4);
    CAttributedRange range;
    {
        // The collection is not an argument of CopyToRange; it is merely alive, with its target
        // document set, while the copy runs. It is gone before the strips are read.
        CRepeatObjectCollection repeat;
        repeat.SetTargetDocument(document.Get());
        p->CopyToRange(range, 0, 6, true);
    }
    const auto& strips = range.GetContent().Objects.GetStripsAt(0);
    ASSERT_EQ(strips.GetStripCount(), 2);
    int b, e;
    EXPECT_EQ(strips.GetStrip(0, b, e).Get(), strips.GetStrip(1, b, e).Get());
}
} // namespace
