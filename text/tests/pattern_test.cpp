/*
 * Exercises attribute patterns, which gather the style, character format, named data, string and
 * object values, and unnamed objects of a stretch of text. A pattern is filled by hand, from a
 * block or from strip stores, narrowed to what covers a range, combined with another by merge,
 * intersection or difference, and written back to a store, where it must then match. Beside its
 * live entries a pattern remembers the name and value pairs it has met, and these outlast the
 * entries. The Patterns fixture gives its patterns one shared callback that accepts the test's
 * document; merging for another document or comparing across callbacks throws. Small attribute and
 * callback classes steer how objects are merged, rebound, refused or translated.
 */
#include "blockkinds_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/attributepattern.h"
#include "engine/diffattributepattern.h"
#include "engine/paragraphimpl.h"
#include "engine/textposition.h"

#include <text/attributeobjects.h>
#include <text/pattern.h>
#include <text/style.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;
using Korv::CUnicodeString;

namespace
{
// Mergeable values of one name stand side by side in a pattern. One that is not mergeable replaces
// the others in a merge, and when collecting from strips the first one met wins.
class CAttribute : public ITextAttribute
{
public:
    explicit CAttribute(bool mergeable) : m_mergeable(mergeable) {}
    bool IsMergeable() override { return m_mergeable; }

private:
    bool m_mergeable;
};

struct CCallback : IPatternValidateCallback
{
    ITextDocument* accepted = nullptr;
    // Compares by identity, so until accepted is set no real document passes.
    bool IsValidFor(ITextDocument* document) override { return document == accepted; }
};

CCharFormat Bold(bool on)
{
    CCharFormat format;
    // The mask is set for off as well as on: Bold(false) states that bold is off, which differs
    // from an empty mask that says nothing about bold.
    format.Mask = cfBold;
    format.Flags = on ? cfBold : 0;
    return format;
}

std::vector<CUnicodeString> Names(const Korv::CArray<CUnicodeString>& names)
{
    std::vector<CUnicodeString> out;
    for (int i = 0; i < names.GetSize(); ++i)
        out.push_back(names[i]);
    return out;
}

struct Patterns : DocumentFixture
{
    CCallback callback;
    // Patterns get the address of the fixture's callback, which outlives the patterns a test holds
    // in its local variables.
    CPtr<CAttributePattern> Make() { return CPtr<CAttributePattern>(new CAttributePattern(&callback)); }
    // Takes the place of the base class's SetUp without calling it, so the document has to exist
    // by the time this runs.
    void SetUp() override { callback.accepted = document.Get(); }
};
} // namespace

TEST_F(Patterns, TheInterfaceListsValuesByName)
{
    CPtr<CAttributePattern> pattern = Make();
    pattern->AddDataValue(u"level", 1);
    pattern->AddDataValue(u"level", 2);
    pattern->AddDataValue(u"level", 2); // one entry per pair
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));
    CPtr<CPicture> picture(new CPicture(document.Get()));
    CPtr<CAttribute> plain(new CAttribute(true));
    pattern->AddObjectValue(hyperLinkClassName, link.Get(), false);
    pattern->AddObjectValue(pictureClassName, picture.Get(), false);
    pattern->AddObjectValue(u"zvk.text.href", plain.Get(), false);

    Korv::CArray<CUnicodeString> names;
    pattern->GetDataAttributeNames(names);
    // One name per entry, so two values under "level" list it twice, while the repeated pair with
    // 2 adds nothing.
    EXPECT_EQ(Names(names), (std::vector<CUnicodeString>{u"level", u"level"}));
    Korv::CArray<int> values;
    pattern->GetDataAttributeValues(values, u"level");
    EXPECT_EQ(values.GetSize(), 2);
    pattern->GetObjectAttributeNames(names);
    // Links and pictures are left out of the general names because they have getters of their own.
    // The array also held the data names from before, so the call replaces its contents.
    EXPECT_EQ(Names(names), (std::vector<CUnicodeString>{u"zvk.text.href"}));
    EXPECT_EQ(pattern->GetPicture(), static_cast<IPicture*>(picture.Get()));
    std::vector<CPtr<IHyperLink>> links;
    pattern->GetHyperLinks(links);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].Get(), static_cast<IHyperLink*>(link.Get()));

    CPtr<CAttribute> note(new CAttribute(true));
    // Puts an object of the wrong kind under the picture's name; GetPicture has to throw and not
    // pass it off as a missing picture.
    pattern->SetSingleObjectValue(pictureClassName, plain.Get(), false);
    EXPECT_THROW(pattern->GetPicture(), Korv::CInternalError); // not a picture

    CPtr<IBlock> holder = Append(body, blockClassName);
    IAuxBody* aux = holder->CreateAuxBody();
    CPtr<IAttributePattern> withObjects = holder->CreateAttributePattern();
    // Starts with one unrelated object to tell the two overloads apart: the vector one adds to the
    // list, while the array one below clears it first.
    std::vector<CPtr<Korv::IObject>> appended{CPtr<Korv::IObject>(note.Get())};
    withObjects->GetObjects(appended);
    ASSERT_EQ(appended.size(), 2u); // appended after what was there
    EXPECT_EQ(appended[1].Get(), static_cast<Korv::IObject*>(aux));
    Korv::CArray<CPtr<Korv::IObject>> replaced;
    replaced.Add(CPtr<Korv::IObject>(note.Get()));
    withObjects->GetObjects(replaced);
    ASSERT_EQ(replaced.GetSize(), 1); // replaced
    EXPECT_EQ(replaced[0].Get(), static_cast<Korv::IObject*>(aux));
}

