// Fields: their code, result and flags, hyperlinks from HYPERLINK fields, and nesting.
#include "rtfimporttest.h"

#include "general/rangedexport.h"
#include "rtf/rtfstorage.h"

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
