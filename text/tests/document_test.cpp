/*
 * Checks a text document as a whole: what a new one holds, its default formats, the hook for an
 * undo receiver, replacement of the main body, notices to listeners and attributes of its own. The
 * fixture adds a tracing listener to a fresh document before each test and removes it afterwards
 * if the document still exists. Listener and receiver write into one shared trace, so a test can
 * compare the order of their notices. Blocks appear there under names that the test has to
 * register before the notice comes.
 */
#include "blocktree_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/documentimpl.h"

#include <text/body.h>
#include <text/position.h>

#include <gtest/gtest.h>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// The trace and the name table are declared before the listener because it is constructed from
// them.
struct Document : testing::Test
{
    CTrace trace;
    CNames names;
    CTraceListener listener{trace, names, "doc"};
    CPtr<CTextDocument> document{new CTextDocument()};

    void SetUp() override { document->AddListener(&listener); }
    void TearDown() override
    {
        // A test may already have dropped the document, and then there is nothing to remove the
        // listener from.
        if (document)
            document->RemoveListener(&listener);
    }
    // The returned pointer keeps the block alive until a parent takes it. A call such as
    // AppendChild(Paragraph("p").Get()) relies on the temporary lasting to the end of the
    // statement.
    CPtr<CBlock> Paragraph(const std::string& name)
    {
        CPtr<CBlock> p(new CCountedParagraph());
        names.names.emplace_back(p.Get(), name);
        return p;
    }
};
} // namespace

TEST_F(Document, ANewDocumentHasAnEmptyMainBody)
{
    CPtr<ITextDocument> made = Korv::CreateObject<ITextDocument>(textDocumentClassName);
    ASSERT_NE(made->GetBody(), nullptr);
    EXPECT_TRUE(made->IsEmpty());
    EXPECT_EQ(made->GetStart(), nullptr);
    EXPECT_EQ(made->GetEnd(), nullptr);
    EXPECT_EQ(made->GetParagraphLimit(), -1);
    EXPECT_EQ(made->GetAuxBodyCount(), 0);
    EXPECT_TRUE(made->GetBody()->HasStyleCollection());
    EXPECT_EQ(made->GetBody()->GetDocument(), made.Get());
    EXPECT_TRUE(CTextDocument::FromInterface(made.Get()).GetMainBody()->IsAttached());
    // A document is valid for itself but not for another one, even when both are empty.
    EXPECT_TRUE(document->IsValidFor(document.Get()));
    EXPECT_FALSE(document->IsValidFor(made.Get()));
}

TEST_F(Document, DefaultFormats)
{
    CCharFormat proportional = document->GetDefaultCharFormat(0);
    EXPECT_EQ(proportional.FontName, u"Times New Roman");
    EXPECT_EQ(proportional.Size.Unit, 3);
    EXPECT_EQ(proportional.Size.Value, 12);
    EXPECT_EQ(proportional.Flags, 0u);
    EXPECT_EQ(proportional.Mask, 0x030000FFu);
    CCharFormat fixed = document->GetDefaultCharFormat(1);
    EXPECT_EQ(fixed.FontName, u"Courier New");
    EXPECT_EQ(fixed.Size.Unit, 0);
    EXPECT_EQ(fixed.Mask, 0x01000000u);
    CBlockFormat block = document->GetDefaultBlockFormat(0);
    CBlockFormat expected;
    // Comparing whole formats also checks that every other compared field stays at its default.
    expected.Mask = 0x4000;
    EXPECT_EQ(block, expected);
    // Character formats were read at 0 and 1 and the block format at 0, so these are the first
    // indexes past each.
    EXPECT_THROW(document->GetDefaultCharFormat(2), Korv::CInternalError);
    EXPECT_THROW(document->GetDefaultBlockFormat(1), Korv::CInternalError);
}

TEST_F(Document, UndoReceiverHook)
{
    CPtr<CTraceReceiver> receiver(new CTraceReceiver(trace));
    EXPECT_THROW(document->SetUndoReceiver(nullptr), Korv::CInternalError);
    document->SetUndoReceiver(receiver.Get());
    // Even the same receiver is refused while one is set; a change of receiver has to go through
    // DetachUndoReceiver, which hands the old one back.
    EXPECT_THROW(document->SetUndoReceiver(receiver.Get()), Korv::CInternalError);
    EXPECT_EQ(document->GetUndoReceiver(), receiver.Get());
    CPtr<IUndoReceiver> detached = document->DetachUndoReceiver();
    EXPECT_EQ(detached.Get(), receiver.Get());
    EXPECT_EQ(document->GetUndoReceiver(), nullptr);
    document->GetMainBody()->AppendChild(Paragraph("p").Get());
    EXPECT_TRUE(receiver->events.empty()); // nothing is recorded without a receiver
}

