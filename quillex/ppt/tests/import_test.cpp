/*
 * Imports PowerPoint files through the filter and checks the document tree, its attributes and the
 * progress reports. The tree runs from body to slide to content block, with notes in a content
 * block of their own, then to text blocks and paragraphs. Helpers flatten it into a listing to
 * compare with a stored one, and single runs are probed by character offset. The last test cancels
 * the import at each progress report and expects an emptied document.
 */
#include "ppttestsupport.h"

#include "general/metadatainfo.h"
#include "general/texttools.h"
#include "ppt/pptimporter.h"

#include <quillex/documentinfo.h>
#include <quillex/errors.h>
#include <text/attributedrange.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

using namespace PptTests;

namespace
{
// Appends a line of text, tab and kind for each paragraph under block that holds more than spaces
// and tabs. Existing lines stay, so several blocks can be gathered into one list.
void CollectLines(Text::IBlock* block, const std::string& kind, std::vector<std::string>& lines)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    for (const auto& paragraph : paragraphs)
    {
        std::string text = BlockText(paragraph.Get());
        text.pop_back(); // its mark
        size_t at;
        // U+2028 takes three bytes in UTF-8 and becomes a backslash and an n, so a line break
        // inside a paragraph does not split its listing line.
        while ((at = text.find("\u2028")) != std::string::npos)
            text.replace(at, 3, "\\n");
        if (text.find_first_not_of(" \t") != std::string::npos)
            lines.push_back(text + "\t" + kind);
    }
}

// Per slide, the sorted texts of the slide and its notes, in the listing's form.
std::string ListSlides(Text::ITextDocument* document)
{
    const auto* kept = dynamic_cast<Ppt::CPersistDirectoryStorage*>(document->GetAttribute(Ppt::Attr::persistDirectory));
    std::set<int> notes;
    // List 2 of persist object 1 names the notes, so the set holds their persist ids. A content
    // block whose slideId attribute is in the set came from notes.
    for (const Ppt::CSlidePersistAtom* atom : Ppt::GetSlideList(Ppt::GetPersistObject(kept->GetMap(), 1), 2))
        notes.insert(static_cast<int>(atom->persistIdRef));
    std::string out;
    int number = 0;
    for (Text::IBlock* slide : Children(document->GetBody()))
    {
        out += "slide " + std::to_string(++number) + "\n";
        std::vector<std::string> lines;
        for (Text::IBlock* content : Children(slide))
            CollectLines(content, notes.count(IntAttribute(content, Ppt::Attr::slideId)) ? "notes" : "shape", lines);
        // Sorting takes the order of shapes out of the comparison; the slides themselves stay in
        // order.
        std::sort(lines.begin(), lines.end());
        for (const std::string& line : lines)
            out += line + "\n";
    }
    return out;
}

// Reads in binary so that line ends reach the comparison unchanged. A file that cannot be opened
// gives an empty string.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Korv::CPtr<Text::ITextDocument> ImportSample()
{
    return ImportPpt(FrameworkTests::Fixture("ppt/sample.ppt"));
}
} // namespace

TEST(PptImport, SlideTextsAreThoseLibreOfficeReads)
{
    auto document = ImportSample();
    EXPECT_EQ(ListSlides(document.Get()), ReadText(std::string(QUILLEX_FIXTURES) + "/ppt/sample.slides"));
}

