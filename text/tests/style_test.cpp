/*
 * Drives a style collection through creating, linking, merging, deleting and archiving styles, and
 * checks the outcome by pointer, by effective format and by a log of notifications. Each fixture
 * test starts with a new collection that has a trace listener registered, and the teardown calls
 * that collection again, so a test that drops it must put another in its place. Archiving and
 * copying links need a repeat-object collection with a target document alive around the call; it
 * is not passed as an argument.
 */
#include "archive_helpers.h"
#include "format_doubles.h"

#include "engine/documentimpl.h"
#include "engine/repeatobjectcollection.h"
#include "format/stylecollection.h"
#include "format/styleimpl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Keeps one line per notification, such as "added Normal", in the order of the calls, so a test
// can compare a whole sequence at once and see missing or extra calls.
class CStyleTrace : public IStyleCollectionNotification
{
public:
    std::vector<std::string> log;
    bool throwOnAdded = false;
    void OnStyleAdded(IStyleCollection*, IStyle* style) override
    {
        Log("added", style);
        if (throwOnAdded)
            Korv::GenerateCheck(Korv::ERR_BAD_ARCHIVE);
    }
    void OnStyleDeleted(IStyleCollection*, IStyle* style) override { Log("deleted", style); }
    void OnStyleChanged(IStyleCollection*, IStyle* style) override { Log("changed", style); }

private:
    void Log(const char* what, IStyle* style)
    {
        log.push_back(std::string(what) + " " + style->GetName().ToUtf8());
    }
};

struct Styles : testing::Test
{
    CStyleTrace listener;
    CPtr<CStyleCollection> styles{new CStyleCollection()};
    void SetUp() override { styles->AddListener(&listener); }
    void TearDown() override { styles->RemoveListener(&listener); }
};

// A collection read from the bytes inside a repeat-object operation of a document archive.
CPtr<CStyleCollection> LoadCollection(const std::string& bytes)
{
    CPtr<CTextDocument> document(new CTextDocument());
    CPtr<CStyleCollection> read(new CStyleCollection());
    Load(bytes,
         [&](Korv::CArchive& ar)
         {
             // Nothing hands this object to Serialize; it only has to exist, with its target
             // document set, while the styles are read. It ends with the lambda, before the
             // collection is returned.
             CRepeatObjectCollection repeat;
             repeat.SetTargetDocument(document.Get());
             read->Serialize(ar);
         });
    return read;
}

CCharFormat Font(const char16_t* name)
{
    return CharFormat(name);
}
} // namespace

TEST_F(Styles, CreateFindAndDelete)
{
    IStyle* normal = styles->CreateStyle(u"Normal");
    EXPECT_EQ(normal->GetName(), u"Normal");
    EXPECT_EQ(normal->GetDisplayName(), u"");
    EXPECT_EQ(normal->GetBaseStyle(), nullptr);
    EXPECT_EQ(normal->GetNextStyle(), nullptr);
    EXPECT_EQ(normal->GetCharFormat(true), CCharFormat());
    EXPECT_EQ(styles->FindStyle(u"Normal"), normal);
    // Names are matched by case. An unknown name gives null from FindStyle, while GetStyle and
    // DeleteStyle throw for it.
    EXPECT_EQ(styles->FindStyle(u"normal"), nullptr);
    EXPECT_THROW(styles->GetStyle(u"missing"), Korv::CInternalError);
    EXPECT_THROW(styles->DeleteStyle(u"missing"), Korv::CInternalError);

    // A second style of the name replaces the first silently.
    CPtr<IStyle> first(normal);
    // The reference in first keeps the replaced style alive, so a new object can't be given its
    // address and the comparison of pointers means something.
    IStyle* second = styles->CreateStyle(u"Normal");
    EXPECT_NE(second, normal);
    EXPECT_EQ(styles->GetStyle(u"Normal"), second);
    // The empty name is a name like others here: it is stored, counted and logged as "added " with
    // nothing after the space.
    styles->CreateStyle(u"");
    Korv::CArray<CPtr<IStyle>> all;
    all.Add(CPtr<IStyle>(first.Get()));
    // The array goes in with one entry and comes out with two, the second Normal and the empty
    // name. Appending would have made three.
    styles->GetStyles(all);
    EXPECT_EQ(all.GetSize(), 2);

    styles->DeleteStyle(u"Normal");
    EXPECT_EQ(styles->FindStyle(u"Normal"), nullptr);
    EXPECT_EQ(listener.log,
              (std::vector<std::string>{"added Normal", "added Normal", "added ", "deleted Normal"}));
}

