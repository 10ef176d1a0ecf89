// Finding the notes, comments, headers and footers that the Word-family importers mark, as the
// ODF, HTML and .doc writers ask for them.
#include "word/footnoteanchor.h"
#include "word/wordforeignstories.h"

#include "frameworktestsupport.h"

#include "general/storage.h"

#include <quillex/filters.h>

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <gtest/gtest.h>

#include <string>

using Korv::CUnicodeString;
using namespace Quillex;

namespace
{
// Callers write Int(x).Get() inside a call: the temporary pointer keeps the storage alive until
// that full expression ends, so the raw pointer must not be saved for later.
Korv::CPtr<CIntStorage> Int(int value)
{
    return Korv::CPtr<CIntStorage>(new CIntStorage(value, true));
}

// One character of text for each case; the stories' bodies hang at the main body.
struct CMarkedDocument
{
    Korv::CPtr<Text::ITextDocument> document =
        Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Korv::CPtr<Text::IParagraph> paragraph = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);

    CMarkedDocument()
    {
        // The paragraph joins the body first, because the text is then inserted through a position
        // created for it in the document.
        document->GetBody()->AppendChild(paragraph.Get());
        Korv::CPtr<Text::ITextPosition> at = At(0);
        // Start and end are the same position, so this inserts. Offset n then stands before the
        // digit n, which makes offsets 0 to 9 usable for marks.
        document->ReplaceText(u"0123456789", at.Get(), at.Get(), nullptr, 0);
    }
    Korv::CPtr<Text::ITextPosition> At(int offset)
    {
        return document->CreatePosition(paragraph.Get(), offset);
    }
    // Covers the single character from offset to offset + 1, so marks of neighbouring cases never
    // overlap, while several marks with different names can share one character.
    void Mark(int offset, const char16_t* name, Korv::IObject* value)
    {
        document->SetObjectAttribute(name, value, At(offset).Get(), At(offset + 1).Get());
    }
    // Footnotes and endnotes use the same anchor class; only the attribute name tells them apart.
    void Anchor(int offset, const char16_t* name, int note)
    {
        Korv::CPtr<CFootnoteAnchor> anchor(new CFootnoteAnchor(note, 1));
        Mark(offset, name, anchor.Get());
    }
    // A DOCX reference is a pair of attributes on one character: the story kind and the id within
    // that kind.
    void DocxReference(int offset, int story, int id)
    {
        Mark(offset, docxStoryTypeAttributeName, Int(story).Get());
        Mark(offset, docxNoteIdAttributeName, Int(id).Get());
    }
    // The attribute name matters as much as the kind: a comment part may sit under
    // auxPartStorageClassName or under commentPartAttributeName, and the search flags treat the
    // two differently. The index is what a reference in the text must match.
    Text::IAuxBody* PartBody(const char16_t* name, int partKind, int index)
    {
        Text::IAuxBody* body = document->GetBody()->CreateAuxBody();
        Korv::CPtr<CAuxPartStorage> part(new CAuxPartStorage(partKind, index));
        body->SetAttribute(name, part.Get());
        return body;
    }
    // Puts on a body the same two attributes that DocxReference puts on a character; equal kind
    // and id join the two.
    Text::IAuxBody* DocxBody(int story, int id)
    {
        Text::IAuxBody* body = document->GetBody()->CreateAuxBody();
        body->SetAttribute(docxStoryTypeAttributeName, Int(story).Get());
        body->SetAttribute(docxNoteIdAttributeName, Int(id).Get());
        return body;
    }
};

// Lets a failed comparison print a word instead of a number.
const char* KindName(int kind)
{
    switch (kind)
    {
    case wordStoryFootnote:
        return "footnote";
    case wordStoryEndnote:
        return "endnote";
    case wordStoryComment:
        return "comment";
    default:
        return "none";
    }
}
} // namespace

