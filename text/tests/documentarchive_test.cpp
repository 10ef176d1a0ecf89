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
std::string StoreDocument(CTextDocument& document)
{
    return Store([&](Korv::CArchive& ar) { document.Serialize(ar); });
}

void LoadDocument(const std::string& bytes, CTextDocument& document)
{
    Load(bytes, [&](Korv::CArchive& ar) { document.Serialize(ar); });
}

std::u16string Text(CParagraph* paragraph)
{
    Korv::CUnicodeString text = paragraph->GetText(0, paragraph->GetLength(), 0);
    return std::u16string(text.Buffer(), static_cast<size_t>(text.Length()));
}

CParagraph* Paragraph(IBlock* block)
{
    return CBlock::FromInterface(block)->FindParagraph(false);
}

void ExpectEmpty(CTextDocument& document)
{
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
    CParagraph* p0 = Add(u"Hello world");
    CParagraph* p1 = Add(u"second line");
    CParagraph* p2 = Add(u"third");
    IStyle* heading = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Heading");
    IStyle* emphasis = document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Emphasis");
    CPtr<CBookmark> mark{new CBookmark(document.Get(), U(u"start"))};

    CRichDocument()
    {
        p0->SetStyle(heading);
        p0->SetCharStyle(emphasis, 6, 11, 0);
        p0->SetObject(bookmarkClassName, mark.Get(), 0, 5);
        p2->SetObject(bookmarkClassName, mark.Get(), 0, 2);
        CPtr<CHyperLink> link(new CHyperLink(document.Get()));
        link->SetTarget(U(u"http://example.org/"));
        p1->SetObject(hyperLinkClassName, link.Get(), 0, 6);
        CPtr<CPicture> picture(new CPicture(document.Get()));
        p1->SetObject(pictureClassName, picture.Get(), 7, 8);
        CParagraph* note = Add(
            u"first note", CBlock::FromInterface(document->CreateAuxBody(At(p0, 1).Get(), At(p0, 3).Get())));
        // A note on the note: anchored in an aux body's text.
        Add(u"inner note",
            CBlock::FromInterface(document->CreateAuxBody(At(note, 0).Get(), At(note, 5).Get())));
        Add(u"second note", CBlock::FromInterface(document->CreateAuxBody(At(p1, 2).Get(), At(p1, 4).Get())));
        Add(u"block note", CBlock::FromInterface(p2->CreateAuxBody()));
        document->SetAttribute(u"zeta", Korv::MakeObject<CHyperLink>(document.Get()).Get());
        document->SetAttribute(u"alpha", Korv::MakeObject<CBookmark>(document.Get(), U(u"whole")).Get());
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
    EXPECT_EQ(StoreDocument(*loaded), bytes);

    CBodyItem* body = loaded->GetMainBody();
    CParagraph* p0 = body->FindParagraph(false);
    ASSERT_NE(p0, nullptr);
    auto* p1 = dynamic_cast<CParagraph*>(p0->GetNext());
    ASSERT_NE(p1, nullptr);
    auto* p2 = dynamic_cast<CParagraph*>(p1->GetNext());
    ASSERT_NE(p2, nullptr);
    EXPECT_EQ(Text(p0), u"Hello world\u2029");
    EXPECT_EQ(Text(p2), u"third\u2029");
    ASSERT_NE(p0->GetStyle(), nullptr);
    EXPECT_EQ(p0->GetStyle()->GetName(), U(u"Heading"));
    EXPECT_EQ(p0->GetStyle(), loaded->GetMainBody()->GetStyleCollection()->FindStyle(U(u"Heading")));
    ASSERT_NE(p0->GetCharStyleAt(7), nullptr);
    EXPECT_EQ(p0->GetCharStyleAt(7)->GetName(), U(u"Emphasis"));
    EXPECT_EQ(loaded->GetParagraphCount(), 7);
    EXPECT_FALSE(loaded->GetSeparateLastParagraph());

    // One bookmark object on both paragraphs, known to the document by its name.
    Korv::IObject* mark = p0->GetObjectAt(bookmarkClassName, 0);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(p2->GetObjectAt(bookmarkClassName, 1), mark);
    EXPECT_TRUE(loaded->HasNamedObject(U(u"start")));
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
    EXPECT_EQ(loaded->GetAuxBodyAt(
                  CPtr<ITextPosition>(new CTextPosition(Paragraph(loaded->GetAuxBody(0)), 2)).Get(), 0),
              loaded->GetAuxBody(3));
    EXPECT_EQ(loaded->GetAuxBodyAt(CPtr<ITextPosition>(new CTextPosition(p0, 2)).Get(), 0),
              loaded->GetAuxBody(0));
    EXPECT_EQ(loaded->GetAuxBodyAt(CPtr<ITextPosition>(new CTextPosition(p1, 3)).Get(), 0),
              loaded->GetAuxBody(1));
    ASSERT_EQ(p2->GetAuxBodyCount(), 1);
    EXPECT_EQ(p2->GetAuxBody(0), loaded->GetAuxBody(2));

    // Every paragraph, notes included, has a key that follows the one before it in reading order.
    std::uint64_t key = 0;
    int keyed = 0;
    CParagraphIterator walk(p0);
    for (CParagraph* p = p0; p; p = walk.Next(0), ++keyed)
    {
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
            CRepeatObjectCollection repeat;
            repeat.SetTargetDocument(document.Get());
            repeat.WriteObject(ar, static_cast<IBlock*>(document->GetMainBody()));
        });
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
    older[0] = '\x18';
    CPtr<CTextDocument> old(new CTextDocument());
    LoadDocument(older, *old);
    ExpectEmpty(*old);
}

TEST(DocumentArchive, EveryTruncationIsABadArchiveAndLeavesAnEmptyDocument)
{
    CRichDocument rich;
    const std::string bytes = StoreDocument(*rich.document);
    // Loaded into a document with content, so that each attempt also replaces what was there.
    CRichDocument target;
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        ContainerTests::ExpectBadArchive(
            bytes.substr(0, n), [&](Korv::CArchive& ar) { target.document->Serialize(ar); },
            std::to_string(n) + " bytes");
        ExpectEmpty(*target.document);
    }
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
        std::function<void(Korv::CArchive&, CRepeatObjectCollection&)> write;
    };
    auto body = [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
    { repeat.WriteObject(ar, static_cast<IBlock*>(source->GetMainBody())); };
    auto count = [](Korv::CArchive& ar, int n) { ar.WriteCount(n); };
    // Every field of an empty document up to the flag.
    auto emptyTree = [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
    {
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
             ar.SerializeVersion(25);
             count(ar, 1);
             repeat.WriteObject(ar, static_cast<IBlock*>(paragraph.Get()));
         }},
        {"an aux-body key announced twice",
         [&](Korv::CArchive& ar, CRepeatObjectCollection&)
         {
             ar.SerializeVersion(25);
             count(ar, 0);
             count(ar, 2);
             count(ar, 7);
             count(ar, 7);
         }},
        {"an announced aux body missing from the list",
         [&](Korv::CArchive& ar, CRepeatObjectCollection& repeat)
         {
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
        CRichDocument target;
        ContainerTests::ExpectBadArchive(
            bytes, [&](Korv::CArchive& ar) { target.document->Serialize(ar); }, c.what);
        ExpectEmpty(*target.document);
    }
}
} // namespace TextTests
