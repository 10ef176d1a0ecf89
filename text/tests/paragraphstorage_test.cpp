// The paragraph's storage archive: store, load and store again give the same bytes; damaged
// archives are refused with ERR_BAD_ARCHIVE and leave the paragraph as it was.
#include "containertesthelpers.h"
#include "content_dump.h"
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/bodyimpl.h"
#include "engine/repeatobjectcollection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

using namespace Text;
using namespace TextTests;
using namespace ContainerTests;
using Korv::CPtr;

namespace
{
// An aux body with an archive form of its own, so that anchors can be stored.
class CArchivedAuxBody : public CTestAuxBody
{
public:
    // Writes and reads nothing, so no state of the body reaches the archive and none is expected
    // back on loading.
    void Serialize(Korv::CArchive&) override {}
};

void RegisterAuxBody()
{
    // Initialising a function-local static runs the lambda once per process, so the class is
    // registered a single time however many tests build content.
    static const bool registered = [] {
        Korv::RegisterClass<CArchivedAuxBody>(u"Test.Paragraph.AuxBody");
        return true;
    }();
    (void)registered;
}

// Text with an object character, and every container carrying something: overlapping data, a
// string, one object on two strips and another, each format word, a style, overlapping anchors.
CParagraphContent RichContent()
{
    // Done first, so every test that builds its content here has the class registered before it
    // stores or loads an anchor.
    RegisterAuxBody();
    CParagraphContent c;
    // Six UTF-16 units with the mark as the last, so every range below has to stay within 0 to 6.
    c.Reset(u"ab\uFFFCcd\u2029");
    // The containers take a start and a count: 7 covers positions 0 to 2 and -9 covers 2 and 3, so
    // the two strips overlap at 2.
    c.Data.AddValue(u"d", 7, 0, 3);
    c.Data.AddValue(u"d", -9, 2, 2);
    c.Data.AddValue(u"e", 1 << 30, 4, 2);
    c.Strings.AddValue(u"s", u"x\u2029y", 1, 3);
    // One object goes under "d" twice; the store test later checks that both strips still lead to
    // a single object after loading.
    const CPtr<Korv::IObject> shared = MakeTestObject(11);
    c.Objects.AddValue(u"d", CNamedCollectionRef(shared.Get(), nullptr), 0, 2);
    c.Objects.AddValue(u"d", CNamedCollectionRef(shared.Get(), nullptr), 4, 1);
    c.Objects.AddValue(u"p", CNamedCollectionRef(MakeTestObject(12).Get(), nullptr), 1, 5);
    c.Formats.Runs().FontName.SetValue(u"Serif", 1, 4);
    c.Formats.Runs().Size.SetValue({300, -2}, 0, 2);
    c.Formats.Runs().TextColor.SetValue(0x00FF00, 2, 1);
    c.Formats.Runs().BackgroundColor.SetValue(-1, 3, 3);
    c.Formats.Runs().Flags.SetValue(static_cast<std::int32_t>(cfBold), 0, 6);
    c.Formats.Runs().Mask.SetValue(static_cast<std::int32_t>(cfBold | cfFontName), 0, 5);
    c.Formats.Runs().Style.SetValue(CStyleRef(MakeTestStyle(u"S").Get(), nullptr), 2, 2);
    const CPtr<IAuxBody> aux(Korv::MakeObject<CArchivedAuxBody>().Get());
    // Both strips carry the same body, over positions 2 to 5 and 1 to 5. A loaded paragraph must
    // therefore count two holders of one body.
    c.Anchors.AppendStrip(CAnchorRef(aux.Get(), nullptr), 2, 4);
    c.Anchors.AppendStrip(CAnchorRef(aux.Get(), nullptr), 1, 5);
    return c;
}

std::string StoreContent(CParagraphContent& c)
{
    return StoreBytes([&](Korv::CArchive& ar) {
        // Not passed on, but it has to be alive while Serialize runs: storing a paragraph with no
        // such collection in scope throws CInternalError.
        CRepeatObjectCollection repeat;
        c.Serialize(ar);
    });
}

void LoadContent(const std::string& bytes, CParagraphContent& c)
{
    LoadBytes(bytes, [&](Korv::CArchive& ar) {
        CRepeatObjectCollection repeat;
        c.Serialize(ar);
    });
}

TEST(ParagraphStorage, StoreLoadStoreGivesTheSameBytes)
{
    CParagraphContent original = RichContent();
    const std::string bytes = StoreContent(original);
    CParagraphContent loaded;
    LoadContent(bytes, loaded);
    EXPECT_TRUE(HasOneLength(loaded));
    EXPECT_EQ(StoreContent(loaded), bytes);
    // The object on two strips was written once and comes back as one object.
    const auto& strips = loaded.Objects.GetStripsAt(0);
    // The strips were fetched by index, so the name confirms that index 0 is "d". The count is
    // asserted too, because strip 1 is read next.
    ASSERT_EQ(loaded.Objects.GetName(0), U(u"d"));
    ASSERT_EQ(strips.GetStripCount(), 2);
    int b, e;
    EXPECT_EQ(strips.GetStrip(0, b, e).Get(), strips.GetStrip(1, b, e).Get());
    // Loading creates new objects, so the object is recognised by the number it was made with, not
    // by its address.
    EXPECT_EQ(TestObjectNumber(CPtr<Korv::IObject>(strips.GetStrip(0, b, e).Get())), 11);
    EXPECT_EQ(TestStyleName(CPtr<IStyle>(loaded.Formats.Runs().Style.GetValueAt(2).Get())), U(u"S"));
    EXPECT_EQ(loaded.Anchors.GetStripCount(), 2);
    // Everything but object identities reads back as it was.
    std::vector<std::string> want = Dump(original), got = Dump(loaded);
    // An assertion, not an expectation, because the loop indexes both dumps by the same i.
    ASSERT_EQ(got.size(), want.size());
    // The last line of the dump is left out of the comparison. Adding to i instead of subtracting
    // from the unsigned size keeps the bound right for an empty dump as well.
    for (size_t i = 0; i + 1 < want.size(); ++i)
    {
        // A line that mentions an object or anchor identity is skipped whole, since those differ
        // between the original and the loaded content.
        const bool identities = want[i].find(" o") != std::string::npos || want[i].find(" a") != std::string::npos;
        if (!identities)
        {
            EXPECT_EQ(got[i], want[i]) << i;
        }
    }
}

TEST(ParagraphStorage, EveryTruncationIsABadArchive)
{
    CParagraphContent original = RichContent();
    const std::string bytes = StoreContent(original);
    // Starts with the empty archive and stops one byte short of the full one, which is the only
    // length that must load.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        // New for each cut, so nothing read from a shorter archive can influence the next attempt.
        CParagraphContent loaded;
        ExpectBadArchive(bytes.substr(0, n), [&](Korv::CArchive& ar) {
            CRepeatObjectCollection repeat;
            loaded.Serialize(ar);
        }, "cut at " + std::to_string(n));
    }
}

