// Attribute patterns of paragraph characters: made in union and intersection mode, applied with
// their flags, and matched.
#include "paragraph_helpers.h"

#include "engine/attributeobjects.h"
#include "engine/attributepattern.h"
#include "engine/paragraphimpl.h"
#include "format/formatarithmetic.h"

#include <text/style.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Text;
using namespace TextTests;
using Korv::CPtr;

namespace
{
// Checks how patterns are taken from characters, laid over other characters and compared with
// them. CreateAttributePattern gathers formats, styles and named values from a range, either as an
// intersection or as a union; ApplyAttributePattern, ReplaceText and Split then lay such a pattern
// over text, with flags to leave parts out. Format patterns carry just font format and style. The
// tests set up a few characters by hand, take a pattern from them and read the result back
// character by character.
CCharFormat Bold()
{
    CCharFormat f;
    f.Flags = cfBold;
    f.Mask = cfBold;
    return f;
}

CCharFormat Font(const char16_t* name)
{
    CCharFormat f;
    f.FontName = name;
    f.Mask = cfFontName;
    return f;
}

bool HasData(const CAttributePattern& p, const char16_t* name, int value)
{
    const auto& values = p.GetDataValues();
    // Name and value must match as a pair; the same name with another value does not count.
    return std::find(values.begin(), values.end(), std::make_pair(U(name), value)) != values.end();
}

struct ParagraphPatterns : ::testing::Test
{
    // Declared first because p and emph are raw pointers obtained from it, and members are
    // initialised in order of declaration.
    CParagraphDocument doc;
    CParagraph* p = doc.Add(u"abcdef");
    IStyle* emph = doc.document->GetMainBody()->GetStyleCollection()->CreateStyle(u"Emph");
};

TEST_F(ParagraphPatterns, IntersectionTakesTheFirstCharactersFormatAndTheValuesCoveringTheRange)
{
    p->SetCharFormat(Bold(), 0, 1, false, 0);
    p->SetCharFormat(Font(u"Serif"), 1, 4, false, 0);
    p->SetData(u"part", 5, 1, 3);
    p->SetData(u"all", 7, 0, 4);
    p->SetCharStyle(emph, 2, 4, 0);

    CPtr<CAttributePattern> common = p->CreateAttributePattern(0, 4, 0, false);
    EXPECT_TRUE(common->CharFormatSet && common->StyleSet);
    // Characters 1 to 3 have another font and no bold, yet the format is that of character 0
    // alone. Named values work differently: "all" covers 0 to 4 and stays, "part" covers just 1 to
    // 3 and drops out.
    EXPECT_EQ(common->CharFormat, Bold());
    // StyleSet is true with a null style: the pattern states that character 0 has no style, which
    // differs from saying nothing about style.
    EXPECT_EQ(common->Style.Get(), nullptr);
    EXPECT_TRUE(HasData(*common, u"all", 7));
    EXPECT_FALSE(HasData(*common, u"part", 5));

    CPtr<CAttributePattern> every = p->CreateAttributePattern(0, 4, 0, true);
    CCharFormat united;
    UniteCharFormats(united, Bold(), Font(u"Serif"));
    EXPECT_EQ(every->CharFormat, united);
    EXPECT_TRUE(HasData(*every, u"all", 7));
    EXPECT_TRUE(HasData(*every, u"part", 5));
    // No style at the start: the style of the run that follows inside the range.
    EXPECT_EQ(every->Style.Get(), emph);
    // The styled run starts at 2, where this range ends, so it is not reached.
    EXPECT_EQ(p->CreateAttributePattern(0, 2, 0, true)->Style.Get(), nullptr);
}

TEST_F(ParagraphPatterns, ApplyingAddsValuesNotifiesOncePerNameAndUndoesAsOne)
{
    p->SetData(u"d", 1, 0, 1);
    p->SetString(u"s", u"x", 0, 1);
    p->SetCharFormat(Bold(), 0, 1, false, 0);
    p->SetCharStyle(emph, 0, 1, 0);
    CPtr<CAttributePattern> pattern = p->CreateAttributePattern(0, 1, 0, false);

    CPtr<CKeepingReceiver> receiver(new CKeepingReceiver());
    doc.document->SetUndoReceiver(receiver.Get());
    CParagraphTrace trace;
    p->AddListener(&trace);
    p->ApplyAttributePattern(pattern.Get(), 2, 5, paragraphNotify);
    p->RemoveListener(&trace);
    const auto count = [&](const std::string& prefix)
    {
        // rfind from position 0 matches only at the start of the line, which makes it a prefix
        // test.
        return std::count_if(trace.trace.begin(), trace.trace.end(),
                             [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    };
    EXPECT_EQ(count("data 2 5"), 1);
    EXPECT_EQ(count("string 2 5"), 1);
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_EQ(p->GetDataAt(u"d", i), 1);
        EXPECT_EQ(p->GetStringAt(u"s", i), U(u"x"));
        EXPECT_TRUE(p->MatchesAttributePattern(i, pattern.Get())) << i;
    }
    EXPECT_FALSE(p->MatchesAttributePattern(5, pattern.Get()));
    // Data, string, format and style all changed, but one event covers the lot, so a single Undo
    // must take them all back.
    ASSERT_EQ(receiver->events.size(), 1u);
    CPtr<IUndoEvent> event = receiver->events[0];
    // The event is held by its own pointer, so the list can be emptied. The later check for no
    // events then sees just what the second apply records.
    receiver->events.clear();
    doc.document->DetachUndoReceiver();
    event->Undo();
    // Installed again so that the next apply could record an event; without a receiver the empty
    // list would prove nothing.
    doc.document->SetUndoReceiver(receiver.Get());
    EXPECT_EQ(p->GetDataAt(u"d", 3), 0);
    EXPECT_EQ(p->GetCharStyleAt(3), nullptr);
    EXPECT_EQ(p->GetOwnCharFormatAt(3), CCharFormat());

    // No undo event with 0x08; the format part left out with 0x02.
    p->ApplyAttributePattern(pattern.Get(), 2, 5, paragraphNoUndo | paragraphNoPatternFormat);
    EXPECT_TRUE(receiver->events.empty());
    EXPECT_EQ(p->GetDataAt(u"d", 3), 1);
    // Leaving out the format part skips the style as well as the own format, while the named
    // values are still applied.
    EXPECT_EQ(p->GetCharStyleAt(3), nullptr);
    EXPECT_EQ(p->GetOwnCharFormatAt(3), CCharFormat());
    doc.document->DetachUndoReceiver();
}

TEST_F(ParagraphPatterns, FormatPatternsMatchTheirCharacterAndNeverClearAStyle)
{
    p->SetCharFormat(Font(u"Serif"), 0, 2, false, 0);
    p->SetCharStyle(emph, 4, 6, 0);
    CPtr<CFormatPattern> at0 = p->GetFormatPatternAt(0);
    EXPECT_TRUE(p->MatchesFormatPattern(0, at0.Get()));
    EXPECT_FALSE(p->MatchesFormatPattern(2, at0.Get()));
    // Font names are compared with case, and the pattern keeps its own copy of the format:
    // character 0 stops matching, character 1 still does.
    p->SetCharFormat(Font(u"serif"), 0, 1, false, 0);
    EXPECT_FALSE(p->MatchesFormatPattern(0, at0.Get()));
    EXPECT_TRUE(p->MatchesFormatPattern(1, at0.Get()));

    // Its style is null: applied over styled text, the style stays.
    p->ApplyFormatPattern(at0.Get(), 4, 6, 0);
    EXPECT_EQ(p->GetCharStyleAt(5), emph);
    EXPECT_EQ(p->GetOwnCharFormatAt(5).FontName, U(u"Serif"));

    CFormatPattern unset;
    // A pattern whose format was not filled in is refused with an exception, not treated as
    // matching or failing to match.
    EXPECT_THROW(p->MatchesFormatPattern(0, &unset), Korv::CInternalError);
}

TEST_F(ParagraphPatterns, TypedTextAndNewMarksTakeTheirPatterns)
{
    p->SetCharFormat(Bold(), 0, 1, false, 0);
    p->SetData(u"d", 4, 0, 1);
    CPtr<CAttributePattern> first = p->CreateAttributePattern(0, 1, 0, false);

    CPtr<CKeepingReceiver> receiver(new CKeepingReceiver());
    doc.document->SetUndoReceiver(receiver.Get());
    // Typed at 3, the two letters become characters 3 and 4. Bold and the value 4 come from the
    // pattern, since the text around them has neither.
    p->ReplaceText(3, 3, U(u"XY"), first.Get(), 0);
    EXPECT_EQ(receiver->events.size(), 1u); // the replacement's own event covers the pattern
    doc.document->DetachUndoReceiver();
    for (int i : {3, 4})
    {
        EXPECT_EQ(p->GetOwnCharFormatAt(i), Bold()) << i;
        EXPECT_EQ(p->GetDataAt(u"d", i), 4) << i;
    }
    // Character 5 is the old d, pushed along by the insertion; the pattern stops at the end of the
    // new text.
    EXPECT_EQ(p->GetDataAt(u"d", 5), 0);
    // The format part left out.
    p->ReplaceText(0, 0, U(u"Z"), first.Get(), paragraphNoPatternFormat);
    EXPECT_EQ(p->GetOwnCharFormatAt(0), CCharFormat());
    EXPECT_EQ(p->GetDataAt(u"d", 0), 4);

    // Splitting lays the caller's pattern over the new mark.
    CPtr<CAttributePattern> extra(new CAttributePattern(doc.document.Get()));
    extra->AddDataValue(U(u"m"), 9);
    p->Split(2, extra.Get());
    // The text before the split is "ZabcXYdef", so the first part is "Za" plus its mark at index
    // 2. The value is on the mark and not on the a before it.
    ASSERT_EQ(p->GetLength(), 3);
    EXPECT_EQ(p->GetDataAt(u"m", 2), 9);
    EXPECT_EQ(p->GetDataAt(u"m", 1), 0);
}
} // namespace
