// The document archive: a document with styles, character styles, aux bodies anchored at text and
// at blocks, attribute objects and attributes of its own stores, loads and stores again to the
// same bytes; damaged archives are refused and leave an empty document behind.
#include "containertesthelpers.h"
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/auxbody.h"
#include "engine/documentimpl.h"
#include "engine/paragraphimpl.h"
#include "engine/paragraphiterator.h"
#include "engine/repeatobjectcollection.h"

#include <text/attributeobjects.h>
#include <text/style.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

using namespace Text;
using Korv::CPtr;

namespace TextTests
{
namespace
{
// CTextDocument::Serialize serves both directions; the archive that Store or Load makes decides
// whether it writes or reads.
std::string StoreDocument(CTextDocument& document)
{
    return Store([&](Korv::CArchive& ar) { document.Serialize(ar); });
}

// The target need not be empty: what it held before is replaced, and a failed load leaves it empty
// too.
void LoadDocument(const std::string& bytes, CTextDocument& document)
{
    Load(bytes, [&](Korv::CArchive& ar) { document.Serialize(ar); });
}

// GetLength counts the closing mark, so the result ends in U+2029: "third" comes back as six
// characters.
std::u16string Text(CParagraph* paragraph)
{
    Korv::CUnicodeString text = paragraph->GetText(0, paragraph->GetLength(), 0);
    return std::u16string(text.Buffer(), static_cast<size_t>(text.Length()));
}

// Gives the first paragraph inside the block. The aux bodies of these tests hold one paragraph
// each, so that is their whole text.
CParagraph* Paragraph(IBlock* block)
{
    return CBlock::FromInterface(block)->FindParagraph(false);
}

void ExpectEmpty(CTextDocument& document)
{
    // An empty document still has a main body, so a null one is a failure. The ASSERT leaves this
    // helper alone; the calling test goes on.
    ASSERT_NE(document.GetBody(), nullptr);
    EXPECT_TRUE(document.IsEmpty());
    EXPECT_EQ(document.GetAuxBodyCount(), 0);
    EXPECT_EQ(document.GetAttributeCount(), 0);
    EXPECT_EQ(document.GetNamedObjects().GetCount(), 0);
    EXPECT_EQ(document.GetParagraphCount(), 0);
}

// Three paragraphs in the main body, the first styled and carrying a bookmark and a character
// style, the second a hyperlink and a picture; two notes anchored at the text, one aux body
// anchored at the third paragraph; two attributes of the document itself.
struct CRichDocument : CParagraphDocument
{
    // The paragraphs are added by member initializers, which run in the order of declaration, so
    // moving these lines would change the reading order.
    CParagraph* p0 = Add(u"Hello world");
    CParagraph* p1 = Add(u"second line");
    CParagraph* p2 = Add(u"third");
    IStyle* heading = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Heading");
    IStyle* emphasis = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Emphasis");
    // One object for two paragraphs, so that loading can be checked to give back one shared
    // bookmark and not two equal ones.
    CPtr<CBookmark> mark{new CBookmark(document.Get(), U(u"start"))};