TEST(PptImport, SampleKeepsItsStructureFormatsAndRecords)
{
    auto document = ImportSample();
    const std::vector<Text::IBlock*> slides = Children(document->GetBody());
    // The size checks are fatal because the lines after them index into these vectors.
    ASSERT_EQ(slides.size(), 2u);
    const std::vector<Text::IBlock*> first = Children(slides[0]);
    ASSERT_EQ(first.size(), 2u); // the slide's content, its notes'
    EXPECT_NE(IntAttribute(first[0], Ppt::Attr::slideId), IntAttribute(first[1], Ppt::Attr::slideId));
    const std::vector<Text::IBlock*> texts = Children(first[0]);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(IntAttribute(texts[0], Ppt::Attr::textIdx), 0);
    EXPECT_EQ(IntAttribute(texts[1], Ppt::Attr::textIdx), 1);

    // The bulleted levels 0, 1 and 2 nest as lists.
    for (const auto& [text, level] : std::vector<std::pair<std::string, int>>{
             {"Plain bold and italic", 0}, {"Second level", 1}, {"Third level", 2}})
    {
        SCOPED_TRACE(text);
        Text::IBlock* paragraph = FindParagraph(texts[1], text);
        ASSERT_NE(paragraph, nullptr);
        EXPECT_EQ(Quillex::GetListNestingLevel(paragraph), level);
        // The paragraph sits in a list item, whose parent is the list that carries the type.
        EXPECT_EQ(paragraph->GetParent()->GetParent()->GetBlockFormat(false).ListType, Text::listBullet);
        EXPECT_EQ(IntAttribute(paragraph, Ppt::Attr::indent), level);
    }

    // Run formats: bold, italic, a size, a typeface; every run keeps its CF.
    const struct
    {
        const char* paragraph;
        // Counted from 0 in the paragraph's text: in the first one, bold starts at 6 and italic at
        // 15.
        int offset;
        std::uint32_t bits;
    } runs[] = {{"Plain bold and italic", 6, Text::cfBold}, {"Plain bold and italic", 15, Text::cfItalic},
                {"Sized large in serif and red", 6, Text::cfSize}, {"Sized large in serif and red", 15, Text::cfFontName}};
    for (const auto& run : runs)
    {
        SCOPED_TRACE(std::string(run.paragraph) + " at " + std::to_string(run.offset));
        Text::IBlock* paragraph = FindParagraph(texts[1], run.paragraph);
        ASSERT_NE(paragraph, nullptr);
        // The first word is the contrast: its bold and italic flags must be off, which shows that
        // a format covers its run and not the whole paragraph.
        const Text::CCharFormat plain = document->GetCharFormat(At(paragraph, 0).Get(), false);
        const Text::CCharFormat format = document->GetCharFormat(At(paragraph, run.offset).Get(), false);
        EXPECT_TRUE(format.Defines(run.bits));
        // Bold and italic are on or off in Flags; size and typeface have values instead, checked
        // after the loop.
        if (run.bits == Text::cfBold || run.bits == Text::cfItalic)
        {
            EXPECT_EQ(format.Flags & run.bits, run.bits);
            EXPECT_EQ(plain.Flags & run.bits, 0u);
        }
        EXPECT_NE(dynamic_cast<Ppt::CCFStorage*>(document->GetObjectAttribute(Ppt::Attr::cf, At(paragraph, run.offset).Get())), nullptr);
    }
    Text::IBlock* sized = FindParagraph(texts[1], "Sized large in serif and red");
    EXPECT_EQ(document->GetCharFormat(At(sized, 6).Get(), false).Size.Value, 28);
    EXPECT_EQ(document->GetCharFormat(At(sized, 15).Get(), false).FontName, CUnicodeString(u"DejaVu Serif"));

    // The slide's footer string and comment hang at its content block; the document information
    // names them.
    std::map<std::string, std::string> strings;
    // An unexpected kind becomes an extra map entry and fails the comparison. Two bodies of one
    // kind would overwrite each other here, which the count of 2 from GetBlockAuxBodies catches.
    for (int i = 0; i < first[0]->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = first[0]->GetAuxBody(i);
        const std::string kind = IntAttribute(aux, Ppt::Attr::hfType) == 2 ? "footer"
                                 : IntAttribute(aux, Ppt::Attr::commentIdx) >= 0 ? "comment" : "other";
        strings[kind] = BlockText(aux);
    }
    EXPECT_EQ(strings, (std::map<std::string, std::string>{{"comment", "Check the numbers\n"}, {"footer", "Company footer\n"}}));
    auto* info = dynamic_cast<Quillex::IDocumentInfo*>(document->GetAttribute(u"Qlx.DocumentInfo.1"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetFilterName(), CUnicodeString(u"PptFilter"));
    Korv::CArray<Korv::CPtr<Text::IAuxBody>> bodies;
    info->GetBlockAuxBodies(first[0], bodies);
    EXPECT_EQ(bodies.GetSize(), 2);

    // The slide-number field became the object character with its record; the hyperlink's range
    // carries its InteractiveInfo container.
    const std::vector<Text::IBlock*> second = Children(Children(slides[1])[0]);
    // U+FFFC holds the field's place at offset 6, after the five letters of the first word and a
    // space.
    Text::IBlock* field = FindParagraph(second[2], "Slide \uFFFC on 12/28/26");
    ASSERT_NE(field, nullptr);
    auto* record = dynamic_cast<Ppt::CRecordStorage*>(document->GetObjectAttribute(Ppt::Attr::rec, At(field, 6).Get()));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetRecord()->GetType(), Ppt::RecordType::slideNumberMCAtom);
    Text::IBlock* link = FindParagraph(second[3], "Visit the site now");
    ASSERT_NE(link, nullptr);
    auto* action = dynamic_cast<Ppt::CRecordStorage*>(document->GetObjectAttribute(Ppt::Attr::rec, At(link, 6).Get()));
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetRecord()->GetType(), Ppt::RecordType::interactiveInfo);
    // Offset 6 lies in the link, offset 2 in the word before it, so the record must not spread
    // over the whole paragraph.
    EXPECT_EQ(document->GetObjectAttribute(Ppt::Attr::rec, At(link, 2).Get()), nullptr);
    // The WordArt text is a block of its own.
    EXPECT_EQ(IntAttribute(second.back(), Ppt::Attr::spTxt), 0);
    EXPECT_EQ(BlockText(second.back()), "Fontwork\n");

    // What export needs is kept, and the properties are read.
    for (const char16_t* name : {Ppt::Attr::edit, Ppt::Attr::user, Ppt::Attr::persistDirectory,
                                   Quillex::compoundFileStorageClassName})
        EXPECT_NE(document->GetAttribute(name), nullptr) << CUnicodeString(name).ToUtf8();
    auto* metadata = dynamic_cast<Quillex::IMetadataInfo*>(document->GetAttribute(Quillex::metadataInfoClassName));
    ASSERT_NE(metadata, nullptr);
}

