#include "general/rangedexport.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <testsupport/archives.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Quillex;

namespace
{
// A ranged object that the fake format writes as "[label" and "label]".
class CTestRanged : public CRangedObject
{
public:
    CTestRanged(std::string label, int key, bool nest, bool named = false)
        : label(std::move(label)), key(key), nest(nest), named(named)
    {
    }
    int GetSortKey() override { return key; }
    bool IsNamed() override { return named; }
    Korv::CUnicodeString GetName() override { return Korv::CUnicodeString::FromUtf8(label); }
    bool IsEqual(Text::ITextDocument*, const Text::ITextAttribute* other) override { return other == this; }

    std::string label;
    int key;
    bool nest;
    bool named;
};

// Not a ranged object, though it sits under the ranged name.
class CPlainAttribute : public Text::ITextAttribute
{
public:
    bool IsEqual(Text::ITextDocument*, const Text::ITextAttribute* other) override { return other == this; }
};

// What a picture shows; the fake format writes it as "[imgimg]".
class CTestImage : public Korv::IObject
{
};

void WriteText(Korv::CArchive& ar, const std::string& s)
{
    ar.Write(s.data(), static_cast<int>(s.size()));
}

class CLoggingExporter : public CRangedExporter
{
public:
    CLoggingExporter(Korv::IObject* object, std::string label, bool nest)
        : CRangedExporter(object), m_label(std::move(label)), m_nest(nest)
    {
    }
    void WriteStart(Korv::CArchive& ar) override { WriteText(ar, "[" + m_label); }
    void WriteEnd(Korv::CArchive& ar) override { WriteText(ar, m_label + "]"); }
    bool MustNest() override { return m_nest; }

private:
    std::string m_label;
    bool m_nest;
};

// Writes every CTestRanged except those labelled "-"; a plain attribute gets an exporter too, so
// that comparing keys meets it.
class CLoggingFactory : public IRangedExporterFactory
{
public:
    std::unique_ptr<CRangedExporter> CreateExporter(Korv::IObject* object, Text::ITextPosition*) override
    {
        if (auto* ranged = dynamic_cast<CTestRanged*>(object))
            return ranged->label == "-" ? nullptr
                                        : std::make_unique<CLoggingExporter>(object, ranged->label, ranged->nest);
        if (dynamic_cast<CPlainAttribute*>(object))
            return std::make_unique<CLoggingExporter>(object, "plain", true);
        if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
            return std::make_unique<CLoggingExporter>(object, "bm " + bookmark->GetName().ToUtf8(), false);
        if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
            return std::make_unique<CLoggingExporter>(object, "link " + link->GetTarget().ToUtf8(), true);
        if (dynamic_cast<CTestImage*>(object))
            return std::make_unique<CLoggingExporter>(object, "img", false);
        return nullptr;
    }
};

class CCloseLabel : public ICloseObjectsCallback
{
public:
    explicit CCloseLabel(std::string label) : m_label(std::move(label)) {}
    bool ShouldClose(Korv::IObject* object) override
    {
        auto* ranged = dynamic_cast<CTestRanged*>(object);
        return ranged && ranged->label == m_label;
    }

private:
    std::string m_label;
};

// A main body of empty paragraphs; an object covers the marks of paragraphs [first, last).
class RangedExport : public testing::Test
{
protected:
    void SetUp() override
    {
        document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Text::IBody* body = document->GetBody();
        body->RemoveAllChildren();
        paragraphs.clear();
        for (int i = 0; i < 8; ++i)
        {
            auto paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
            body->AppendChild(paragraph.Get());
            paragraphs.push_back(paragraph);
        }
    }
    Korv::CPtr<Text::ITextPosition> At(int paragraph)
    {
        return document->CreatePosition(paragraphs.at(static_cast<size_t>(paragraph)).Get(), 0);
    }
    Korv::CPtr<CTestRanged> Add(std::string label, int key, bool nest, int first, int last, bool named = false)
    {
        Korv::CPtr<CTestRanged> object(new CTestRanged(std::move(label), key, nest, named));
        document->AddObjectAttribute(rangedAttributeName, object.Get(), At(first).Get(), At(last).Get());
        return object;
    }
    // Enters the start of each paragraph in turn, then closes as the writers do at a part's end.
    std::string Walk(const std::vector<int>& stops)
    {
        return TestSupport::Store([&](Korv::CArchive& ar) {
            CRangedExportState state(&factory);
            for (int stop : stops)
                state.EnterParagraph(ar, At(stop).Get());
            state.CloseRanges(ar, nullptr);
            state.CloseAll(ar, nullptr);
            EXPECT_FALSE(state.HasOpenExporters());
        });
    }
    std::string WalkAll() { return Walk({0, 1, 2, 3, 4, 5, 6, 7}); }