// Each writer's way through the marks: notes pass on when their body is missing, a comment index
// or a DOCX story decides, and the flags say which marks count.
TEST(WordStoryFinder, FindsTheStoryThatAReferenceStarts)
{
    CMarkedDocument d;
    // Every body has its own index or id, so a match through the wrong mark shows up as a wrong
    // body.
    Text::IAuxBody* footnote = d.PartBody(auxPartStorageClassName, wordPartFootnote, 1);
    Text::IAuxBody* endnote = d.PartBody(auxPartStorageClassName, wordPartEndnote, 2);
    Text::IAuxBody* rtfComment = d.PartBody(commentPartAttributeName, wordPartComment, 3);
    Text::IAuxBody* docComment = d.PartBody(auxPartStorageClassName, wordPartComment, 4);
    Text::IAuxBody* docxCommentBody = d.DocxBody(docxComment, 5);
    Text::IAuxBody* docxNoteBody = d.DocxBody(docxFootnote, 6);
    // This body exists so that the empty result at offset 7 is due to the header kind and not to a
    // missing body.
    d.DocxBody(docxHeader, 7);
    d.Anchor(0, footnoteAnchorClassName, 1);
    d.Anchor(1, endnoteAnchorAttributeName, 2);
    d.Anchor(2, footnoteAnchorClassName, 9); // no body: the comment after it counts
    d.Mark(2, commentAnchorAttributeName, Int(3).Get());
    d.Mark(3, commentAnchorAttributeName, Int(4).Get());
    d.Mark(4, commentAnchorAttributeName, Int(99).Get()); // no body, and it ends the search
    // Comment 5 has a body, and offset 5 finds it through the same mark. Offset 4 must still give
    // nothing, which shows that the unmatched index 99 stops the search before the DOCX mark is
    // used.
    d.DocxReference(4, docxComment, 5);
    d.DocxReference(5, docxComment, 5);
    d.DocxReference(6, docxFootnote, 6);
    d.DocxReference(7, docxHeader, 7); // a header is no reference's story

    const unsigned all = findWordNotes | findDocComments;
    // Offsets 2 and 3 show what the flags do. With 0 the footnote anchor at offset 2 is not
    // considered, but the comment kept under commentPartAttributeName is still found. The comment
    // at offset 3, whose body is marked under auxPartStorageClassName, is lost without
    // findDocComments. DOCX marks are found even with 0.
    const struct
    {
        int offset;
        unsigned finding;
        Text::IAuxBody* body;
        int kind;
        int family;
        int index;
    } cases[] = {
        {0, all, footnote, wordStoryFootnote, wordMarksWord, 1},
        {0, 0, nullptr, wordStoryNone, 0, 0},
        {1, all, endnote, wordStoryEndnote, wordMarksWord, 2},
        {2, all, rtfComment, wordStoryComment, wordMarksWord, 3},
        {2, 0, rtfComment, wordStoryComment, wordMarksWord, 3},
        {3, all, docComment, wordStoryComment, wordMarksWord, 4},
        {3, findWordNotes, nullptr, wordStoryNone, 0, 0},
        {4, all, nullptr, wordStoryNone, 0, 0},
        {5, 0, docxCommentBody, wordStoryComment, wordMarksDocx, 5},
        {6, 0, docxNoteBody, wordStoryFootnote, wordMarksDocx, 6},
        {7, all, nullptr, wordStoryNone, 0, 0},
        {8, all, nullptr, wordStoryNone, 0, 0},
    };
    // One finder serves all cases, so the flags of one call must not affect the next.
    const CWordStoryFinder finder(d.document.Get());
    for (const auto& c : cases)
    {
        const CWordStory story = finder.FindReference(d.At(c.offset).Get(), c.finding);
        EXPECT_EQ(story.body, c.body) << "offset " << c.offset << ", flags " << c.finding;
        // Where no body is expected, the kind, family and index in the table are fillers and are
        // not compared.
        if (!c.body)
            continue;
        EXPECT_EQ(std::string(KindName(story.mark.kind)), KindName(c.kind)) << c.offset;
        EXPECT_EQ(story.mark.family, c.family) << c.offset;
        EXPECT_EQ(story.mark.index, c.index) << c.offset;
    }

    // The first mark is the first present, whether or not its body exists.
    CWordStoryMark first;
    ASSERT_TRUE(ReadFirstWordReferenceMark(d.document.Get(), d.At(2).Get(), first));
    // FindReference passes over this footnote 9 at the same offset and returns comment 3, since it
    // needs a body; this function reports the mark itself.
    EXPECT_EQ(first.kind, wordStoryFootnote);
    EXPECT_EQ(first.index, 9);
    EXPECT_FALSE(ReadFirstWordReferenceMark(d.document.Get(), d.At(7).Get(), first));
    EXPECT_FALSE(ReadFirstWordReferenceMark(d.document.Get(), d.At(8).Get(), first));
}