TEST_F(Patterns, MergeLaysTheOtherPatternOver)
{
    IStyle* style = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"S");
    CPtr<CAttribute> first(new CAttribute(true)), mergeable(new CAttribute(true)),
        single(new CAttribute(false));
    CPtr<CAttributePattern> base = Make();
    base->CharFormat = Bold(true);
    base->CharFormatSet = true;
    base->AddObjectValue(u"merge", first.Get(), false);
    base->AddObjectValue(u"single", first.Get(), true);
    base->AddDataValue(u"d", 5);
    CMapArray<std::int32_t> data;
    data.Replace(0, 0, 4);
    // The store has no strips named "d", so nothing covers [0, 2) and the entry for 5 is dropped.
    // The pair (d, 5) is still remembered, which decides what the merge does with the same value.
    base->RetainDataValuesCovering(data, 0, 2); // the name has no strips: the entry goes, its pair stays

    CPtr<CAttributePattern> over = Make();
    over->SetStyle(style);
    CCharFormat italic;
    italic.Mask = italic.Flags = cfItalic;
    over->CharFormat = italic;
    over->CharFormatSet = true;
    over->AddObjectValue(u"merge", mergeable.Get(), false);
    over->AddObjectValue(u"single", single.Get(), false);
    over->AddDataValue(u"d", 5);
    // The other pattern's style wins and its italic joins the bold already there. For objects, the
    // incoming value's own mergeability decides: "merge" ends with two values, "single" with the
    // incoming one alone.
    base->Merge(*over, document.Get());

    EXPECT_EQ(base->GetStyle(), style);
    EXPECT_TRUE(base->CharFormat.Defines(cfBold | cfItalic));
    std::vector<CPtr<Korv::IObject>> values;
    base->GetObjectAttributeValues(values, u"merge");
    EXPECT_EQ(values.size(), 2u); // added beside
    base->GetObjectAttributeValues(values, u"single");
    ASSERT_EQ(values.size(), 1u); // replaced every value of the name
    EXPECT_EQ(values[0].Get(), static_cast<Korv::IObject*>(single.Get()));
    EXPECT_TRUE(base->GetDataValues().empty()); // its pair was still there

    // Merging a pair already present clears the first entry's partial mark.
    CPtr<CAttributePattern> partial = Make();
    // Entered as partial; the second pattern holds the same pair as complete, so after the merge
    // one entry is left and it is no longer partial.
    partial->AddObjectValue(u"p", first.Get(), true);
    CPtr<CAttributePattern> again = Make();
    again->AddObjectValue(u"p", first.Get(), false);
    partial->Merge(*again, document.Get());
    ASSERT_EQ(partial->GetObjectValues().size(), 1u);
    EXPECT_FALSE(partial->GetObjectValues()[0].Partial);

    CPtr<CTextDocument> other(new CTextDocument());
    // The callback accepts the fixture's document alone, so merging on behalf of another one is
    // refused. A pattern without any callback cannot be built at all.
    EXPECT_THROW(base->Merge(*over, other.Get()), Korv::CInternalError);
    EXPECT_THROW(CAttributePattern(nullptr), Korv::CInternalError);
}

