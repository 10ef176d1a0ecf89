// Fields: their code, result and flags, hyperlinks from HYPERLINK fields, and nesting.
#include "rtfimporttest.h"

#include "general/rangedexport.h"
#include "rtf/rtfstorage.h"

#include "word/wordstorages.h"

#include <text/attributeobjects.h>

#include <gtest/gtest.h>

namespace
{
using RtfTest::CImportedDocument;

Rtf::CRtfFieldStorage* FieldAt(const CImportedDocument& imported, int offset)
{
    return dynamic_cast<Rtf::CRtfFieldStorage*>(imported.ObjectAt(Quillex::rangedAttributeName, offset));
}

TEST(RtfFields, AHyperlinkFieldBecomesAHyperlinkOverItsResult)
{
    CImportedDocument imported(R"({\rtf1 see {\field{\*\fldinst HYPERLINK "http://example.com/"}{\fldrslt link}} now})");
    EXPECT_EQ(imported.Dump(), "S('see link now')");
    Korv::CPtr<Text::ITextPosition> at =
        imported.document->CreateMovedPosition(imported.document->GetStart().Get(), 5);
    Text::IHyperLink* link = imported.document->GetHyperLink(at.Get());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->GetTarget(), u"http://example.com/");
}

TEST(RtfFields, CodeResultAndFlags)
{
    CImportedDocument imported(R"({\rtf1 a{\field\fldlock{\*\fldinst PAGE}{\fldrslt }}b{\field{\*\fldinst DATE}}c})");
    // The generator gives every field at least one character, also one without a result.
    EXPECT_EQ(imported.Dump(), "S('a#b#c')");
    Rtf::CRtfFieldStorage* page = FieldAt(imported, 1);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->code.ToUtf8(), "PAGE");
    EXPECT_TRUE(page->locked);
    EXPECT_FALSE(page->privateResult);
}

TEST(RtfFields, AFieldInAnotherFieldsCodeBecomesOneOfItsObjects)
{
    CImportedDocument imported(
        R"({\rtf1 {\field{\*\fldinst IF {\field\fldpriv{\*\fldinst PAGE}{\fldrslt 1}} = 1}{\fldrslt yes}}})");
    EXPECT_EQ(imported.Dump(), "S('yes')");
    Rtf::CRtfFieldStorage* outer = FieldAt(imported, 0);
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->code.ToUtf8(), "IF \xEF\xBF\xBC = 1");
    ASSERT_EQ(outer->GetObjects().GetSize(), 1);
    auto* inner = dynamic_cast<Rtf::CRtfFieldStorage*>(outer->GetObjects()[0].Get());
    ASSERT_TRUE(inner);
    EXPECT_TRUE(inner->privateResult);
    EXPECT_FALSE(outer->privateResult);
}

TEST(RtfFields, AResultOutsideAFieldOrASecondResultIsDamage)
{
    for (const char* rtf : {R"({\rtf1 {\fldrslt x}})", R"({\rtf1 {\field{\*\fldinst A}{\fldrslt x}{\fldrslt y}}})"})
        EXPECT_TRUE(RtfTest::RaisesCheck([&] { CImportedDocument imported(rtf); })) << rtf;
}
} // namespace

namespace
{
TEST(RtfBookmarks, MarksBecomeBookmarksHiddenBookmarksAndStorages)
{
    CImportedDocument imported(R"({\rtf1 a{\*\bkmkstart Mark}bc{\*\bkmkend Mark}d{\*\bkmkstart _Toc1}e{\*\bkmkend _Toc1})"
                               R"({\*\protstart P}f{\*\protend P}{\*\bkmkstart Empty}{\*\bkmkend Empty}})");
    EXPECT_EQ(imported.Dump(), "S('abcdef')");
    auto at = [&](int offset) {
        return imported.document->CreateMovedPosition(imported.document->GetStart().Get(), offset);
    };
    Text::IBookmark* mark = imported.document->GetBookmark(at(1).Get());
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->GetName(), u"Mark");
    EXPECT_EQ(imported.document->GetBookmark(at(2).Get()), mark);
    EXPECT_NE(imported.document->GetBookmark(at(3).Get()), mark);
    EXPECT_TRUE(dynamic_cast<Quillex::CHiddenBookmark*>(imported.ObjectAt(Quillex::rangedAttributeName, 4)));
    auto* prot = dynamic_cast<Rtf::CBookmarkStorage*>(imported.ObjectAt(Quillex::rangedAttributeName, 5));
    ASSERT_TRUE(prot);
    EXPECT_EQ(prot->prefix, u"prot");
    EXPECT_EQ(prot->name, u"P");
    // An empty mark after text covers the character before it.
    Text::IBookmark* empty = imported.document->GetBookmark(at(5).Get());
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetName(), u"Empty");
}

TEST(RtfBookmarks, UnpairedAndRepeatedMarksLeaveNothingOrTheFirst)
{
    CImportedDocument imported(R"({\rtf1 {\*\bkmkend None}a{\*\bkmkstart Open}b{\*\bkmkstart X}c{\*\bkmkend X})"
                               R"({\*\bkmkstart X}d{\*\bkmkend X}})");
    auto at = [&](int offset) {
        return imported.document->CreateMovedPosition(imported.document->GetStart().Get(), offset);
    };
    EXPECT_EQ(imported.document->GetBookmark(at(0).Get()), nullptr);
    Text::IBookmark* x = imported.document->GetBookmark(at(2).Get());
    ASSERT_TRUE(x);
    EXPECT_EQ(x->GetName(), u"X");
    EXPECT_EQ(imported.document->GetBookmark(at(3).Get()), nullptr);
}
} // namespace