TEST(WordStoryFinder, ReadsTheStoryABodyHolds)
{
    CMarkedDocument d;
    const auto part = [&](const char16_t* name, int kind, int index)
    { return d.PartBody(name, kind, index); };
    Text::IAuxBody* textbox = part(auxPartStorageClassName, 7, 0);
    // A second part on the same body, under the comment name. The reader has to go on to it after
    // the first part turns out to name no story.
    Korv::CPtr<CAuxPartStorage> comment(new CAuxPartStorage(wordPartComment, 3));
    textbox->SetAttribute(commentPartAttributeName, comment.Get());
    Text::IAuxBody* kept = d.document->GetBody()->CreateAuxBody();
    // Text where a CIntStorage is expected. The reader must report no mark, neither converting the
    // "3" nor throwing. The id below is well formed, so the story kind alone decides.
    Korv::CPtr<CStringStorage> text(new CStringStorage(u"3", true));
    kept->SetAttribute(docxStoryTypeAttributeName, text.Get());
    kept->SetAttribute(docxNoteIdAttributeName, Int(1).Get());

    const struct
    {
        const char* name;
        Text::IAuxBody* body;
        bool found;
        CWordStoryMark mark;
    } cases[] = {
        {"a .doc endnote",
         part(auxPartStorageClassName, wordPartEndnote, 2),
         true,
         {wordMarksWord, wordStoryEndnote, 2}},
        {"an RTF comment",
         part(commentPartAttributeName, wordPartComment, 5),
         true,
         {wordMarksWord, wordStoryComment, 5}},
        {"a part of no story, with a comment mark", textbox, true, {wordMarksWord, wordStoryComment, 3}},
        {"a DOCX footnote", d.DocxBody(docxFootnote, 6), true, {wordMarksDocx, wordStoryFootnote, 6}},
        {"a DOCX header", d.DocxBody(docxHeader, 1), false, {}},
        {"a story kind kept as text", kept, false, {}},
        {"an unmarked body", d.document->GetBody()->CreateAuxBody(), false, {}},
    };
    for (const auto& c : cases)
    {
        CWordStoryMark mark;
        // Leaves the test on a mismatch, since the fields of the mark mean nothing unless the call
        // succeeded.
        ASSERT_EQ(ReadWordStoryBodyMark(c.body, mark), c.found) << c.name;
        if (!c.found)
            continue;
        EXPECT_EQ(mark.family, c.mark.family) << c.name;
        EXPECT_EQ(mark.kind, c.mark.kind) << c.name;
        EXPECT_EQ(mark.index, c.mark.index) << c.name;
    }
}