TEST_F(Patterns, IntersectionAndDifferenceOfStylesAndFormats)
{
    IStyleCollection* styles = document->GetMainBody()->GetStyleCollection();
    IStyle* strong = styles->CreateStyle(u"Strong");
    strong->SetCharFormat(Bold(true));
    IStyle* other = styles->CreateStyle(u"Other");
    CCharFormat bold = Bold(true);

    struct CSide
    {
        IStyle* style;
        bool formatSet;
        CCharFormat format;
    };
    struct CCase
    {
        const char* name;
        CSide a, b;
        bool styleSet;
        IStyle* style;
        // In the second case one side is bold through its style and the other through its own
        // format. Formats are compared as laid over the styles, so bold is common to both although
        // the styles differ.
        bool bothBold; // the intersection defines bold on
    };
    const CCase cases[] = {
        {"same style keeps it", {strong, true, bold}, {strong, true, bold}, true, strong, true},
        {"different styles: formats over their styles", {strong, false, {}}, {other, true, bold}, false, nullptr, true},
        {"different values", {nullptr, true, Bold(true)}, {nullptr, true, Bold(false)}, false, nullptr, false},
    };
    for (const CCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        CPtr<CAttributePattern> a = Make(), b = Make(), both = Make();
        a->Style = c.a.style;
        a->CharFormatSet = c.a.formatSet;
        a->CharFormat = c.a.format;
        b->Style = c.b.style;
        b->CharFormatSet = c.b.formatSet;
        b->CharFormat = c.b.format;
        both->Intersect(*a, *b);
        EXPECT_EQ(both->StyleSet, c.styleSet);
        EXPECT_EQ(both->GetStyle(), c.style);
        // Holds even where one side had no format set, as the intersection works out a format for
        // both sides.
        EXPECT_TRUE(both->CharFormatSet);
        // Defined and switched on are separate questions: the mask tells whether bold is stated,
        // the flags tell its value.
        EXPECT_EQ(both->CharFormat.Defines(cfBold) && (both->CharFormat.Flags & cfBold), c.bothBold);
    }

    CPtr<CAttributePattern> a = Make(), b = Make();
    a->Style = strong;
    b->Style = strong;
    CPtr<CAttributePattern> same = Make();
    same->FillDifference(*a, *b);
    EXPECT_FALSE(same->StyleSet);
    // Now the second pattern has a style and the first has none. The difference must say so, with
    // StyleSet true and a null style, which is not the same as the unset style of two equal sides.
    a->Style = nullptr;
    CPtr<CAttributePattern> lacking = Make();
    lacking->FillDifference(*a, *b);
    EXPECT_TRUE(lacking->StyleSet);
    EXPECT_EQ(lacking->GetStyle(), nullptr);
}