TEST_F(Styles, EverySetterNotifiesEvenWithoutChange)
{
    IStyle* style = styles->CreateStyle(u"S");
    IStyle* other = styles->CreateStyle(u"T");
    listener.log.clear();
    // A new style's display name is empty already, so this call changes nothing and still adds one
    // of the five entries.
    style->SetDisplayName(u"");
    style->SetCharFormat(Font(u"Arial"));
    style->SetBlockFormat(CBlockFormat());
    style->SetBaseStyle(other);
    style->SetNextStyle(style); // its own next style is fine
    EXPECT_EQ(listener.log.size(), 5u);
    EXPECT_EQ(style->GetNextStyle(), style);
    EXPECT_EQ(style->GetCharFormat(false).FontName, u"Arial");
}

TEST_F(Styles, EffectiveFormatsFollowTheBaseChain)
{
    IStyle* a = styles->CreateStyle(u"A");
    IStyle* b = styles->CreateStyle(u"B");
    IStyle* c = styles->CreateStyle(u"C");
    b->SetBaseStyle(a);
    c->SetBaseStyle(b);
    // The third argument holds the flags that are on and the fourth those that are defined: bold
    // is on, italic is defined but off.
    a->SetCharFormat(CharFormat(u"Arial", {unitPoint, 10}, cfBold, cfBold | cfItalic));
    // No font name leaves the font open, to be taken from the base chain, while the size of 14
    // hides A's 10.
    b->SetCharFormat(CharFormat(nullptr, {unitPoint, 14}));
    c->SetCharFormat(CharFormat(u"Courier"));
    CCharFormat effective = c->GetCharFormat(true);
    EXPECT_EQ(effective.FontName, u"Courier");   // C's own
    EXPECT_EQ(effective.Size.Value, 14);         // B's, which C lacks
    EXPECT_EQ(effective.Flags & cfBold, cfBold); // A's, which neither has
    EXPECT_TRUE(effective.Defines(cfItalic));
    EXPECT_EQ(c->GetCharFormat(false).Size.Unit, 0); // the own record alone

    // A block with the style sees the chain through its effective format.
    CPtr<CTextDocument> document(new CTextDocument());
    IStyle* heading = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Heading");
    IStyle* base = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Base");
    base->SetCharFormat(CharFormat(u"Georgia", {unitPoint, 20}));
    heading->SetBaseStyle(base);
    heading->SetCharFormat(CharFormat(nullptr, {unitPoint, 16}));
    CPtr<CBlock> block(new CBlock());
    document->GetMainBody()->AppendChild(block.Get());
    block->SetStyle(heading);
    CCharFormat blockFormat = block->GetCharFormat(true);
    EXPECT_EQ(blockFormat.FontName, u"Georgia");
    EXPECT_EQ(blockFormat.Size.Value, 16);
}

TEST_F(Styles, HasSameFormatsComparesEffectiveFormatsOnly)
{
    IStyle* a = styles->CreateStyle(u"A");
    IStyle* b = styles->CreateStyle(u"B");
    a->SetDisplayName(u"one");
    a->SetCharFormat(Font(u"Arial"));
    b->SetCharFormat(Font(u"Arial"));
    EXPECT_TRUE(a->HasSameFormats(b));
    CBlockFormat centred;
    centred.Mask = bfAlignment;
    centred.Alignment = 1;
    b->SetBlockFormat(centred);
    EXPECT_FALSE(a->HasSameFormats(b));
}

TEST_F(Styles, LinksThatWouldCloseACycleOrLeaveTheCollectionAreRefused)
{
    IStyle* a = styles->CreateStyle(u"A");
    IStyle* b = styles->CreateStyle(u"B");
    IStyle* c = styles->CreateStyle(u"C");
    b->SetBaseStyle(a);
    c->SetBaseStyle(b);
    // C already reaches A through B, so this link would make the ring A, C, B, A, on which a walk
    // along base styles would never end.
    EXPECT_THROW(a->SetBaseStyle(c), Korv::CInternalError);
    // The shortest ring. A next style, by contrast, may be the style itself, as the setter test
    // shows.
    EXPECT_THROW(a->SetBaseStyle(a), Korv::CInternalError);
    EXPECT_EQ(a->GetBaseStyle(), nullptr);
    c->SetBaseStyle(a); // no cycle: fine
    EXPECT_EQ(c->GetBaseStyle(), a);

    CPtr<CStyleCollection> elsewhere(new CStyleCollection());
    IStyle* stranger = elsewhere->CreateStyle(u"X");
    EXPECT_THROW(a->SetBaseStyle(stranger), Korv::CInternalError);
    EXPECT_THROW(a->SetNextStyle(stranger), Korv::CInternalError);
    CFakeStyle fake;
    EXPECT_THROW(a->SetBaseStyle(&fake), Korv::CInternalError);
    EXPECT_EQ(a->GetBaseStyle(), nullptr);
    EXPECT_EQ(a->GetNextStyle(), nullptr);
}