    Korv::CPtr<Text::ITextDocument> document;
    std::vector<Korv::CPtr<Text::IParagraph>> paragraphs;
    CLoggingFactory factory;
};
} // namespace

TEST_F(RangedExport, NestingTraces)
{
    struct Case
    {
        const char* name;
        std::vector<std::tuple<std::string, int, bool, int, int, bool>> objects; // label key nest first last named
        std::string trace;
    };
    const Case cases[] = {
        {"disjoint", {{"A", 1, true, 1, 2, false}, {"B", 1, true, 3, 5, false}}, "[AA][BB]"},
        // A link that ends while a field opened after it is open: the field closes and reopens.
        {"overlap", {{"A", 1, true, 1, 3, false}, {"B", 2, true, 2, 4, false}}, "[A[BB]A][BB]"},
        // A named object above the one that closes goes for good.
        {"named above", {{"A", 1, true, 1, 3, false}, {"B", 2, true, 2, 5, true}}, "[A[BB]A]"},
        // Ending together, the higher key closes first and takes the named one with it for good.
        {"named above, ending together", {{"A", 88, true, 1, 4, false}, {"B", 0, true, 2, 4, true}}, "[A[BB]A]"},
        // Free markup is not touched by the nesting close.
        {"free", {{"A", 1, true, 1, 3, false}, {"X", 2, false, 2, 4, false}}, "[A[XA]X]"},
        // At one place: smaller keys open first and close last; equal keys keep one order.
        {"same place", {{"F", 88, true, 1, 3, false}, {"H", 0, true, 1, 3, true}}, "[H[FF]H]"},
        {"same place, field first", {{"F", -5, true, 1, 3, false}, {"H", 0, true, 1, 3, true}}, "[F[HH]F]"},
        {"equal keys", {{"A", 1, true, 1, 3, false}, {"B", 1, true, 1, 3, false}, {"C", 1, false, 1, 3, false}},
         "[A[B[CC]B]A]"},
        // The second object of a name is never opened.
        {"same name", {{"N", 0, false, 1, 2, true}, {"N", 0, false, 3, 4, true}}, "[NN]"},
        {"unwritten", {{"-", 0, true, 1, 4, false}, {"A", 1, true, 2, 3, false}}, "[AA]"},
        // Left open at the end of the part: closed from the top of the stack down.
        {"open at the end", {{"A", 1, true, 2, 8, false}, {"B", 2, true, 3, 8, false}, {"X", 3, false, 4, 8, false}},
         "[A[B[XB]A]X]"},
    };
    for (const Case& c : cases)
    {
        SetUp();
        std::vector<Korv::CPtr<CTestRanged>> keep;
        for (const auto& [label, key, nest, first, last, named] : c.objects)
        {
            if (last == 8)
            {
                // To the end of the document.
                Korv::CPtr<CTestRanged> object(new CTestRanged(label, key, nest, named));
                document->AddObjectAttribute(rangedAttributeName, object.Get(), At(first).Get(), document->GetEnd().Get());
                keep.push_back(object);
            }
            else
                keep.push_back(Add(label, key, nest, first, last, named));
        }
        EXPECT_EQ(WalkAll(), c.trace) << c.name;
    }
}

TEST_F(RangedExport, MovingToTheSamePlaceWritesNothing)
{
    auto a = Add("A", 1, true, 1, 3);
    EXPECT_EQ(Walk({0, 1, 1, 2, 2, 3, 3}), "[AA]");
}