TEST_F(Patterns, CollectingAndNarrowingOverStrips)
{
    CMapArray<std::int32_t> data;
    data.Replace(0, 0, 10);
    data.AddValue(u"d", 7, 0, 2);  // [0, 2)
    data.AddValue(u"d", 7, 5, 5);  // [5, 10): a second stretch of the same value
    data.AddValue(u"d", 9, 6, 1);  // [6, 7)
    data.AddValue(u"e", 1, 0, 10);

    CPtr<CAttributePattern> at = Make();
    at->CollectDataValuesAt(data, 6);
    // Position 6 lies in the second stretch of 7, in the single character of 9 and in "e", which
    // makes three values.
    EXPECT_EQ(at->GetDataValues().size(), 3u);

    CPtr<CAttributePattern> range = Make();
    range->CollectDataValues(data, 1, 7);
    // [1, 7) touches both stretches of 7, yet the value is entered once; with 9 and "e" the count
    // is three.
    EXPECT_EQ(range->GetDataValues().size(), 3u);
    // Only the second stretch of 7 covers [5, 9): the value stays all the same.
    range->RetainDataValuesCovering(data, 5, 9);
    // Compared as a set so that the test does not depend on the order of the entries. The value 9
    // is gone because it covers [6, 7) and not all of [5, 9).
    std::set<std::pair<CUnicodeString, std::int32_t>> kept(range->GetDataValues().begin(),
                                                           range->GetDataValues().end());
    EXPECT_EQ(kept, (std::set<std::pair<CUnicodeString, std::int32_t>>{{u"d", 7}, {u"e", 1}}));
    // An empty range has no characters to cover and is refused.
    EXPECT_THROW(range->RetainDataValuesCovering(data, 3, 3), Korv::CInternalError);

    CMapArray<CPtr<Korv::IObject>> objects;
    objects.Replace(0, 0, 10);
    CPtr<CAttribute> single(new CAttribute(false)), second(new CAttribute(false)), wide(new CAttribute(true));
    objects.AddValue(u"s", CPtr<Korv::IObject>(single.Get()), 0, 3);
    objects.AddValue(u"s", CPtr<Korv::IObject>(second.Get()), 3, 3);
    objects.AddValue(u"w", CPtr<Korv::IObject>(wide.Get()), 0, 10);
    CPtr<CAttributePattern> objectsOver = Make();
    // [0, 6) meets both values of "s", the first on [0, 3) and the second on [3, 6).
    objectsOver->CollectObjectValues(objects, 0, 6);
    std::vector<CPtr<Korv::IObject>> values;
    objectsOver->GetObjectAttributeValues(values, u"s");
    ASSERT_EQ(values.size(), 1u); // not mergeable: the first one met
    EXPECT_EQ(values[0].Get(), static_cast<Korv::IObject*>(single.Get()));

    CPtr<CAttributePattern> narrowed = Make();
    narrowed->AddObjectValue(u"s", single.Get(), false);
    // Objects are narrowed differently from data: a value that does not cover [2, 5) is marked
    // partial and not dropped, since the first "s" ends at 3. "w" was not in the pattern, so it
    // comes in as partial although it covers the range.
    narrowed->RetainObjectValuesCovering(objects, 2, 5);
    ASSERT_EQ(narrowed->GetObjectValues().size(), 2u);
    EXPECT_TRUE(narrowed->GetObjectValues()[0].Partial);   // does not cover, stays partial
    EXPECT_EQ(narrowed->GetObjectValues()[1].Name, u"w"); // a missing name gets its value
    EXPECT_TRUE(narrowed->GetObjectValues()[1].Partial);
}

TEST_F(Patterns, AppliedValuesMatchAgain)
{
    CPtr<CAttributePattern> pattern = Make();
    pattern->AddDataValue(u"d", 1);
    pattern->AddDataValue(u"d", 2);
    pattern->AddStringValue(u"lang", u"en");
    CPtr<CAttribute> value(new CAttribute(true));
    pattern->AddObjectValue(u"o", value.Get(), false);

    CMapArray<std::int32_t> data;
    CMapArray<CUnicodeString> strings;
    CMapArray<CPtr<Korv::IObject>> objects;
    data.Replace(0, 0, 6);
    strings.Replace(0, 0, 6);
    objects.Replace(0, 0, 6);
    Korv::CArray<CUnicodeString> names;
    pattern->ApplyDataValues(names, data, 2, 4);
    pattern->ApplyStringValues(names, strings, 2, 4);
    pattern->ApplyObjectValues(names, objects, 2, 4, nullptr);
    // Each Apply call adds the names it wrote to the same array, one for each value, so "d"
    // appears twice.
    EXPECT_EQ(Names(names), (std::vector<CUnicodeString>{u"d", u"d", u"lang", u"o"}));
    EXPECT_TRUE(MatchesDataValuesAt(data, 3, *pattern));
    EXPECT_TRUE(MatchesStringValuesAt(strings, 2, *pattern));
    EXPECT_TRUE(MatchesObjectValuesAt(objects, 3, *pattern));
    // The values went to [2, 4), so position 1 just before it carries neither of them.
    EXPECT_FALSE(MatchesDataValuesAt(data, 1, *pattern));
    pattern->AddDataValue(u"absent", 3); // a name the store does not carry at all
    EXPECT_FALSE(MatchesDataValuesAt(data, 3, *pattern));

    CPtr<CAttributePattern> partial = Make();
    partial->AddObjectValue(u"o", value.Get(), true);
    // A partial value holds for part of a stretch only, so there is no right way to write it over
    // a whole range, and applying it throws.
    EXPECT_THROW(partial->ApplyObjectValues(names, objects, 0, 1, nullptr), Korv::CInternalError);
}