TEST(WordStoryFinder, HeaderAndFooterSlotsByEitherMark)
{
    CMarkedDocument d;
    const auto slotBody = [&](int slot)
    {
        Text::IAuxBody* body = d.document->GetBody()->CreateAuxBody();
        body->SetAttribute(headerFooterSlotAttributeName, Int(slot).Get());
        return body;
    };
    // DOCX needs two values for a slot: the story says header or footer, the type says which one,
    // such as default or first.
    const auto docxBody = [&](int story, int type)
    {
        Text::IAuxBody* body = d.document->GetBody()->CreateAuxBody();
        body->SetAttribute(docxStoryTypeAttributeName, Int(story).Get());
        body->SetAttribute(docxHeaderFooterTypeAttributeName, Int(type).Get());
        return body;
    };
    // A Word slot out of range is no slot, even beside a DOCX kind.
    Text::IAuxBody* outOfRange = docxBody(docxHeader, docxHeaderFooterDefault);
    // Without this attribute the body would give wordHeader, as the DOCX default header case does.
    // The expected -1 shows that a Word slot, even a bad one, is not replaced by the DOCX kind.
    outOfRange->SetAttribute(headerFooterSlotAttributeName, Int(6).Get());
    // -1 stands for no slot in every failing case. A stored -2 must come back as -1, not as it is,
    // and a null body is a valid argument.
    const struct
    {
        const char* name;
        Text::IAuxBody* body;
        int slot;
    } cases[] = {
        {"Word slot", slotBody(wordFirstFooter), wordFirstFooter},
        {"Word slot 0", slotBody(0), 0},
        {"negative Word slot", slotBody(-2), -1},
        {"Word slot out of range", outOfRange, -1},
        {"DOCX default header", docxBody(docxHeader, docxHeaderFooterDefault), wordHeader},
        {"DOCX first footer", docxBody(docxFooter, docxHeaderFooterFirst), wordFirstFooter},
        {"DOCX note", docxBody(docxFootnote, docxHeaderFooterDefault), -1},
        {"unmarked", d.document->GetBody()->CreateAuxBody(), -1},
        {"null", nullptr, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetWordHeaderFooterSlot(c.body), c.slot) << c.name;
}

TEST(WordStoryFinder, WordDateTimes)
{
    // Packs the fields from the low end: minute in bits 0 to 5, hour from bit 6, day from 11,
    // month from 16 and years since 1900 from 20. There is no place for seconds, so the formatted
    // text ends in ":00".
    const auto dttm = [](unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute)
    { return static_cast<long long>(minute | hour << 6 | day << 11 | month << 16 | (year - 1900) << 20); };
    // The bad values still fit their own bits (13 in four, 24 in five, 60 in six), so they reach
    // the formatter unchanged and must be refused by range. The year 1900 is stored as 0 and is
    // valid. -5 fails for its fields, not its sign: its hour bits read 31 and its month bits 15.
    const struct
    {
        long long value;
        const char16_t* text;
    } cases[] = {
        {dttm(2024, 3, 4, 5, 6), u"2024-03-04T05:06:00"},
        {dttm(1900, 12, 31, 23, 59), u"1900-12-31T23:59:00"},
        {0, u""},
        {-5, u""},
        {dttm(2024, 13, 4, 5, 6), u""},
        {dttm(2024, 3, 0, 5, 6), u""},
        {dttm(2024, 3, 4, 24, 6), u""},
        {dttm(2024, 3, 4, 5, 60), u""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatWordDateTime(c.value), CUnicodeString(c.text)) << c.value;
}

// ISO dates of the XML formats as Word date and times, read back; a weekday in the top bits (as
// Word writes it) leaves the date as it is, even where RTF gives the 32 bits as a negative number.
TEST(WordStoryFinder, IsoDatesToWordDateTimes)
{
    // Seconds and fractions are dropped, and a zone is ignored rather than applied: 08:00 at
    // +02:00 stays 08:00. A date alone means midnight. Years before 1900 cannot be stored, and a
    // space in place of the "T" is refused.
    const struct
    {
        const char* iso;
        const char* back;
        unsigned weekday;
    } cases[] = {
        {"2024-05-06T10:30:00", "2024-05-06T10:30:00", 1},
        {"2024-07-08T09:15:00Z", "2024-07-08T09:15:00", 1},
        {"2024-08-10T08:00:12.5+02:00", "2024-08-10T08:00:00", 6},
        {"2000-02-29", "2000-02-29T00:00:00", 2},
        {"1899-12-31T00:00", "", 0},
        {"2024-13-01T00:00", "", 0},
        {"2024-05-06T25:00", "", 0},
        {"2024-05-06 10:30", "", 0},
        {"yesterday", "", 0},
        {"", "", 0},
    };
    for (const auto& c : cases)
    {
        const long long dttm = ParseWordDateTime(CUnicodeString::FromUtf8(c.iso));
        EXPECT_EQ(FormatWordDateTime(dttm).ToUtf8(), c.back) << c.iso;
        // The weekday takes the three bits above the year, from bit 29. Refused input must leave
        // them 0 as well.
        EXPECT_EQ(static_cast<unsigned>(dttm >> 29), c.weekday) << c.iso;
        // A weekday of 4 or more sets bit 31. Saturday 2024-08-10 has 6, binary 110, so its value
        // turns negative as a signed 32-bit number and is sign-extended when widened; the date
        // must still read the same.
        EXPECT_EQ(FormatWordDateTime(static_cast<std::int32_t>(static_cast<std::uint32_t>(dttm))).ToUtf8(), c.back)
            << c.iso << " as a signed 32-bit number";
    }
}

// The author and date come from what each importer kept: the RTF reader's comment properties,
// the comments part of a kept DOCX package, a workbook comment's author.
TEST(WordStoryFinder, CommentAuthorsAndDatesFromEachImporter)
{
    const FrameworkTests::CTempFolder folder;
    // 130228550 is 124 << 20 | 3 << 16 | 4 << 11 | 5 << 6 | 6, that is 2024-03-04 05:06. The
    // author is expected from \atnauthor, not from the initials in \atnid.
    const CUnicodeString rtf = folder.Write(
        u"comment.rtf",
        Korv::CString("{\\rtf1\\ansi\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann}"
                      "{\\*\\atndate 130228550}\\chatn{\\*\\annotation\\pard Comment text\\par}.\\par}"));
    const auto quillex = Korv::CreateObject<IQuillex>(u"Quillex.1");
    // The RTF date is unpacked from its number and has no zone. The DOCX date keeps its "Z", which
    // a trip through the packed Word form would lose. A null filter marks the workbook case, which
    // imports nothing.
    const struct
    {
        const char16_t* filter;
        CUnicodeString path;
        const char* author;
        const char* date;
    } cases[] = {
        {u"RtfFilter", rtf, "Ann", "2024-03-04T05:06:00"},
        {u"WordDocXFilter", FrameworkTests::Fixture("docx/structure.docx"), "Grace Builder",
         "2024-01-10T09:00:00Z"},
        {nullptr, {}, "Book Keeper", ""},
    };
    for (const auto& c : cases)
    {
        const std::string name = c.filter ? CUnicodeString(c.filter).ToUtf8() : "workbook";
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Text::IAuxBody* comment = nullptr;
        if (c.filter)
        {
            ITextFormatFilter* filter = quillex->GetTextFormatFilters()->FindFilter(c.filter);
            ASSERT_NE(filter, nullptr) << name;
            filter->Import(document.Get(), c.path, nullptr, nullptr);
            Text::IBody* body = document->GetBody();
            // Stops at the first body marked as a comment; headers, notes and other bodies that
            // the importer made are passed over.
            for (int i = 0; i < body->GetAuxBodyCount() && !comment; ++i)
                if (CWordStoryMark mark;
                    ReadWordStoryBodyMark(body->GetAuxBody(i), mark) && mark.kind == wordStoryComment)
                    comment = body->GetAuxBody(i);
        }
        else
        {
            // Built by hand with an author and no date, so the missing date must come back as an
            // empty string.
            comment = document->GetBody()->CreateAuxBody();
            Korv::CPtr<CStringStorage> author(new CStringStorage(u"Book Keeper", true));
            comment->SetAttribute(commentAuthorAttributeName, author.Get());
        }
        // Guards the lookup below: an import that yields no comment body ends the test here with
        // the name of the case.
        ASSERT_NE(comment, nullptr) << name;
        CWordStoryFinder finder(document.Get());
        const CCommentProperties properties = finder.GetCommentProperties(comment);
        EXPECT_EQ(properties.author.ToUtf8(), c.author) << name;
        EXPECT_EQ(properties.date.ToUtf8(), c.date) << name;
    }
}