TEST_F(Document, DestructionTellsTheReceiverBeforeTheBlocksGo)
{
    CPtr<CTraceReceiver> receiver(new CTraceReceiver(trace));
    document->GetMainBody()->AppendChild(Paragraph("p").Get());
    // The receiver comes after the append, so any event found at the end could come from the
    // destruction alone.
    document->SetUndoReceiver(receiver.Get());
    names.names.emplace_back(document->GetMainBody(), "body");
    trace.clear();
    document.Reset();
    // The receiver hears first, while the tree still stands; then the child leaves its body, and
    // last the body leaves the document.
    EXPECT_EQ(trace, (CTrace{"receiver source destroyed", "doc detached body/p", "doc detached null/body"}));
    EXPECT_TRUE(receiver->events.empty());
}

TEST_F(Document, CreateBodyReplacesTheMainBody)
{
    CBodyItem* old = document->GetMainBody();
    names.names.emplace_back(old, "old");
    // Holding the old body lets the test ask it for its state after the replacement, and keeps its
    // address from being reused for the new one.
    CPtr<CBodyItem> keepOld(old);
    old->AppendChild(Paragraph("p").Get());
    EXPECT_EQ(document->GetParagraphCount(), 1);
    trace.clear();
    document->CreateBody();
    CBodyItem* fresh = document->GetMainBody();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(document->GetParagraphCount(), 0);
    EXPECT_FALSE(old->IsAttached());
    EXPECT_TRUE(fresh->IsAttached());
    EXPECT_TRUE(fresh->HasStyleCollection());
    // The new body is announced before the test can name it.
    EXPECT_EQ(trace, (CTrace{"doc detached old/p", "doc detached null/old", "doc attached null/?"}));
}

TEST_F(Document, AThrowingListenerStopsNeitherTheOthersNorTheAttach)
{
    CTraceListener second(trace, names, "second");
    listener.throwOnAttach = true;
    // Added after the fixture's listener, so its turn comes after the throw.
    document->AddListener(&second);
    int warnings = 0;
    // The exception reaches this hook instead of the caller of AppendChild. The previous hook goes
    // back before the checks, since the lambda refers to a local counter.
    Korv::WarningHook previous = Korv::SetWarningHook([&](const Korv::CException&) { ++warnings; });
    CPtr<CBlock> p = Paragraph("p");
    names.names.emplace_back(document->GetMainBody(), "body");
    document->GetMainBody()->AppendChild(p.Get());
    Korv::SetWarningHook(previous);
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(trace, (CTrace{"doc attached body/p", "second attached body/p"}));
    EXPECT_TRUE(p->IsAttached());
    listener.throwOnAttach = false;
    // This listener is a local of the test and dies before TearDown runs, so the document must let
    // go of it here.
    document->RemoveListener(&second);
}

TEST_F(Document, SlotsOfLaterPartsAreInternalErrorsMeanwhile)
{
    EXPECT_THROW(document->GetText(nullptr, nullptr, 0), Korv::CInternalError);
    EXPECT_THROW(document->Simplify(0), Korv::CInternalError);
    EXPECT_THROW(document->CreateMovedPosition(nullptr, 0), Korv::CInternalError);
    EXPECT_THROW(document->GetStyleCollection(nullptr), Korv::CInternalError);
}

TEST_F(Document, OwnAttributesRegisterNamedValuesInTheDocument)
{
    CPtr<CBookmark> mark(new CBookmark(document.Get(), u"top"));
    CPtr<CBookmark> again(new CBookmark(document.Get(), u"top"));
    document->SetAttribute(u"Qlx.DocumentInfo.1", mark.Get());
    EXPECT_TRUE(document->HasNamedObject(u"top"));
    document->SetAttribute(u"other", again.Get());
    // The name "top" is taken by the first bookmark, so the second attribute is not stored,
    // without an exception, and the first stays as it was.
    EXPECT_EQ(document->GetAttribute(u"other"), nullptr);
    EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), mark.Get());
}