TEST_F(Patterns, ABlocksPatternHoldsItsAttributesAndAuxBodies)
{
    CPtr<IBlock> block = Append(body, blockClassName);
    CPtr<CAttribute> value(new CAttribute(true));
    block->SetAttribute(u"kept", value.Get());
    IAuxBody* note = block->CreateAuxBody();
    // A block's pattern keeps its attributes by name and its aux bodies in the unnamed list, which
    // is why the note is fetched with GetObjects.
    CPtr<IAttributePattern> pattern = block->CreateAttributePattern();
    std::vector<CPtr<Korv::IObject>> values;
    pattern->GetObjectAttributeValues(values, u"kept");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].Get(), static_cast<Korv::IObject*>(value.Get()));
    Korv::CArray<CPtr<Korv::IObject>> objects;
    pattern->GetObjects(objects);
    ASSERT_EQ(objects.GetSize(), 1);
    EXPECT_EQ(objects[0].Get(), static_cast<Korv::IObject*>(note));
    EXPECT_TRUE(CAttributePattern::FromInterface(pattern.Get())->GetValidateCallback()->IsValidFor(document.Get()));
}

TEST_F(Patterns, TheDifferenceHoldsWhatEachSideLacks)
{
    CPtr<CAttributePattern> a = Make(), b = Make();
    a->CharFormat = b->CharFormat = Bold(true);
    a->CharFormatSet = b->CharFormatSet = true;
    {
        CDiffAttributePattern same(*a, *b);
        auto* first = CAttributePattern::FromInterface(same.GetFirstOnly());
        EXPECT_FALSE(first->StyleSet);
        EXPECT_TRUE(first->CharFormatSet);
        // Equal formats leave a format that is set but has an empty mask, so a caller must look at
        // the mask to learn whether anything differs.
        EXPECT_EQ(first->CharFormat.Mask, 0u);
        EXPECT_TRUE(first->GetDataValues().empty() && first->GetObjectValues().empty());
    }

    b->CharFormat = Bold(false);
    CPtr<CHyperLink> link(new CHyperLink(document.Get()));
    a->AddObjectValue(hyperLinkClassName, link.Get(), false);
    CDiffAttributePattern differ(*a, *b);
    // Both sides state bold but disagree, so each difference carries its own side's value: on in
    // the first, off in the second.
    EXPECT_EQ(differ.GetFirstOnly()->GetCharFormat().Flags & cfBold, cfBold);
    EXPECT_TRUE(differ.GetSecondOnly()->GetCharFormat().Defines(cfBold));
    EXPECT_EQ(differ.GetSecondOnly()->GetCharFormat().Flags & cfBold, 0u);
    std::vector<CPtr<IHyperLink>> links;
    differ.GetFirstOnly()->GetHyperLinks(links);
    EXPECT_EQ(links.size(), 1u);
    differ.GetSecondOnly()->GetHyperLinks(links);
    // The list still held the link from the first side, so this also shows that GetHyperLinks
    // clears the list it is given.
    EXPECT_TRUE(links.empty());

    CPtr<CAttributePattern> undefined = Make();
    undefined->CharFormatSet = true; // defines nothing: the second side leaves bold undefined
    CDiffAttributePattern halfway(*a, *undefined);
    // The second side never states bold, and the difference must keep it undefined and not report
    // it as off.
    EXPECT_FALSE(halfway.GetSecondOnly()->GetCharFormat().Defines(cfBold));

    CCallback elsewhere;
    CAttributePattern foreign(&elsewhere);
    // The two patterns of a comparison must share their callback, as nothing else ties them to the
    // same documents.
    EXPECT_THROW(CDiffAttributePattern(*a, foreign), Korv::CInternalError);
}