TEST(ParagraphStorage, InconsistentContentIsRefusedOnLoading)
{
    struct Case
    {
        const char* what;
        // Applied to the content before it is stored. Storing does not refuse it, so the ordinary
        // store path yields a well-formed archive of inconsistent content, and the refusal has to
        // come from loading.
        std::function<void(CParagraphContent&)> damage;
    };
    // The first three break the rule for text: exactly one paragraph mark, at the very end. The
    // others leave the text at six units and make one container longer or shorter than that.
    const Case cases[] = {
        {"empty text", [](CParagraphContent& c) { c.Reset(u""); }},
        {"no mark", [](CParagraphContent& c) { c.Reset(u"abc"); }},
        {"mark inside", [](CParagraphContent& c) { c.Reset(u"a\u2029b\u2029"); }},
        {"data too long", [](CParagraphContent& c) { c.Data.Replace(6, 6, 1); }},
        {"objects too short", [](CParagraphContent& c) { c.Objects.Delete(5, 1); }},
        {"one format array too long", [](CParagraphContent& c) { c.Formats.Runs().Mask.Append(0, 1); }},
        {"styles too short", [](CParagraphContent& c) { c.Formats.Runs().Style.Delete(0, 1); }},
        {"anchors too long", [](CParagraphContent& c) { c.Anchors.Insert(6, 2); }},
    };
    for (const Case& test : cases)
    {
        // Rebuilt for every case, so each archive carries one kind of damage only.
        CParagraphContent c = RichContent();
        test.damage(c);
        const std::string bytes = StoreContent(c);
        CParagraphContent loaded;
        ExpectBadArchive(bytes, [&](Korv::CArchive& ar) {
            CRepeatObjectCollection repeat;
            loaded.Serialize(ar);
        }, test.what);
    }
}

