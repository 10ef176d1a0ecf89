// Headers, footers and notes: their bodies, the marks pairing a note with its reference, and the
// document information's answers over an imported document.
#include "rtfimporttest.h"

#include "general/storage.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfnotereaders.h"
#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/position.h>

#include <gtest/gtest.h>

namespace
{
using RtfTest::CImportedDocument;

TEST(RtfNotes, HeadersAndFootersFillTheSectionsBodiesByIndex)
{
    // Each group belongs to the section it is written in: "\headerl" comes after "\sect", so only
    // the second section has it, and nothing carries over from the first.
    CImportedDocument imported(R"({\rtf1{\header all}{\footerf first}body\sect{\headerl even}two})");
    // Bodies left empty are dropped.
    EXPECT_EQ(imported.Dump(), "S('body'){'first'}{'all'}S('two'){'even'}");
    // The plain words share the index of the right-hand ones, 1 and 3. A word that is only the
    // start of a known one, "foot", gives -1. The first entry spells out std::pair because the
    // list's type is deduced from it.
    for (const auto& [word, index] : {std::pair{u"headerl", 0}, {u"header", 1}, {u"headerr", 1}, {u"footerl", 2},
                                      {u"footer", 3}, {u"footerr", 3}, {u"headerf", 4}, {u"footerf", 5}, {u"foot", -1}})
        EXPECT_EQ(Rtf::HeaderFooterIndex(word), index);
}

TEST(RtfNotes, PagesOfAFacingPagesDocumentTakeTheirHeaders)
{
    // One information object answers for both documents; the paragraph passed in decides which one
    // is meant.
    Rtf::CRtfDocumentInfo info;
    CImportedDocument facing(R"({\rtf1\facingp{\headerl even}{\headerr odd}body})");
    CImportedDocument plain(R"({\rtf1{\headerl even}{\headerr odd}body})");
    // A page may have no header body, so null gets its own text instead of being dumped.
    auto textOf = [](CImportedDocument& d, Text::IBlock* body) {
        return body ? WordTests::Dump(d.document.Get(), body) : std::string("null");
    };
    Text::IBlock* paragraph = facing.document->GetBody()->GetFirstChild()->GetFirstChild();
    // With "\facingp", page 2 takes "\headerl" and page 3 "\headerr", while page 1 gets no body
    // here.
    EXPECT_EQ(textOf(facing, info.GetPageHeader(paragraph, 1)), "null");
    EXPECT_EQ(textOf(facing, info.GetPageHeader(paragraph, 2)), "'even'");
    EXPECT_EQ(textOf(facing, info.GetPageHeader(paragraph, 3)), "'odd'");
    Text::IBlock* plainParagraph = plain.document->GetBody()->GetFirstChild()->GetFirstChild();
    // Without "\facingp" the even page takes "\headerr" too, and "\headerl" goes unused.
    EXPECT_EQ(textOf(plain, info.GetPageHeader(plainParagraph, 2)), "'odd'");
}

TEST(RtfNotes, NotesArePairedWithTheCharacterBeforeThem)
{
    // The reference is whatever character stands just before the note: the "#" that "\chftn"
    // makes, at offset 1, or the typed "*", at offset 3. "\ftnalt" turns the second note into an
    // endnote, so its anchor is looked up under another name.
    CImportedDocument imported(R"({\rtf1 a\chftn{\footnote\chftn one}b*{\footnote\ftnalt two}c})");
    EXPECT_EQ(imported.Dump(), "S('a#b*c'){'#one'}{'two'}");
    Text::IBody* body = imported.document->GetBody();
    ASSERT_EQ(body->GetAuxBodyCount(), 2);
    auto* first = dynamic_cast<Quillex::CFootnoteAnchor*>(imported.ObjectAt(Quillex::footnoteAnchorClassName, 1));
    auto* second = dynamic_cast<Quillex::CFootnoteAnchor*>(imported.ObjectAt(Quillex::endnoteAnchorAttributeName, 3));
    // Stops the test before a missing anchor, or one of another type, is dereferenced.
    ASSERT_TRUE(first && second);
    // Note numbers count from 0 over footnotes and endnotes together, in the order of the
    // auxiliary bodies.
    EXPECT_EQ(first->GetNoteNumber(), 0);
    // Automatic is 1 for a "\chftn" mark and 0 for a mark typed as text.
    EXPECT_EQ(first->GetAutomatic(), 1);
    EXPECT_EQ(second->GetNoteNumber(), 1);
    EXPECT_EQ(second->GetAutomatic(), 0);
    EXPECT_TRUE(imported.ObjectAt(Quillex::noteMarkAttributeName, 1));
    EXPECT_TRUE(imported.ObjectAt(Quillex::noteMarkSpecAttributeName, 1));

    Rtf::CRtfDocumentInfo info;
    // Offsets 1 and 3 hold the two references; offset 0 is plain text and must yield no body.
    for (const auto& [offset, text] : {std::pair{1, "'#one'"}, {3, "'two'"}, {0, ""}})
    {
        Korv::CPtr<Text::ITextPosition> at =
            imported.document->CreateMovedPosition(imported.document->GetStart().Get(), offset);
        Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
        info.GetAnchoredAuxBodies(at.Get(), bodies, nullptr);
        // All bodies found are joined, so a surplus one fails the comparison as a missing one
        // does.
        std::string found;
        for (const auto& b : bodies)
            found += WordTests::Dump(imported.document.Get(), b.Get());
        EXPECT_EQ(found, text) << offset;
    }
}

TEST(RtfNotes, DeletedNotesAndMarksLeaveNothing)
{
    // The note sits inside the deleted group, so both the mark and the note's body must go, and
    // the text closes up to "ab".
    CImportedDocument imported(R"({\rtf1 a{\deleted\chftn{\footnote gone}}b})");
    EXPECT_EQ(imported.Dump(), "S('ab')");
    EXPECT_EQ(imported.document->GetBody()->GetAuxBodyCount(), 0);
}

TEST(RtfNotes, ACommentIsAnchoredAndItsReplyLinkedToIt)
{
    // The id and author groups stand before the annotation they describe. The parent number is
    // relative: the reply is body 1, and 1 + -1 = 0 makes the first comment its parent. Only the
    // first comment puts a "#" into the text.
    CImportedDocument imported(R"({\rtf1 text{\*\atnid AB}{\*\atnauthor Ann}{\*\annotation first}more)"
                               R"({\*\atnauthor Bob}{\*\annotation{\*\atnparent -1}reply}})");
    EXPECT_EQ(imported.Dump(), "S('text#more'){'first'}{'reply'}");
    Text::IBody* body = imported.document->GetBody();
    ASSERT_EQ(body->GetAuxBodyCount(), 2);
    auto* anchor = dynamic_cast<Quillex::CIntStorage*>(imported.ObjectAt(Quillex::commentAnchorAttributeName, 4));
    ASSERT_TRUE(anchor);
    // The anchor stores the index of the comment's auxiliary body, and the "#" carrying it is at
    // offset 4, right after "text".
    EXPECT_EQ(anchor->value, 0);
    Text::IAuxBody* first = body->GetAuxBody(0);
    Text::IAuxBody* reply = body->GetAuxBody(1);
    auto* author = dynamic_cast<Rtf::CDestinationStorage*>(
        first->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnauthor"));
    ASSERT_TRUE(author);
    EXPECT_EQ(author->record.text.Std(), "Ann");
    EXPECT_TRUE(first->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnid"));
    // The first annotation uses up the id, so a reply without one of its own must not inherit it.
    EXPECT_FALSE(reply->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnid"));
    auto* parent = dynamic_cast<Quillex::CIntStorage*>(
        reply->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnparent"));
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->value, 0);
    auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(reply->GetAttribute(Quillex::commentPartAttributeName));
    ASSERT_TRUE(part);
    // The index kept with the body matches its place among the auxiliary bodies.
    EXPECT_EQ(part->GetIndex(), 1);
    EXPECT_EQ(part->GetPartKind(), Rtf::apComment);
}

// Marks and notes with nothing to refer to, and headers where no section can be made.
TEST(RtfNotes, MisplacedGroupsAreDamage)
{
    // The first note has no character before it at all. The second follows "\par", so its new
    // paragraph is still empty, and the "a" of the previous one does not count. The third case
    // puts a header inside a note.
    for (const char* rtf : {R"({\rtf1{\footnote x}})", R"({\rtf1 a\par{\footnote x}})", R"({\rtf1 a{\footnote{\header h}}})"})
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { CImportedDocument imported(rtf); })) << rtf;
}
} // namespace