TEST_F(Patterns, UnnamedObjectsFollowTheAnchorStrips)
{
    CPtr<IBlock> block = Append(body, blockClassName);
    IAuxBody* a = block->CreateAuxBody();
    IAuxBody* b = block->CreateAuxBody();
    // Written as start and length: a lies on [0, 2) and [4, 8), b on [1, 6). The calls below take
    // start and end instead.
    CStripArray<CPtr<IAuxBody>> anchors;
    anchors.Insert(0, 8);
    anchors.AddValue(CPtr<IAuxBody>(a), 0, 2);
    anchors.AddValue(CPtr<IAuxBody>(a), 4, 4); // a second stretch of a
    anchors.AddValue(CPtr<IAuxBody>(b), 1, 5);

    CPtr<CAttributePattern> over = Make();
    over->CollectObjects(anchors, 0, 8);
    EXPECT_EQ(over->GetObjectList().size(), 2u); // each once
    over->RetainObjectsCovering(anchors, 4, 6);   // a's second stretch covers, b's does too
    EXPECT_EQ(over->GetObjectList().size(), 2u);
    over->RetainObjectsCovering(anchors, 5, 8);   // b ends at 6
    ASSERT_EQ(over->GetObjectList().size(), 1u);
    EXPECT_EQ(over->GetObjectList()[0].Get(), static_cast<Korv::IObject*>(a));
    EXPECT_TRUE(over->MatchesObjectsAt(anchors, 7));
    // A match needs the same set of objects, not just the pattern's own among them, so an extra b
    // at position 5 spoils it.
    EXPECT_FALSE(over->MatchesObjectsAt(anchors, 5)); // b is there too

    CPtr<CAttributePattern> at = Make();
    at->CollectObjectsAt(anchors, 1);
    EXPECT_EQ(at->GetObjectList().size(), 2u);
    CStripArray<CPtr<IAuxBody>> pasted;
    pasted.Insert(0, 3);
    // Writes a and b to [1, 3) of a fresh store; position 2 then carries both and matches,
    // position 0 carries nothing and does not.
    at->ApplyObjects(pasted, 1, 3, nullptr);
    EXPECT_TRUE(at->MatchesObjectsAt(pasted, 2));
    EXPECT_FALSE(at->MatchesObjectsAt(pasted, 0));
}

namespace
{
// Gives inserted text another object in its place (null: none).
class CCarried : public ITextAttribute
{
public:
    explicit CCarried(Korv::IObject* forInserted) : m_forInserted(forInserted) {}
    CPtr<Korv::IObject> GetValueForInsertedText(ITextDocument*, ITextPosition*, ITextPosition*) override
    {
        return m_forInserted;
    }

private:
    CPtr<Korv::IObject> m_forInserted;
};

class CRefusing : public IObjectCallback
{
public:
    bool AcceptsAttribute(const CUnicodeString& name, Korv::IObject*) override { return name != u"refused"; }
    Korv::IObject* TranslateObject(Korv::IObject* value, int, int) override
    {
        // Null tells the caller to leave the value out, while any other object is written in its
        // place. With dropped and swapped unset, real objects pass through unchanged.
        return value == dropped ? nullptr : value == swapped ? replacement.Get() : value;
    }
    Korv::IObject* dropped = nullptr;
    Korv::IObject* swapped = nullptr;
    CPtr<Korv::IObject> replacement{new Korv::IObject()};
};
} // namespace