TEST(ParagraphStorage, NegativeLengthsAndCountsAreRefused)
{
    CParagraphContent original = RichContent();
    const std::string bytes = StoreContent(original);
    // That is 13 bytes, so the data container's four-byte length starts at byte 13 and its count
    // of names at byte 17.
    const size_t text = 1 + 2 * 6; // compact length, six units
    // Overwrites bytes in a copy without changing its size, so everything behind the patched field
    // stays where the reader expects it.
    auto patched = [&](size_t at, const std::string& with) {
        std::string b = bytes;
        b.replace(at, with.size(), with);
        return b;
    };
    // Four bytes of 0xFF read as -1 in a 32-bit integer, whatever the byte order.
    const std::string minusOne("\xFF\xFF\xFF\xFF", 4);
    // The first case puts 0xFF and the four-byte -1 in place of the one-byte length and drops the
    // text's units; the archive then goes on with the data from byte 13. The other two patch a
    // single field in place.
    const std::pair<const char*, std::string> cases[] = {
        {"text length", "\xFF" + minusOne + bytes.substr(text)},
        {"data length", patched(text, minusOne)},
        {"data name count", patched(text + 4, minusOne)},
    };
    for (const auto& [what, damaged] : cases)
    {
        CParagraphContent loaded;
        ExpectBadArchive(damaged, [&](Korv::CArchive& ar) {
            CRepeatObjectCollection repeat;
            loaded.Serialize(ar);
        }, what);
    }
}

struct ParagraphArchive : testing::Test, CParagraphDocument
{
};

TEST_F(ParagraphArchive, AFailedLoadLeavesTheParagraphAsItWas)
{
    CParagraph* p = Add(u"keep");
    p->SetData(u"d", 3, 0, 2);
    const std::vector<std::string> before = Dump(p->GetContent());
    CParagraphContent bad = RichContent();
    // Makes the flags one entry longer than the text. Text and data come earlier in the archive,
    // so they have already been read when the mismatch can show, and a load that wrote straight
    // into the paragraph would be caught.
    bad.Formats.Runs().Flags.Append(0, 1);
    const std::string bytes = StoreContent(bad);
    ExpectBadArchive(bytes, [&](Korv::CArchive& ar) {
        CRepeatObjectCollection repeat;
        p->SerializeStorage(ar);
    }, "paragraph");
    EXPECT_EQ(Dump(p->GetContent()), before);
}

TEST_F(ParagraphArchive, ALoadedAttachedParagraphRegistersItsValues)
{
    CParagraph* p = Add(u"old");
    CParagraphContent rich = RichContent();
    const std::string bytes = StoreContent(rich);
    LoadBytes(bytes, [&](Korv::CArchive& ar) {
        CRepeatObjectCollection repeat;
        p->SerializeStorage(ar);
    });
    EXPECT_EQ(p->GetTextRef(), U(u"ab\uFFFCcd\u2029"));
    // Offset 2 lies in both anchor strips, and both hold the same body, so index 0 finds it
    // whichever strip comes first.
    IAuxBody* aux = p->GetAuxAnchorAt(2, 0);
    // One holder for each of the two anchor strips, which shows that loading into an attached
    // paragraph registers its values with the document.
    EXPECT_EQ(document->GetAuxBodies().GetHolderCount(aux), 2);
    EXPECT_EQ(p->GetDataAt(u"e", 5), 1 << 30);
}