    CRichDocument()
    {
        p0->SetStyle(heading);
        // Ranges are half-open: [6, 11) is "world", the second word of the text.
        p0->SetCharStyle(emphasis, 6, 11, 0);
        p0->SetObject(bookmarkClassName, mark.Get(), 0, 5);
        // The same bookmark again, now over "th" of the third paragraph.
        p2->SetObject(bookmarkClassName, mark.Get(), 0, 2);
        CPtr<CHyperLink> link(new CHyperLink(document.Get()));
        link->SetTarget(U(u"http://example.org/"));
        // [0, 6) is "second"; the picture below takes [7, 8), the single character after the
        // space, so the two do not touch.
        p1->SetObject(hyperLinkClassName, link.Get(), 0, 6);
        CPtr<CPicture> picture(new CPicture(document.Get()));
        p1->SetObject(pictureClassName, picture.Get(), 7, 8);
        // The anchor is [1, 3) in the first paragraph, inside the bookmark's [0, 5), so different
        // kinds of attributes overlap on the same characters.
        CParagraph* note = Add(
            u"first note", CBlock::FromInterface(document->CreateAuxBody(At(p0, 1).Get(), At(p0, 3).Get())));
        // A note on the note: anchored in an aux body's text.
        Add(u"inner note",
            CBlock::FromInterface(document->CreateAuxBody(At(note, 0).Get(), At(note, 5).Get())));
        // Created after the inner note but expected ahead of it in the list, so the list of aux
        // bodies does not follow the order of creation.
        Add(u"second note", CBlock::FromInterface(document->CreateAuxBody(At(p1, 2).Get(), At(p1, 4).Get())));
        // Without positions the aux body is anchored at the block itself, and the paragraph lists
        // it as its own.
        Add(u"block note", CBlock::FromInterface(p2->CreateAuxBody()));
        document->SetAttribute(u"zeta", Korv::MakeObject<CHyperLink>(document.Get()).Get());
        // A bookmark held by the document itself registers its name as well; the test looks for
        // "whole" after loading.
        document->SetAttribute(u"alpha", Korv::MakeObject<CBookmark>(document.Get(), U(u"whole")).Get());
        // A new document has this flag set, so clearing it shows whether the stored value is
        // really read back.
        document->SetSeparateLastParagraph(false);
    }
};
} // namespace

TEST(DocumentArchive, ARichDocumentStoresLoadsAndStoresToTheSameBytes)
{
    CRichDocument rich;
    const std::string bytes = StoreDocument(*rich.document);
    CPtr<CTextDocument> loaded(new CTextDocument());
    LoadDocument(bytes, *loaded);
    // Equal bytes show that nothing written was lost on the way through the loaded document. They
    // cannot show a mistake that storing and loading share, which is why the content is checked
    // piece by piece below.
    EXPECT_EQ(StoreDocument(*loaded), bytes);

    CBodyItem* body = loaded->GetMainBody();
    CParagraph* p0 = body->FindParagraph(false);
    ASSERT_NE(p0, nullptr);
    // The cast gives null for a missing sibling or another kind of block, and the ASSERT stops the
    // test before the pointer is used.
    auto* p1 = dynamic_cast<CParagraph*>(p0->GetNext());
    ASSERT_NE(p1, nullptr);
    auto* p2 = dynamic_cast<CParagraph*>(p1->GetNext());
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(Text(p0), u"Hello world\u2029");
    EXPECT_EQ(Text(p2), u"third\u2029");
    ASSERT_NE(p0->GetStyle(), nullptr);
    EXPECT_EQ(p0->GetStyle()->GetName(), U(u"Heading"));
    // Compares pointers: the paragraph must refer to the style in the loaded document's own
    // collection, not to a separate style with the same name.
    EXPECT_EQ(p0->GetStyle(), loaded->GetMainBody()->GetStyleCollection()->FindStyle(U(u"Heading")));
    // Offset 7 lies inside the styled [6, 11).
    ASSERT_NE(p0->GetCharStyleAt(7), nullptr);
    EXPECT_EQ(p0->GetCharStyleAt(7)->GetName(), U(u"Emphasis"));
    // Three paragraphs of the main body and one in each of the four aux bodies.
    EXPECT_EQ(loaded->GetParagraphCount(), 7);
    EXPECT_FALSE(loaded->GetSeparateLastParagraph());

    // One bookmark object on both paragraphs, known to the document by its name.
    Korv::IObject* mark = p0->GetObjectAt(bookmarkClassName, 0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(p2->GetObjectAt(bookmarkClassName, 1), mark);
    EXPECT_TRUE(loaded->HasNamedObject(U(u"start")));
    // Offset 3 is inside the link's [0, 6).
    auto* link = dynamic_cast<IHyperLink*>(p1->GetObjectAt(hyperLinkClassName, 3));
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetTarget(), U(u"http://example.org/"));
    EXPECT_NE(dynamic_cast<IPicture*>(p1->GetObjectAt(pictureClassName, 7)), nullptr);

    // The notes in their order, each found at its anchor; the block's aux body anchored there.
    // In the source's order: the note on the note was listed after the main body's notes.
    ASSERT_EQ(loaded->GetAuxBodyCount(), 4);
    EXPECT_EQ(Text(Paragraph(loaded->GetAuxBody(0))), u"first note\u2029");
    EXPECT_EQ(Text(Paragraph(loaded->GetAuxBody(1))), u"second note\u2029");
    EXPECT_EQ(Text(Paragraph(loaded->GetAuxBody(2))), u"block note\u2029");
    EXPECT_EQ(Text(Paragraph(loaded->GetAuxBody(3))), u"inner note\u2029");
    // The place is inside the first note, at offset 2 of the anchor [0, 5), so this finds the note
    // on the note.
    EXPECT_EQ(loaded->GetAuxBodyAt(
                  CPtr<ITextPosition>(new CTextPosition(Paragraph(loaded->GetAuxBody(0)), 2)).Get(), 0),
              loaded->GetAuxBody(3));
    // Offset 2 lies in the anchor [1, 3) of the first paragraph; the next check uses offset 3 in
    // [2, 4) of the second.
    EXPECT_EQ(loaded->GetAuxBodyAt(CPtr<ITextPosition>(new CTextPosition(p0, 2)).Get(), 0),
              loaded->GetAuxBody(0));
    EXPECT_EQ(loaded->GetAuxBodyAt(CPtr<ITextPosition>(new CTextPosition(p1, 3)).Get(), 0),
              loaded->GetAuxBody(1));
    // The aux body anchored at the block has to be the same object in the paragraph's list and in
    // the document's.
    ASSERT_EQ(p2->GetAuxBodyCount(), 1);
    EXPECT_EQ(p2->GetAuxBody(0), loaded->GetAuxBody(2));

    // Every paragraph, notes included, has a key that follows the one before it in reading order.
    std::uint64_t key = 0;
    int keyed = 0;
    CParagraphIterator walk(p0);
    // The walk starts in the main body and goes on into the aux bodies, which is why the count
    // below is seven and not three.
    for (CParagraph* p = p0; p; p = walk.Next(0), ++keyed)
    {
        // Strictly greater, starting from zero: a key of zero or one used twice fails here.
        EXPECT_GT(p->GetOrderKey(), key);
        key = p->GetOrderKey();
    }
    EXPECT_EQ(keyed, 7);

    ASSERT_EQ(loaded->GetAttributeCount(), 2);
    EXPECT_NE(dynamic_cast<IHyperLink*>(loaded->GetAttribute(U(u"zeta"))), nullptr);
    EXPECT_TRUE(loaded->HasNamedObject(U(u"whole")));
}

TEST(DocumentArchive, ANewDocumentWritesItsFieldsInOrder)
{
    CPtr<CTextDocument> document(new CTextDocument());
    const std::string bytes = StoreDocument(*document);
    // The body's own record, as the block archive writes it.
    const std::string bodyRecord = Store(
        [&](Korv::CArchive& ar)
        {
            // A fresh collection, as in a real store, because the body is the first object written
            // and its record must number objects from the same start.
            CRepeatObjectCollection repeat;
            repeat.SetTargetDocument(document.Get());
            repeat.WriteObject(ar, static_cast<IBlock*>(document->GetMainBody()));
        });
    // 0x19 is version 25. Two counts of zero follow, four bytes each, for the named objects and
    // the aux-body keys; then the body's record, two more zero counts, the flag as a byte of 1 and
    // a zero count of attributes.
    const std::string expected = std::string("\x19", 1) + std::string(8, '\0') + bodyRecord +
                                 std::string(8, '\0') + std::string("\x01", 1) + std::string(4, '\0');
    EXPECT_EQ(Hex(bytes), Hex(expected));

    CPtr<CTextDocument> loaded(new CTextDocument());
    LoadDocument(bytes, *loaded);
    ExpectEmpty(*loaded);
    EXPECT_TRUE(loaded->GetSeparateLastParagraph());
    EXPECT_EQ(StoreDocument(*loaded), bytes);

    // An older version reads the same fields.
    std::string older = bytes;
    // 0x18 is 24, one below the version written now; every other byte stays the same.
    older[0] = '\x18';
    CPtr<CTextDocument> old(new CTextDocument());
    LoadDocument(older, *old);
    ExpectEmpty(*old);
}

TEST(DocumentArchive, AGoldenArchiveWithEightBitNamesLoadsAndStoresToTheSameBytes)
{
    // One paragraph with a bookmark on its first word and a hyperlink, under a Cyrillic attribute
    // name, on its last. The golden bytes were written by this engine and checked by hand: every
    // attribute name is an 8-bit string, "ZVK.Text.BM" byte for byte and the Cyrillic name in
    // UTF-8, each written once and then referred to by its index.
    const std::u16string linkName = u"\u0421\u0441\u044b\u043b\u043a\u0430";
    // Eleven characters and the mark: the first word is [0, 6), the comma and the space are 6 and
    // 7, the last word is [8, 11).
    CParagraphDocument source;
    CParagraph* paragraph = source.Add(u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440");
    paragraph->SetObject(bookmarkClassName, Korv::MakeObject<CBookmark>(source.document.Get(), U(u"greeting")).Get(), 0, 6);
    CPtr<CHyperLink> link(new CHyperLink(source.document.Get()));
    link->SetTarget(U(u"http://example.org/"));
    paragraph->SetObject(U(linkName), link.Get(), 8, 11);
    const std::string golden = TestSupport::Bytes(
        "19 01 00 00 00 01 00 00 00 0B 5A 00 56 00 4B 00 2E 00 54 00 65 00 78 00 74 00 2E 00 42 00 4D 00 "
        "08 67 00 72 00 65 00 65 00 74 00 69 00 6E 00 67 00 00 00 00 00 00 00 00 00 02 00 00 00 0D 5A 00 "
        "56 00 4B 00 2E 00 54 00 65 00 78 00 74 00 2E 00 42 00 6F 00 64 00 79 00 01 03 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 04 00 00 00 12 "
        "5A 00 56 00 4B 00 2E 00 54 00 65 00 78 00 74 00 2E 00 50 00 61 00 72 00 61 00 67 00 72 00 61 00 "
        "70 00 68 00 0C 1F 04 40 04 38 04 32 04 35 04 42 04 2C 00 20 00 3C 04 38 04 40 04 29 20 0C 00 00 "
        "00 00 00 00 00 0C 00 00 00 00 00 00 00 0C 00 00 00 02 00 00 00 01 0B 5A 56 4B 2E 54 65 78 74 2E "
        "42 4D 0C 00 00 00 01 00 00 00 00 00 00 00 06 00 00 00 01 00 00 00 03 0C D0 A1 D1 81 D1 8B D0 BB "
        "D0 BA D0 B0 0C 00 00 00 01 00 00 00 08 00 00 00 0B 00 00 00 05 00 00 00 0D 5A 00 56 00 4B 00 2E "
        "00 54 00 65 00 78 00 74 00 2E 00 48 00 52 00 45 00 46 00 13 68 00 74 00 74 00 70 00 3A 00 2F 00 "
        "2F 00 65 00 78 00 61 00 6D 00 70 00 6C 00 65 00 2E 00 6F 00 72 00 67 00 2F 00 00 00 00 00 01 00 "
        "00 00 0C 00 00 00 00 01 00 00 00 0C 00 00 00 00 00 00 00 00 01 00 00 00 0C 00 00 00 00 00 00 00 "
        "01 00 00 00 0C 00 00 00 00 00 00 00 01 00 00 00 0C 00 00 00 00 00 00 00 01 00 00 00 0C 00 00 00 "
        "00 00 00 00 01 00 00 00 0C 00 00 00 00 00 00 00 0C 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
        "00 00 00 00 00 00 00 00 00 00 00 00 00 00 01 00 00 00 00");
    // Comparing the hex form makes a mismatch readable, since the bytes include zeros and other
    // control characters.
    EXPECT_EQ(Hex(StoreDocument(*source.document)), Hex(golden));
    // The byte 0x0B in front is the length, 11, of the 8-bit name that follows.
    EXPECT_NE(golden.find("\x0BZVK.Text.BM"), std::string::npos);
    // The length here counts bytes, not letters: six Cyrillic letters take two bytes each in
    // UTF-8, which gives 12, or 0x0C.
    EXPECT_NE(golden.find("\x0C" + U(linkName).ToUtf8()), std::string::npos);

    CPtr<CTextDocument> loaded(new CTextDocument());
    // Reads the fixed bytes, not freshly stored ones, so a change made alike to writing and
    // reading would still show.
    LoadDocument(golden, *loaded);
    CParagraph* p = loaded->GetMainBody()->FindParagraph(false);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(Text(p), u"\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440\u2029");
    auto* mark = dynamic_cast<IBookmark*>(p->GetObjectAt(bookmarkClassName, 2));
    ASSERT_NE(mark, nullptr);
    EXPECT_TRUE(loaded->HasNamedObject(U(u"greeting")));
    auto* loadedLink = dynamic_cast<IHyperLink*>(p->GetObjectAt(U(linkName), 9));
    ASSERT_NE(loadedLink, nullptr);
    EXPECT_EQ(loadedLink->GetTarget(), U(u"http://example.org/"));
    // Offset 7 is the space just before the link, so a range loaded one character too early fails
    // here.
    EXPECT_EQ(p->GetObjectAt(U(linkName), 7), nullptr);
    EXPECT_EQ(Hex(StoreDocument(*loaded)), Hex(golden));
}

TEST(DocumentArchive, EveryTruncationIsABadArchiveAndLeavesAnEmptyDocument)
{
    CRichDocument rich;
    const std::string bytes = StoreDocument(*rich.document);
    // Loaded into a document with content, so that each attempt also replaces what was there.
    CRichDocument target;
    // Cuts the archive at each length from zero to one byte short; the full length is left for the
    // good load at the end.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        // The length goes into the message, so a failure names the exact cut.
        ContainerTests::ExpectBadArchive(
            bytes.substr(0, n), [&](Korv::CArchive& ar) { target.document->Serialize(ar); },
            std::to_string(n) + " bytes");
        ExpectEmpty(*target.document);
    }
    // The document that refused every shorter archive must still take the whole one; anything left
    // over from a failed load would show in the bytes.
    LoadDocument(bytes, *target.document);
    EXPECT_EQ(StoreDocument(*target.document), bytes);
}

TEST(DocumentArchive, DamagedArchivesAreRefused)
{
    CPtr<CTextDocument> source(new CTextDocument());
    CPtr<CParagraph> paragraph(new CParagraph());
    struct CCase
    {
        const char* what;
        // Writes one archive by hand, field by field, up to its damage. Each case gets a new
        // collection, so object numbers start afresh.
        std::function<void(Korv::CArchive&, CRepeatObjectCollection&)> write;
    };
    // Called twice with one collection, this writes the same object twice; the case that lists the
    // main body as an aux body uses that.
    auto body = [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
    { repeat.WriteObject(ar, static_cast<IBlock*>(source->GetMainBody())); };
    auto count = [](Korv::CArchive& ar, int n) { ar.WriteCount(n); };
    // Every field of an empty document up to the flag.
    auto emptyTree = [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
    {
        // Stops just before the flag, so that the cases built on it can choose the flag and the
        // attribute count themselves.
        ar.SerializeVersion(25);
        count(ar, 0);
        count(ar, 0);
        body(ar, repeat);
        count(ar, 0);
        count(ar, 0);
    };
    const std::vector<CCase> cases = {
        {"a newer version", [&](Korv::CArchive& ar, CRepeatObjectCollection&) { ar.SerializeVersion(26); }},
        {"a paragraph as the main body",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // The fields before the body are valid, so the refusal has to come from the kind of
             // object found in its place.
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 0);
             repeat.WriteObject(ar, static_cast<IBlock*>(paragraph.Get()));
         }},
        {"no main body",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 0);
             repeat.WriteObject(ar, nullptr);
         }},
        {"a named object that is no text attribute",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // One named object is announced, and a block follows where a text attribute is
             // expected.
             ar.SerializeVersion(25);
             count(ar, 1);
             repeat.WriteObject(ar, static_cast<IBlock*>(paragraph.Get()));
         }},
        {"an aux-body key announced twice",
         [&](Korv::CArchive& ar, CRepeatObjectCollection&)
         {
             // Two keys are announced and both are 7; the archive ends there, with no body after
             // them.
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 2);
             count(ar, 7);
             count(ar, 7);
         }},
        {"an announced aux body missing from the list",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // Key 9 is announced before the body, but the list after the body is empty, so the
             // announced aux body never turns up.
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 1);
             count(ar, 9);
             body(ar, repeat);
             count(ar, 0);
             count(ar, 0);
         }},
        {"the main body listed as an aux body",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // One key is announced and one aux body is listed, so the counts agree; the object
             // listed is the main body, which cannot be both.
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 1);
             count(ar, 1);
             body(ar, repeat);
             count(ar, 0);
             count(ar, 1);
             body(ar, repeat);
         }},
        {"a flag byte above 1",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             emptyTree(ar, repeat);
             ar << std::uint8_t(2);
             count(ar, 0);
         }},
        {"an attribute count beyond the data",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
             // Claims 1000 attributes and ends there, so the count has to fail as a damaged
             // archive when the data runs out.
             emptyTree(ar, repeat);
             ar << true;
             count(ar, 1000);
         }},
    };
    for (const CCase& c : cases)
    {
        const std::string bytes = Store(
            [&](Korv::CArchive& ar)
            {
                CRepeatObjectCollection repeat;
                repeat.SetTargetDocument(source.Get());
                c.write(ar, repeat);
            });
        // A new target with content for each case, so that every refusal has something to clear
        // away.
        CRichDocument target;
        ContainerTests::ExpectBadArchive(
            bytes, [&](Korv::CArchive& ar) { target.document->Serialize(ar); }, c.what);
        ExpectEmpty(*target.document);
    }
}
} // namespace TextTests