TEST_F(Patterns, ObjectValuesAreReboundForInsertedText)
{
    CPtr<CParagraph> paragraph(new CParagraph());
    paragraph->ReplaceText(0, 0, u"abc", nullptr, 0);
    CPtr<ITextPosition> at0(new CTextPosition(paragraph.Get(), 0)), at2(new CTextPosition(paragraph.Get(), 2));
    CPtr<Korv::IObject> inserted(new Korv::IObject());
    CPtr<CCarried> carries(new CCarried(inserted.Get())), drops(new CCarried(nullptr));
    CPtr<Korv::IObject> plain(new Korv::IObject());
    struct Case
    {
        Korv::IObject* value;
        bool partial;
        ITextPosition* start;
        ITextPosition* end;
        // Partial entries in mid-paragraph: a text attribute is asked for its replacement, and a
        // plain object, which cannot be asked, is removed. A complete entry is kept, except at an
        // insertion point at the paragraph's start, where text attributes are asked again. The
        // range from 0 to 2 is no insertion point, so it keeps the value.
        Korv::IObject* expected; // null: the entry is gone
    } cases[] = {
        {carries.Get(), true, at2.Get(), at2.Get(), inserted.Get()},
        {drops.Get(), true, at2.Get(), at2.Get(), nullptr},
        {plain.Get(), true, at2.Get(), at2.Get(), nullptr},
        // At a paragraph's start every text attribute is asked, partial or not.
        {carries.Get(), false, at0.Get(), at0.Get(), inserted.Get()},
        {drops.Get(), false, at0.Get(), at0.Get(), nullptr},
        {carries.Get(), false, at2.Get(), at2.Get(), carries.Get()},
        {carries.Get(), false, at0.Get(), at2.Get(), carries.Get()},
        {plain.Get(), false, at0.Get(), at0.Get(), plain.Get()},
    };
    for (const Case& c : cases)
    {
        CPtr<CAttributePattern> pattern = Make();
        pattern->AddObjectValue(u"o", c.value, c.partial);
        pattern->RebindObjectValues(document.Get(), c.start, c.end, 0);
        CPtr<Korv::IObject> value;
        // Starts as true so that the check below fails unless the lookup really reports the entry
        // as complete.
        bool partial = true;
        const bool found = pattern->GetSingleObjectValue(u"o", value, partial);
        EXPECT_EQ(found ? value.Get() : nullptr, c.expected);
        EXPECT_FALSE(found && partial);
        // The original pair is remembered even when the entry was replaced or removed.
        EXPECT_TRUE(pattern->HasObjectPair(u"o", c.value)); // pairs stay
    }
}

TEST_F(Patterns, FilteringAndTranslatingObjectValues)
{
    CRefusing callback;
    CPtr<Korv::IObject> kept(new Korv::IObject()), refused(new Korv::IObject()), dropped(new Korv::IObject()),
        swapped(new Korv::IObject());
    CPtr<CAttributePattern> pattern = Make();
    pattern->AddObjectValue(u"kept", kept.Get(), false);
    pattern->AddObjectValue(u"refused", refused.Get(), false);
    pattern->AddObjectValue(u"dropped", dropped.Get(), false);
    pattern->AddObjectValue(u"swapped", swapped.Get(), false);
    // Without a callback nothing is filtered and the four entries stay.
    pattern->FilterObjectValues(nullptr);
    EXPECT_EQ(pattern->GetObjectValues().size(), 4u);
    pattern->FilterObjectValues(&callback);
    EXPECT_EQ(pattern->GetObjectValues().size(), 3u);
    // Filtering takes the refused entry away but leaves its pair remembered.
    EXPECT_TRUE(pattern->HasObjectPair(u"refused", refused.Get()));

    // Set after the filtering, so that translation is tested by the Apply call alone.
    callback.dropped = dropped.Get();
    callback.swapped = swapped.Get();
    CMapArray<CPtr<Korv::IObject>> objects;
    objects.Replace(0, 0, 4);
    Korv::CArray<CUnicodeString> names;
    pattern->ApplyObjectValues(names, objects, 1, 3, nullptr, &callback);
    // Names are reported for values actually written: the dropped one is missing, and the swapped
    // one keeps its name while its object is the replacement.
    EXPECT_EQ(Names(names), (std::vector<CUnicodeString>{u"kept", u"swapped"}));
    EXPECT_EQ(objects.GetValueAt(u"kept", 2).Get(), kept.Get());
    EXPECT_EQ(objects.GetValueAt(u"swapped", 2).Get(), callback.replacement.Get());
    // Null here means the store never got strips for this name, not that it got empty ones.
    EXPECT_EQ(objects.FindStrips(u"dropped"), nullptr);
}