TEST_F(ParagraphArchive, StoringOutsideARepeatObjectOperationIsAnInternalError)
{
    CParagraph* p = Add(u"abc");
    p->SetData(u"d", 1, 0, 1);
    // The lambda opens no CRepeatObjectCollection, unlike the other store calls here.
    EXPECT_THROW(Store([&](Korv::CArchive& ar) { p->SerializeStorage(ar); }), Korv::CInternalError);
}
} // namespace

namespace
{
struct ParagraphCopy : testing::Test
{
    CParagraphDocument source;
    CParagraphDocument target;

    // The source's content copied into a new paragraph of the target document.
    CParagraph* CopyOf(CParagraph* from, bool share)
    {
        CParagraph* to = target.Add(u"");
        CRepeatObjectCollection repeat;
        // The target has to be set before anything is copied. The collection ends with this
        // function, so duplicates are shared within one call of CopyOf but not between calls.
        repeat.SetTargetDocument(target.document.Get());
        from->CopyTextAndFormatsTo(to);
        from->CopyObjectAttributesTo(to, nullptr, share);
        return to;
    }
};

TEST_F(ParagraphCopy, TextValuesAndFormatsArriveWithOneValuePerCharacter)
{
    CParagraph* p = source.Add(u"abcdef");
    const CPtr<CHyperLink> link(new CHyperLink(source.document.Get()));
    // The paragraph's own methods take a start and an end that is not included, unlike the
    // containers' start and count: this covers 0 to 3.
    p->SetData(u"d", 1, 0, 4);
    p->AddData(u"d", 2, 2, 5); // overlapping: the later strip wins where both are
    p->SetString(u"s", u"v", 1, 2);
    p->AddObject(u"o", link.Get(), 0, 2);
    p->AddObject(u"o", link.Get(), 1, 4);
    p->SetOwnCharFormat(CCharFormat{u"Serif", {}, 0xFF, 0, cfBold, cfFontName | cfTextColor | cfBold}, 1, 3, 0);
    CParagraph* copy = CopyOf(p, true);
    EXPECT_TRUE(HasOneLength(copy->GetContent()));
    EXPECT_EQ(copy->GetTextRef(), p->GetTextRef());
    // Seven entries, one for each letter and one for the mark. Value 2 wins from offset 2 to 4,
    // and offsets 5 and 6, which no strip covers, read as 0.
    const std::vector<int> want = {1, 1, 2, 2, 2, 0, 0};
    for (int i = 0; i < copy->GetLength(); ++i)
    {
        EXPECT_EQ(copy->GetDataAt(u"d", i), want[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(copy->GetStringAt(u"s", i), p->GetStringAt(u"s", i)) << i;
        EXPECT_EQ(copy->GetObjectAt(u"o", i), p->GetObjectAt(u"o", i)) << i;
        EXPECT_EQ(copy->GetOwnCharFormatAt(i), p->GetOwnCharFormatAt(i)) << i;
    }
    // The overlap is copied as two strips and not flattened into the values that show.
    EXPECT_EQ(copy->GetContent().Data.GetStripsAt(0).GetStripCount(), 2);
}

TEST_F(ParagraphCopy, DuplicatesAreMadeOnceAndNamedAttributesResolveInTheTarget)
{
    CParagraph* p = source.Add(u"abcdef");
    const CPtr<CHyperLink> link(new CHyperLink(source.document.Get()));
    const CPtr<CBookmark> mark(new CBookmark(source.document.Get(), u"bm"));
    p->SetObject(u"o", link.Get(), 0, 1);
    p->SetObject(u"o", link.Get(), 2, 3);
    p->SetObject(bookmarkClassName, mark.Get(), 3, 5);
    CParagraph* holder = target.Add(u"xy");
    // Has the same name as the source's bookmark, so the copy must take this one instead of making
    // a duplicate.
    const CPtr<CBookmark> existing(new CBookmark(target.document.Get(), u"bm"));
    holder->SetObject(bookmarkClassName, existing.Get(), 0, 1);

    CParagraph* copy = CopyOf(p, false);
    Korv::IObject* first = copy->GetObjectAt(u"o", 0);
    EXPECT_NE(first, link.Get());
    // The link sat on two separate ranges; both must lead to the one duplicate.
    EXPECT_EQ(copy->GetObjectAt(u"o", 2), first);
    EXPECT_EQ(copy->GetObjectAt(bookmarkClassName, 3), existing.Get());
    // The holders are the paragraph that had the bookmark before and the new copy.
    EXPECT_EQ(target.document->GetNamedObjects().GetHolderCount(existing.Get()), 2);
}

TEST_F(ParagraphCopy, AnchoredBodiesAreCopiedOnceAndListedInTheTarget)
{
    CParagraph* p = source.Add(u"abcdef");
    Korv::CPtr<ITextPosition> b1 = source.At(p, 1), e1 = source.At(p, 3), b2 = source.At(p, 4), e2 = source.At(p, 5);
    IAuxBody* note = source.document->CreateAuxBody(b1.Get(), e1.Get());
    p->AddAuxAnchor(note, 4, 5); // a second stretch of the same body
    IAuxBody* other = source.document->CreateAuxBody(b2.Get(), e2.Get());
    CParagraph* to = target.Add(u"");
    {
        // Its block ends before the last part of the test, so the duplicate recorded here is gone
        // when the stray copy is tried.
        CRepeatObjectCollection repeat;
        repeat.SetTargetDocument(target.document.Get());
        // The copying walk has copied the anchors' tree first.
        repeat.SetDuplicate(static_cast<IBlock*>(source.body), static_cast<IBlock*>(target.body));
        p->CopyTextAndFormatsTo(to);
        p->CopyAuxAnchorsTo(to);
    }
    EXPECT_TRUE(HasOneLength(to->GetContent()));
    IAuxBody* noteCopy = to->GetAuxAnchorAt(1, 0);
    ASSERT_NE(noteCopy, nullptr);
    EXPECT_NE(noteCopy, note);
    // Two bodies are anchored at offset 4 and their order is not fixed by the test, so either
    // index may hold the note's copy.
    EXPECT_EQ(to->GetAuxAnchorAt(4, 0) == noteCopy || to->GetAuxAnchorAt(4, 1) == noteCopy, true);
    EXPECT_EQ(to->GetAuxAnchorCountAt(4), 2);
    // The note's first stretch ends before offset 3 and its second starts at 4, so the gap between
    // them must survive the copy.
    EXPECT_EQ(to->GetAuxAnchorCountAt(3), 0);
    EXPECT_NE(to->GetAuxAnchorAt(4, 0), other);
    auto& listed = target.document->GetAuxBodies();
    EXPECT_GE(listed.IndexOf(noteCopy), 0);
    // Three anchored stretches were copied but only two bodies, because the note's two stretches
    // share one copy.
    EXPECT_EQ(target.document->GetAuxBodyCount(), 2);
    EXPECT_EQ(CBlock::FromInterface(noteCopy)->GetDocument(), target.document.Get());

    // Without a copy of the anchors' tree the copy cannot be anchored.
    CParagraph* stray = target.Add(u"");
    // Gets the target document but no duplicate for the source body, and that missing entry alone
    // must make the anchor copy throw.
    CRepeatObjectCollection repeat;
    repeat.SetTargetDocument(target.document.Get());
    EXPECT_THROW(p->CopyAuxAnchorsTo(stray), Korv::CInternalError);
}
} // namespace