TEST(PptImport, CancelAtEveryReportEmptiesTheDocument)
{
    // This uncancelled run counts the reports; the loop below stops a new import at each of them,
    // first to last.
    FrameworkTests::CRecordingProgress all;
    ImportPpt(FrameworkTests::Fixture("ppt/sample.ppt"), &all);
    ASSERT_FALSE(all.reported.empty());
    // Since 100 is itself a report, the loop also cancels there, and even an import that far along
    // must be undone.
    EXPECT_EQ(all.reported.back(), 100);
    EXPECT_TRUE(std::is_sorted(all.reported.begin(), all.reported.end()));
    for (int at = 1; at <= static_cast<int>(all.reported.size()); ++at)
    {
        SCOPED_TRACE(at);
        FrameworkTests::CRecordingProgress progress(at);
        // Each round gets its own document, so leftovers of one cancelled import cannot show up in
        // the next.
        auto document = FrameworkTests::NewDocument();
        EXPECT_THROW(Quillex::CreatePptFilter()->Import(document.Get(), FrameworkTests::Fixture("ppt/sample.ppt"), &progress, nullptr),
                     Korv::CUserException);
        EXPECT_EQ(document->GetBody()->GetFirstChild(), nullptr);
        EXPECT_EQ(document->GetAuxBodyCount(), 0);
        EXPECT_EQ(document->GetAttribute(u"Qlx.DocumentInfo.1"), nullptr);
    }
}