TEST_F(Styles, DeletedStyleStaysWithItsUsers)
{
    CPtr<CTextDocument> document(new CTextDocument());
    IStyleCollection* collection = document->GetMainBody()->GetStyleCollection();
    IStyle* style = collection->CreateStyle(u"Used");
    CPtr<CBlock> block(new CBlock());
    document->GetMainBody()->AppendChild(block.Get());
    block->SetStyle(style);
    collection->DeleteStyle(u"Used");
    // The raw pointer above keeps nothing alive, so the block's own link has to hold the style
    // once the collection has let go of it.
    EXPECT_EQ(block->GetStyle(), style);
    EXPECT_EQ(block->GetStyle()->GetName(), u"Used");
    EXPECT_EQ(collection->FindStyle(u"Used"), nullptr);
}

TEST_F(Styles, MergeAdoptsOnlyMissingNames)
{
    styles->CreateStyle(u"Shared");
    CPtr<CStyleCollection> other(new CStyleCollection());
    IStyle* theirs = other->CreateStyle(u"Shared");
    IStyle* extra = other->CreateStyle(u"Extra");
    listener.log.clear();
    // Shared is passed over since the name is taken. Extra is taken over as the same object, not
    // as a copy, with one notification.
    styles->MergeFrom(other->GetStyleMap());
    EXPECT_EQ(listener.log, (std::vector<std::string>{"added Extra"}));
    EXPECT_EQ(styles->FindStyle(u"Extra"), extra);
    EXPECT_NE(styles->FindStyle(u"Shared"), theirs);
    EXPECT_EQ(dynamic_cast<CStyle*>(theirs)->GetCollection(), styles.Get()); // owned here now
    EXPECT_EQ(other->FindStyle(u"Extra"), extra);                            // still in both
}

TEST_F(Styles, AThrowingListenerDoesNotUndoTheChange)
{
    CStyleTrace second;
    styles->AddListener(&second);
    listener.throwOnAdded = true;
    Korv::WarningHook previous = Korv::SetWarningHook([](const Korv::CException&) {});
    IStyle* style = styles->CreateStyle(u"S");
    Korv::SetWarningHook(previous);
    EXPECT_EQ(styles->FindStyle(u"S"), style);
    // The second listener was added after the throwing one and is still told.
    EXPECT_EQ(second.log, (std::vector<std::string>{"added S"}));
    styles->RemoveListener(&second);
}

TEST_F(Styles, DestroyingTheCollectionUnlinksItsStyles)
{
    IStyle* a = styles->CreateStyle(u"A");
    IStyle* b = styles->CreateStyle(u"B");
    b->SetBaseStyle(a);
    // A and B now point at each other, by base and by next link. If such links count as
    // references, the two hold each other alive until something cuts them.
    a->SetNextStyle(b);
    CPtr<IStyle> kept(b);
    styles->RemoveListener(&listener);
    styles.Reset();
    EXPECT_EQ(kept->GetBaseStyle(), nullptr);
    // Only kept still holds B: the collection and A's next link have released it.
    EXPECT_EQ(kept->RefCount(), 1);
    // Gives the teardown a collection to remove the listener from.
    styles = CPtr<CStyleCollection>(new CStyleCollection());
    styles->AddListener(&listener);
}

