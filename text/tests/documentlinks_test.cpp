// Attributed copies of document ranges, and hyperlinks, bookmarks and pictures created over the
// text and found again.
#include "document_helpers.h"

#include <text/attributedrange.h>
#include <text/attributeobjects.h>
#include <text/undo.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
struct DocumentLinks : CRangeDocument
{
};

TEST_F(DocumentLinks, AttributedCopiesSpanParagraphs)
{
    // P0 "abcd" whole (mark included) and the first three of P1 "efg".
    CPtr<IAttributedRange> range = doc->CopyAttributedRange(Pos(0).Get(), Pos(8).Get());
    EXPECT_EQ(range->GetLength(), 8);
    EXPECT_EQ(doc->CopyAttributedRange(Pos(3).Get(), Pos(3).Get())->GetLength(), 0);
    CPtr<IAttributedRange> of = doc->CopyAttributedRangeOf(Range(2, 7).Get());
    EXPECT_EQ(of->GetLength(), 5);
    // From P0's end: the copy starts with P1.
    EXPECT_EQ(doc->CopyAttributedRange(At(p0, 5).Get(), Pos(7).Get())->GetLength(), 2);
    EXPECT_THROW(doc->CopyAttributedRange(nullptr, Pos(2).Get()), Korv::CInternalError);
}

TEST_F(DocumentLinks, OverlappingHyperlinksAnswerByTheLaterStrip)
{
    CParagraph* p = Add(u"0123456789abcdefghij");
    IHyperLink* first = doc->CreateHyperLink(At(p, 0).Get(), At(p, 10).Get());
    IHyperLink* second = doc->CreateHyperLink(At(p, 5).Get(), At(p, 15).Get());
    first->SetTarget(U(u"http://one"));
    EXPECT_EQ(doc->GetHyperLink(At(p, 7).Get()), second);
    EXPECT_EQ(doc->GetHyperLink(At(p, 2).Get()), first);
    EXPECT_EQ(doc->GetHyperLink(At(p, 16).Get()), nullptr);
    auto offsets = [&](ITextRange* range)
    { return std::pair(range->GetStart()->GetOffset(), range->GetEnd()->GetOffset()); };
    EXPECT_EQ(offsets(first->GetRange(nullptr).Get()), std::pair(0, 10));
    EXPECT_EQ(offsets(second->GetRange(nullptr).Get()), std::pair(5, 15));
    EXPECT_EQ(first->GetTarget(), U(u"http://one"));
    EXPECT_EQ(doc->GetBookmark(At(p, 2).Get()), nullptr);
    EXPECT_THROW(doc->GetHyperLink(nullptr), Korv::CInternalError);
}

TEST_F(DocumentLinks, BookmarksFollowTheirText)
{
    IBookmark* mark = doc->CreateBookmark(Pos(1).Get(), Pos(3).Get(), U(u"Here"));
    EXPECT_EQ(mark->GetName(), U(u"Here"));
    EXPECT_EQ(doc->GetBookmark(Pos(2).Get()), mark);
    EXPECT_TRUE(doc->HasNamedObject(U(u"Here")));
    EXPECT_FALSE(doc->HasNamedObject(U(u"here")));
    // One bookmark across paragraphs is one named object.
    doc->CreateBookmark(Pos(3).Get(), Pos(7).Get(), U(u"Across"));
    EXPECT_TRUE(doc->HasNamedObject(U(u"Across")));
    // The document does not keep names unique: a second bookmark of a name is its own.
    IBookmark* next = doc->CreateBookmark(Pos(3).Get(), Pos(4).Get(), U(u"Here"));
    EXPECT_EQ(doc->GetBookmark(Pos(3).Get()), next);
    IBookmark* again = doc->CreateBookmark(Pos(10).Get(), Pos(12).Get(), U(u"Here"));
    EXPECT_NE(again, mark);
    EXPECT_EQ(doc->GetBookmark(Pos(11).Get()), again);
    doc->ReplaceText(U(u""), Pos(10).Get(), Pos(12).Get(), nullptr, 0);
    doc->ReplaceText(U(u""), Pos(1).Get(), Pos(3).Get(), nullptr, 0);
    // The name stays while any bookmark of it is left.
    EXPECT_TRUE(doc->HasNamedObject(U(u"Here")));
    EXPECT_EQ(doc->GetBookmark(Pos(1).Get()), next);
    doc->ReplaceText(U(u""), Pos(1).Get(), Pos(2).Get(), nullptr, 0);
    EXPECT_FALSE(doc->HasNamedObject(U(u"Here")));
    EXPECT_TRUE(doc->HasNamedObject(U(u"Across")));
}

