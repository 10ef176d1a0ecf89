/*
 * Tests the two readers of comment properties. The first test feeds source bytes straight to
 * GetPlainSourceText. The second puts attributes on one comment body step by step and checks after
 * each step which of them GetCommentPropertyText answers from, so its statements depend on their
 * order.
 */
#include "word/commentproperties.h"

#include "general/storage.h"
#include "word/wordstorages.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <gtest/gtest.h>

#include <string>

using Korv::CUnicodeString;
using namespace Quillex;

namespace
{
TEST(CommentProperties, PlainTextOfKeptSource)
{
    const struct
    {
        const char* what;
        std::string source;
        // Some results by number: -4064 plus 65536 is 0xF020, and 4294967361 less 2 to the power
        // of 32 is 65, the letter A. In the case with \tab, the control word is passed over and
        // the a after it is dropped as the fallback, which leaves the b.
        std::u16string text;
    } cases[] = {
        {"escapes and a Unicode character", "Jos\\'e9 \\u8364?Mar\\\\ti\\{n\\}}", u"Jos\u00E9 \u20ACMar\\ti{n}"},
        {"control words, their space and braces go", "\\ul  Ann\\par  Lee {\\b2 x}", u"Ann Lee x"},
        {"control symbols go", "\\~x\\-y\\*z", u"xyz"},
        {"line ends go", "A\r\nB", u"AB"},
        {"bytes are Latin", "\\'80\x93q", u"\u20AC\u201Cq"},
        {"a hex escape that is no number is a space", "a\\'zzb", u"a b"},
        {"a negative Unicode parameter", "\\u-4064?x", u"\uF020x"},
        {"parameters wrap at 32 bits", "\\u4294967361 ?", u"A"},
        {"the fallback may be an escape", "\\u20320\\'3fX", u"\u4F60X"},
        {"only text counts as the fallback", "\\u945 \\tab ab", u"\u03B1b"},
        {"bytes that end in a control", "Ann\\", u"Ann"},
        {"bytes that end in a hex escape", "Ann\\'4", u"Ann"},
        {"bytes that end in a line end", "Ann\r\n", u"Ann"},
        {"nothing", "", u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GetPlainSourceText(Korv::CString(c.source)).Std(), c.text);
    }
}

// A minimal property that offers nothing but its source bytes, as the readers ask for no more than
// IKeptSourceText.
class CKeptProperty : public IKeptSourceText
{
public:
    explicit CKeptProperty(const char* source) : m_source(source) {}
    const Korv::CString& GetSourceText() const override { return m_source; }

private:
    Korv::CString m_source;
};

TEST(CommentProperties, ReadFromACommentsBody)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IAuxBody* body = document->GetBody()->CreateAuxBody();
    ASSERT_TRUE(body);
    body->SetAttribute(CUnicodeString(commentPropertyAttributePrefix) + u"atnid",
                       Korv::MakeObject<CKeptProperty>("{\\*\\atnid J\\'e9}").Get());
    body->SetAttribute(commentAuthorAttributeName, Korv::MakeObject<CStringStorage>(u"Sheet author", false).Get());
    // The braces, \* and the property's own word count as controls and drop out of the text.
    EXPECT_EQ(GetCommentPropertyText(body, u"atnid").Std(), u"J\u00E9");
    EXPECT_EQ(GetCommentPropertyText(body, u"atnauthor").Std(), u"Sheet author") << "another import's author";
    // Only author and initials have a second attribute to fall back on, so a date without a kept
    // property is empty.
    EXPECT_TRUE(GetCommentPropertyText(body, u"atndate").IsEmpty());

    // Both author attributes are on the body from here on.
    body->SetAttribute(CUnicodeString(commentPropertyAttributePrefix) + u"atnauthor",
                       Korv::MakeObject<CKeptProperty>("{\\*\\atnauthor Ann}").Get());
    EXPECT_EQ(GetCommentPropertyText(body, u"atnauthor").Std(), u"Ann") << "the kept property comes first";
    body->SetAttribute(CUnicodeString(commentPropertyAttributePrefix) + u"atndate",
                       Korv::MakeObject<CIntStorage>(5, false).Get());
    EXPECT_TRUE(GetCommentPropertyText(body, u"atndate").IsEmpty()) << "a value that keeps no source";
}
} // namespace