TEST_F(Styles, ArchiveRoundTripResolvesLinksToTheStylesRead)
{
    CPtr<CTextDocument> document(new CTextDocument());
    IStyle* a = styles->CreateStyle(u"A");
    IStyle* b = styles->CreateStyle(u"B");
    b->SetBaseStyle(a);
    // Covers a link to the style itself. With A's next and B's base the two also refer to each
    // other, so whichever is read first names one that isn't complete yet.
    b->SetNextStyle(b);
    a->SetNextStyle(b);
    a->SetDisplayName(u"Style A");
    b->SetCharFormat(CharFormat(u"Arial", {unitPoint, 11}));
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            repeat.SetTargetDocument(document.Get());
            styles->Serialize(ar);
        });
    CPtr<CStyleCollection> read = LoadCollection(bytes);
    IStyle* ra = read->FindStyle(u"A");
    IStyle* rb = read->FindStyle(u"B");
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(rb->GetBaseStyle(), ra);
    EXPECT_EQ(rb->GetNextStyle(), rb);
    EXPECT_EQ(ra->GetNextStyle(), rb);
    EXPECT_EQ(ra->GetDisplayName(), u"Style A");
    EXPECT_EQ(rb->GetCharFormat(false), b->GetCharFormat(false));
    EXPECT_EQ(dynamic_cast<CStyle*>(ra)->GetCollection(), read.Get());
    // The repeat-object collection above ended with its lambda, and storing without one throws.
    EXPECT_THROW(Store([&](Korv::CArchive& ar) { styles->Serialize(ar); }), Korv::CInternalError);
}

TEST_F(Styles, ABaseLinkClosingACycleInAnArchiveIsDropped)
{
    // A collection listing A, whose base B has A as its base, and B.
    auto style = [](Korv::CArchive& ar, const char16_t* name, std::int32_t baseKey, bool baseInline,
                    const std::function<void()>& writeBase)
    {
        ar << Korv::CUnicodeString(styleClassName) << std::int32_t(1) << Korv::CUnicodeString(name)
           << Korv::CUnicodeString();
        // A key alone refers to a style already begun; the first use of a key is followed by the
        // style itself.
        ar << baseKey;
        if (baseInline)
            writeBase();
        ar << CCharFormat() << CBlockFormat() << std::int32_t(0) << std::int32_t(0);
    };
    std::string bytes = Store(
        [&](Korv::CArchive& ar)
        {
            ar << std::int32_t(1) << std::int32_t(2) << Korv::CUnicodeString(u"A") << std::int32_t(2);
            // A has key 2 and B key 3. B is written inside A and names key 2 as its base, so B's
            // link is made while A is still being read. A's own base link comes second and would
            // close the ring.
            style(ar, u"A", 3, true, [&] { style(ar, u"B", 2, false, [] {}); });
            ar << Korv::CUnicodeString(u"B") << std::int32_t(3);
        });
    CPtr<CStyleCollection> read = LoadCollection(bytes);
    IStyle* a = read->FindStyle(u"A");
    IStyle* b = read->FindStyle(u"B");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->GetBaseStyle(), a); // read first: kept
    EXPECT_EQ(a->GetBaseStyle(), nullptr);
    // Walks the base chain, so it also shows that the walk ends.
    EXPECT_EQ(b->GetCharFormat(true), CCharFormat());
}

TEST_F(Styles, CopyToDuplicateTakesTheCopiesOfItsLinks)
{
    IStyle* base = styles->CreateStyle(u"Base");
    IStyle* style = styles->CreateStyle(u"Child");
    style->SetBaseStyle(base);
    style->SetNextStyle(base);
    style->SetDisplayName(u"Shown");
    style->SetCharFormat(Font(u"Arial"));
    CPtr<CTextDocument> document(new CTextDocument());
    CPtr<CStyleCollection> target(new CStyleCollection());
    IStyle* baseCopy = target->CreateStyle(u"Base");
    IStyle* copy = target->CreateStyle(u"Child");
    CStyleTrace targetListener;
    // Added after both styles were created, so the log can only hold what the copying causes. It
    // must stay empty, unlike after the setters.
    target->AddListener(&targetListener);
    EXPECT_THROW(dynamic_cast<CStyle*>(style)->CopyToDuplicate(copy), Korv::CInternalError);
    {
        CRepeatObjectCollection repeat;
        repeat.SetTargetDocument(document.Get());
        // Maps Base to its copy, so both links of Child end at baseCopy rather than at the style
        // of the old collection.
        repeat.SetDuplicate(base, baseCopy);
        dynamic_cast<CStyle*>(style)->CopyToDuplicate(copy);
    }
    EXPECT_EQ(copy->GetBaseStyle(), baseCopy);
    EXPECT_EQ(copy->GetNextStyle(), baseCopy);
    EXPECT_EQ(copy->GetDisplayName(), u"Shown");
    EXPECT_EQ(copy->GetCharFormat(false).FontName, u"Arial");
    EXPECT_TRUE(targetListener.log.empty());
    target->RemoveListener(&targetListener);
}
