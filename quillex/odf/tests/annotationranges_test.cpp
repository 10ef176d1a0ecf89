// What the OpenDocument import makes of office:annotation-end: the range from its annotation of
// the same name, as the Word-family writers find a comment's range, or a comment at one point
// where the end cannot close one.
#include "odftestsupport.h"

#include "word/wordforeignstories.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;

// The adjacent literals join into one element named n, which each case splices into its paragraphs
// with +. Author, initials and date come back in the row that Comments builds; the text "Remark"
// does not, because a row holds only the text the comment covers.
const std::string annotation = "<office:annotation office:name='n'><dc:creator>Ann</dc:creator>"
                               "<meta:creator-initials>AN</meta:creator-initials><dc:date>2024-05-06T10:30:00</dc:date>"
                               "<text:p>Remark</text:p></office:annotation>";

// Each comment as "author, initials, date: covered text", sorted.
std::vector<std::string> Comments(Text::ITextDocument& document)
{
    Quillex::CWordStoryFinder finder(&document);
    std::vector<std::string> rows;
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = document.GetAuxBody(i);
        Quillex::CWordStoryMark mark;
        // A null body, one without a story mark and one with a mark of another kind give no row,
        // so the footnote in "an end in a note" is not counted as a comment. The order of the
        // tests matters: mark.kind is read only after the mark has been filled.
        if (!body || !Quillex::ReadWordStoryBodyMark(body, mark) || mark.kind != Quillex::wordStoryComment)
            continue;
        const Quillex::CCommentProperties properties = finder.GetCommentProperties(body);
        Korv::CUnicodeString covered = finder.GetCommentRangeText(body);
        // U+FFFC stands for an embedded object in the text, and it would otherwise show up in the
        // covered text.
        covered.Remove(u'\uFFFC');
        // U+2029 is the paragraph separator, so a range from "bc" into the next paragraph's "de"
        // reads "bc|de".
        covered.Replace(u"\u2029", u"|");
        rows.push_back(properties.author.ToUtf8() + ", " + properties.initials.ToUtf8() + ", " +
                       properties.date.ToUtf8() + ": " + covered.ToUtf8());
    }
    // Sorting makes the result independent of the order of the aux bodies.
    std::sort(rows.begin(), rows.end());
    return rows;
}

TEST(OdfAnnotationRanges, AnEndClosesTheRangeOfItsAnnotationOrNone)
{
    // A comment at one point still has its row, with nothing after the colon and space.
    const std::string point = "Ann, AN, 2024-05-06T10:30:00: ";
    const struct
    {
        const char* name;
        std::string body;
        // An empty list means no comment at all, as for the end named zz, which has no annotation
        // to close.
        std::vector<std::string> comments;
    } cases[] = {
        {"ranged", "<text:p>A" + annotation + "bc<office:annotation-end office:name='n'/>d</text:p>",
         {"Ann, AN, 2024-05-06T10:30:00: bc"}},
        {"over two paragraphs", "<text:p>A" + annotation + "bc</text:p><text:p>de<office:annotation-end office:name='n'/></text:p>",
         {"Ann, AN, 2024-05-06T10:30:00: bc|de"}},
        {"an end of no annotation", "<text:p>Ab<office:annotation-end office:name='zz'/>c</text:p>", {}},
        {"an end of another name", "<text:p>A" + annotation + "bc<office:annotation-end office:name='m'/></text:p>", {point}},
        {"an end right after its annotation", "<text:p>A" + annotation + "<office:annotation-end office:name='n'/>b</text:p>",
         {point}},
        {"an end before its annotation", "<text:p>A<office:annotation-end office:name='n'/>b" + annotation + "c</text:p>",
         {point}},
        {"an end in a note", "<text:p>A" + annotation +
                                 "b<text:note text:note-class='footnote'><text:note-citation>1</text:note-citation>"
                                 "<text:note-body><text:p>x<office:annotation-end office:name='n'/></text:p>"
                                 "</text:note-body></text:note></text:p>",
         {point}},
        {"an end without a name", "<text:p>A" + annotation + "bc<office:annotation-end/></text:p>", {point}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CTempFolder folder;
        const Korv::CPtr<Text::ITextDocument> document = OdfTests::ImportContent(folder, c.body);
        EXPECT_EQ(Comments(*document), c.comments);
    }
}
} // namespace