TEST_F(RangedExport, CloseAllAfterANestingCloseSkipsWhatIsGone)
{
    auto a = Add("A", 1, true, 0, 5);
    auto b = Add("B", 2, true, 1, 5, true);
    auto x = Add("X", 3, false, 1, 5);
    auto c = Add("C", 4, true, 2, 5);
    const std::string trace = TestSupport::Store([&](Korv::CArchive& ar) {
        CRangedExportState state(&factory);
        state.EnterParagraph(ar, At(0).Get());
        state.EnterParagraph(ar, At(1).Get());
        state.EnterParagraph(ar, At(2).Get());
        EXPECT_TRUE(state.IsOpen(b.Get()));
        // Closing A first ends B for good and C for a moment; B's entry is then skipped.
        state.CloseAll(ar, nullptr);
        EXPECT_FALSE(state.HasOpenExporters());
    });
    EXPECT_EQ(trace, "[A[B[X[CC]B]A][CX]C]");
}

TEST_F(RangedExport, CloseRangesAndCloseAllWithACallback)
{
    auto a = Add("A", 1, true, 0, 5);
    auto b = Add("B", 2, true, 1, 5);
    auto c = Add("C", 3, true, 2, 5);
    auto x = Add("X", 4, false, 1, 5);
    const std::string trace = TestSupport::Store([&](Korv::CArchive& ar) {
        CRangedExportState state(&factory);
        for (int i = 0; i < 3; ++i)
            state.EnterParagraph(ar, At(i).Get());
        WriteText(ar, "|");
        CCloseLabel closeB("B");
        state.CloseRanges(ar, &closeB); // C and B, from the top
        WriteText(ar, "|");
        CCloseLabel closeNone("none");
        state.CloseRanges(ar, &closeNone);
        CCloseLabel closeX("X");
        state.CloseAll(ar, &closeX);
        EXPECT_TRUE(state.IsOpen(a.Get()));
        EXPECT_FALSE(state.IsOpen(x.Get()));
        state.CloseAll(ar, nullptr);
        WriteText(ar, "|");
        // With nothing open the position can go: the next move opens what lies there afresh.
        EXPECT_FALSE(state.HasOpenExporters());
        state.DropPosition();
        state.EnterParagraph(ar, At(3).Get());
    });
    EXPECT_EQ(trace, "[A[B[X[C|C]B]|X]A]|[A[B[C[X");
}

TEST_F(RangedExport, RangedValueThatIsNotARangedObject)
{
    Korv::CPtr<CPlainAttribute> plain(new CPlainAttribute());
    document->AddObjectAttribute(rangedAttributeName, plain.Get(), At(1).Get(), At(2).Get());
    TestSupport::Store([&](Korv::CArchive& ar) {
        CRangedExportState state(&factory);
        state.EnterParagraph(ar, At(0).Get());
        EXPECT_THROW(state.EnterParagraph(ar, At(1).Get()), Korv::CInternalError);
    });
    EXPECT_THROW(FindRangedObjectRun(nullptr, &factory, {}), Korv::CInternalError);
}

// Runs within one paragraph end where a written ranged object, an object under the given name,
// or a format begins or ends; objects the factory does not write don't cut.
TEST_F(RangedExport, RangedObjectRunsEndWhereWhatIsWrittenChanges)
{
    Text::IParagraph* p = paragraphs[0].Get();
    document->InsertTextWithFormat(u"abcdefghij", At(0).Get(), {}, nullptr);
    auto pos = [&](int offset) { return document->CreatePosition(p, offset); };
    Korv::CPtr<CTestRanged> written(new CTestRanged("A", 1, true));
    document->AddObjectAttribute(rangedAttributeName, written.Get(), pos(2).Get(), pos(4).Get());
    Korv::CPtr<CTestRanged> unwritten(new CTestRanged("-", 1, true));
    document->AddObjectAttribute(rangedAttributeName, unwritten.Get(), pos(4).Get(), pos(5).Get());
    Korv::CPtr<CTestRanged> named(new CTestRanged("N", 1, true));
    document->AddObjectAttribute(u"Kept", named.Get(), pos(6).Get(), pos(7).Get());
    Text::CCharFormat bold;
    bold.Flags = Text::cfBold;
    bold.Mask = Text::cfBold;
    document->SetCharFormat(bold, pos(8).Get(), pos(9).Get(), false);

    auto runEnd = [&](int from, const Korv::CUnicodeString& name) {
        Korv::CPtr<Text::ITextPosition> next = FindRangedObjectRun(pos(from).Get(), &factory, name);
        if (!next)
            return -2;
        return next->GetParagraph() == p ? next->GetOffset() : -1;
    };
    EXPECT_EQ(runEnd(0, {}), 2);
    EXPECT_EQ(runEnd(2, {}), 4);
    EXPECT_EQ(runEnd(4, {}), 8);
    EXPECT_EQ(runEnd(4, u"Kept"), 6);
    EXPECT_EQ(runEnd(6, u"Kept"), 7);
    EXPECT_EQ(runEnd(8, {}), 9);
    // Past the last change the walk leaves the paragraph.
    EXPECT_EQ(runEnd(9, {}), -1);
}