TEST_F(DocumentLinks, PicturesAreOneCharacterOfTheirOwn)
{
    const int before = p1->GetLength();
    IPicture* picture = doc->InsertPicture(At(p1, 1).Get());
    EXPECT_EQ(p1->GetLength(), before + 1);
    EXPECT_EQ(p1->GetTextRef()[1], objectReplacementChar);
    EXPECT_EQ(doc->GetPicture(At(p1, 1).Get()), picture);
    EXPECT_EQ(doc->GetPicture(At(p1, 0).Get()), nullptr);
    EXPECT_EQ(doc->GetPicture(At(p1, 2).Get()), nullptr);
    CPtr<Korv::IObject> image(new Korv::IObject());
    picture->SetImage(image.Get());
    EXPECT_EQ(picture->GetImage(), image.Get());
    // A picture is set exclusively: a second one over the same character replaces it.
    IPicture* other = doc->InsertPicture(At(p1, 1).Get());
    EXPECT_EQ(doc->GetPicture(At(p1, 1).Get()), other);
    EXPECT_EQ(doc->GetPicture(At(p1, 2).Get()), picture);
    EXPECT_THROW(doc->InsertPicture(nullptr), Korv::CInternalError);
}

// Over no text nothing would hold the new object: the caller never gets a released one.
TEST_F(DocumentLinks, EmptyRangesAreRefused)
{
    EXPECT_THROW(doc->CreateHyperLink(Pos(2).Get(), Pos(2).Get()), Korv::CInternalError);
    EXPECT_THROW(doc->CreateBookmark(Pos(2).Get(), Pos(2).Get(), U(u"B")), Korv::CInternalError);
    // The end of one paragraph and the start of the next cover nothing either.
    EXPECT_THROW(doc->CreateHyperLink(At(p0, 5).Get(), At(p1, 0).Get()), Korv::CInternalError);
    EXPECT_FALSE(doc->HasNamedObject(U(u"B")));
    EXPECT_THROW(doc->CreateHyperLink(nullptr, Pos(2).Get()), Korv::CInternalError);
}

TEST_F(DocumentLinks, AnotherObjectUnderTheNameIsAnInternalError)
{
    CPtr<Korv::IObject> plain(new Korv::IObject());
    doc->SetObjectAttribute(hyperLinkClassName, plain.Get(), Pos(0).Get(), Pos(2).Get());
    EXPECT_THROW(doc->GetHyperLink(Pos(1).Get()), Korv::CInternalError);
}

TEST_F(DocumentLinks, UndoingTheCreationReleasesTheObject)
{
    CKeepingReceiver* receiver = new CKeepingReceiver();
    document->SetUndoReceiver(receiver);
    doc->CreateBookmark(Pos(1).Get(), Pos(3).Get(), U(u"Gone"));
    doc->InsertPicture(Pos(6).Get());
    CPtr<IUndoReceiver> kept = document->DetachUndoReceiver();
    receiver->UndoAll();
    EXPECT_FALSE(doc->HasNamedObject(U(u"Gone")));
    EXPECT_EQ(doc->GetBookmark(Pos(2).Get()), nullptr);
    EXPECT_EQ(p1->GetTextRef(), U(u"efg\u2029"));
}
} // namespace
