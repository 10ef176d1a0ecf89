// A comment reaches every writer whole: its text, author, initials and date, the range it covers
// and, from a note, its place there. Each comment fixture (one document saved by LibreOffice in
// every text format) is written by every writer and read back by our importer of that format;
// HTML is read as markup. LibreOffice, where it is installed, reads every output too.
#include "importtestsupport.h"
#include "storiestestsupport.h"

#include "doc/docfilter.h"
#include "docx/docxfilters.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "odf/odffilters.h"
#include "rtf/rtffilter.h"
#include "word/wordforeignstories.h"

#include <testsupport/command.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

namespace
{
using FrameworkTests::CTempFolder;

// One comment as a conversion must carry it: "text | author | initials | date to the minute |
// covered text", the covered text empty for a comment at one point.
using CCommentRow = std::string;

std::string Minutes(const Korv::CUnicodeString& date)
{
    return date.ToUtf8().substr(0, 16);
}

// Every comment of the document, sorted: bodies marked as the Word-family writers find them.
std::vector<CCommentRow> Comments(Text::ITextDocument& document)
{
    Quillex::CWordStoryFinder finder(&document);
    std::vector<CCommentRow> rows;
    for (int i = 0; i < document.GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = document.GetAuxBody(i);
        Quillex::CWordStoryMark mark;
        if (!body || !Quillex::ReadWordStoryBodyMark(body, mark) || mark.kind != Quillex::wordStoryComment)
            continue;
        const Quillex::CCommentProperties properties = finder.GetCommentProperties(body);
        // An object character where a format keeps a mark of its own is no text of the range.
        Korv::CUnicodeString covered = finder.GetCommentRangeText(body);
        covered.Remove(u'\uFFFC');
        rows.push_back(DocxTests::StoryText(document, body) + " | " + properties.author.ToUtf8() + " | " +
                       properties.initials.ToUtf8() + " | " + Minutes(properties.date) + " | " +
                       covered.ToUtf8());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

const CCommentRow ranged = "Ranged remark | Reviewer \U0001F9D0 | RV | 2024-05-06T10:30 | ranged words";
const CCommentRow point = "Point remark | Ann Author | AA | 2024-07-08T09:15 | ";
const CCommentRow inNote = "Remark in a note | Note Reader | NR | 2024-08-09T08:00 | ";

struct CCommentSource
{
    const char* name;
    const char* fixture;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    // Sorted. LibreOffice keeps the comment of the note in ODT alone.
    std::vector<CCommentRow> comments;
};

const CCommentSource commentSources[] = {
    {"rtf", "comments/comments.rtf", &Quillex::CreateRtfFilter, {point, ranged}},
    {"doc", "comments/comments.doc", &Quillex::CreateDocFilter, {point, ranged}},
    {"docx", "comments/comments.docx", &Quillex::CreateDocxFilter, {point, ranged}},
    {"odt", "comments/comments.odt", &Quillex::CreateOdtFilter, {point, ranged, inNote}},
};

struct CCommentWriter
{
    const char* name;
    Korv::CPtr<Quillex::ITextFormatFilter> (*filter)();
    bool html;
};

const CCommentWriter commentWriters[] = {
    {"rtf", &Quillex::CreateRtfFilter, false},   {"doc", &Quillex::CreateDocFilter, false},
    {"docx", &Quillex::CreateDocxFilter, false}, {"odt", &Quillex::CreateOdtFilter, false},
    {"html", &Quillex::CreateHtmlFilter, true},  {"htmlonlibxml", &Quillex::CreateHtmlOnLibxmlFilter, true},
};

// What a writer's format cannot hold, and why.
struct CCommentGap
{
    const char* writer;
    CCommentRow row;
    const char* reason;
};

const CCommentGap commentGaps[] = {
    {"docx", inNote, "LibreOffice refuses a DOCX file whose footnote holds a comment reference"},
    {"doc", inNote, "a .doc holds comment references in its main text alone"},
};

std::vector<CCommentRow> HeldBy(const char* writer, std::vector<CCommentRow> rows)
{
    for (const CCommentGap& gap : commentGaps)
        if (std::string(gap.writer) == writer)
            rows.erase(std::remove(rows.begin(), rows.end(), gap.row), rows.end());
    return rows;
}

// What a page shows of a comment row: its text and the aside's data attributes.
std::vector<std::string> PageComments(const std::string& page)
{
    std::vector<std::string> rows;
    const std::regex aside("<ASIDE class=\"comment\" id=\"[^\"]*\"((?: data-[a-z]+=\"[^\"]*\")*)>");
    for (std::sregex_iterator it(page.begin(), page.end(), aside), end; it != end; ++it)
        rows.push_back((*it)[1].str());
    std::sort(rows.begin(), rows.end());
    return rows;
}

std::string AsideAttributes(const CCommentRow& row)
{
    std::vector<std::string> fields;
    for (size_t from = 0;;)
    {
        const size_t bar = row.find(" | ", from);
        fields.push_back(row.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
        if (bar == std::string::npos)
            break;
        from = bar + 3;
    }
    return " data-author=\"" + fields[1] + "\" data-initials=\"" + fields[2] + "\" data-date=\"" + fields[3];
}

TEST(CommentsReach, EverySourceReachesEveryWriterWhole)
{
    const CTempFolder folder;
    std::string outputs;
    for (const CCommentSource& source : commentSources)
    {
        SCOPED_TRACE(source.name);
        const Korv::CPtr<Text::ITextDocument> document =
            DocxTests::Import(*source.filter(), FrameworkTests::Fixture(source.fixture));
        ASSERT_EQ(Comments(*document), source.comments) << "as imported";
        for (const CCommentWriter& writer : commentWriters)
        {
            SCOPED_TRACE(writer.name);
            const std::string file = std::string(source.name) + "-to-" + writer.name + "." +
                                     (writer.html ? "html" : writer.name);
            const Korv::CUnicodeString out = folder.File(Korv::CUnicodeString::FromUtf8(file));
            writer.filter()->Export(document.Get(), out, nullptr, nullptr);
            if (!writer.html)
                outputs += " '" + out.ToUtf8() + "'";
            if (writer.html)
            {
                const std::vector<std::string> asides = PageComments(FrameworkTests::ReadFile(out).Std());
                ASSERT_EQ(asides.size(), source.comments.size());
                for (const CCommentRow& row : source.comments)
                    EXPECT_NE(std::find_if(asides.begin(), asides.end(),
                                           [&](const std::string& aside)
                                           { return aside.rfind(AsideAttributes(row), 0) == 0; }),
                              asides.end())
                        << row;
                // The range names the aside of its comment.
                const std::string page = FrameworkTests::ReadFile(out).Std();
                std::smatch range;
                ASSERT_TRUE(std::regex_search(
                    page, range, std::regex("<SPAN class=\"comment-range\" data-comment=\"(comment[0-9]+)\">ranged words</SPAN>")));
                EXPECT_NE(page.find("id=\"" + range[1].str() + "\" data-author=\"Reviewer \U0001F9D0\""), std::string::npos);
                continue;
            }
            EXPECT_EQ(Comments(*DocxTests::Import(*writer.filter(), out)), HeldBy(writer.name, source.comments));
        }
    }

    if (!TestSupport::CanRun("soffice --version"))
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: its reading of the outputs is not checked";
    const std::string office = folder.File(u"office").ToUtf8();
    int status = 0;
    const std::string log = TestSupport::RunCommand(
        "cd '" + folder.Path().ToUtf8() + "' && timeout 600 soffice -env:UserInstallation=file://" + office +
            "/profile --headless --convert-to fodt --outdir '" + office + "'" + outputs + " 2>&1",
        status);
    ASSERT_EQ(status, 0) << log;
    for (const CCommentSource& source : commentSources)
        for (const CCommentWriter& writer : commentWriters)
        {
            if (writer.html)
                continue;
            SCOPED_TRACE(std::string(source.name) + " to " + writer.name);
            const std::string flat = FrameworkTests::ReadFile(Korv::CUnicodeString::FromUtf8(
                                                                  office + "/" + source.name + "-to-" + writer.name + ".fodt"))
                                         .Std();
            for (const char* author : {"<dc:creator>Reviewer \U0001F9D0</dc:creator>", "<dc:creator>Ann Author</dc:creator>"})
            {
                EXPECT_NE(flat.find(author), std::string::npos) << author;
            }
            EXPECT_NE(flat.find("<office:annotation-end"), std::string::npos) << "the ranged comment keeps its range";
        }
}
} // namespace