// Engine objects over text: bookmarks and hyperlinks written by the format itself, a hyperlink
// that carries a field written as the field, and a picture written once where it stands.
TEST_F(RangedExport, BookmarksHyperlinksAndPictures)
{
    Text::IParagraph* p = paragraphs[0].Get();
    document->InsertTextWithFormat(u"abcdefgh", At(0).Get(), {}, nullptr);
    auto pos = [&](int offset) { return document->CreatePosition(p, offset); };
    Text::IPicture* picture = document->InsertPicture(pos(2).Get());
    Korv::CPtr<CTestImage> image(new CTestImage());
    picture->SetImage(image.Get());
    // At the picture: a bookmark, a hyperlink and two ranged objects begin.
    document->CreateBookmark(pos(2).Get(), pos(5).Get(), u"here");
    Text::IHyperLink* link = document->CreateHyperLink(pos(2).Get(), pos(4).Get());
    link->SetTarget(u"http://x");
    auto late = Korv::CPtr<CTestRanged>(new CTestRanged("F", 9, true));
    document->AddObjectAttribute(rangedAttributeName, late.Get(), pos(2).Get(), pos(6).Get());
    auto early = Korv::CPtr<CTestRanged>(new CTestRanged("H", 0, true, true));
    document->AddObjectAttribute(rangedAttributeName, early.Get(), pos(2).Get(), pos(3).Get());
    // A hyperlink that carries a written ranged object is written as that object.
    Text::IHyperLink* field = document->CreateHyperLink(pos(7).Get(), pos(8).Get());
    field->SetTarget(u"http://y");
    auto storage = Korv::CPtr<CTestRanged>(new CTestRanged("FLD", 88, true));
    field->SetAttribute(rangedAttributeName, storage.Get());

    const std::string trace = TestSupport::Store([&](Korv::CArchive& ar) {
        CRangedExportState state(&factory);
        for (int offset = 0; offset <= 9; ++offset)
        {
            WriteText(ar, std::to_string(offset));
            state.EnterParagraph(ar, pos(offset).Get());
        }
        state.CloseRanges(ar, nullptr);
        state.CloseAll(ar, nullptr);
    });
    // H closes with the character after the picture; F is nested in the link and reopens
    // after it; the picture writes nothing at the next move.
    EXPECT_EQ(trace, "012[bm here[link http://x[H[F[imgimg]3F]H][F4F]link http://x][F5bm here]6F]7[FLD8FLD]9");
}

TEST_F(RangedExport, IteratorCutsOnlyAtWrittenRangedObjects)
{
    Text::IParagraph* p = paragraphs[0].Get();
    document->InsertTextWithFormat(u"abcdef", At(0).Get(), {}, nullptr);
    auto pos = [&](int offset) { return document->CreatePosition(p, offset); };
    auto written = Korv::CPtr<CTestRanged>(new CTestRanged("A", 1, true));
    document->AddObjectAttribute(rangedAttributeName, written.Get(), pos(1).Get(), pos(3).Get());
    auto unwritten = Korv::CPtr<CTestRanged>(new CTestRanged("-", 1, true));
    document->AddObjectAttribute(rangedAttributeName, unwritten.Get(), pos(3).Get(), pos(5).Get());

    Korv::CPtr<Text::ITextRange> range = document->CreateRange(pos(0).Get(), pos(6).Get());
    CTextIteratorWithFactory iterator(range.Get(), &factory);
    EXPECT_EQ(iterator.flags, 31);
    std::vector<std::pair<int, int>> pieces;
    while (Korv::CPtr<Text::ITextRange> piece = iterator.Next())
        pieces.emplace_back(piece->GetStart()->GetOffset(), piece->GetEnd()->GetOffset());
    EXPECT_EQ(pieces, (std::vector<std::pair<int, int>>{{0, 1}, {1, 3}, {3, 6}}));
}
