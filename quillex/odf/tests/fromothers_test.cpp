// Documents that other importers made, written as OpenDocument text: their notes, comments,
// headers, footers and properties come back through our own reader, and LibreOffice (where it is
// installed) finds them in the file.
#include "odftestsupport.h"
#include "storiestestsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace
{
using namespace OdfTests;

// An RTF source of each story, with a first-page header, a comment's author and properties.
const char* const storiesRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}{\\info{\\title Reach title}{\\author Ann Author}"
    "{\\subject Reach subject}{\\creatim\\yr2024\\mo3\\dy4\\hr5\\min6}}"
    "\\titlepg{\\header\\pard Plain header\\par}{\\footer\\pard Plain footer\\par}{\\headerf\\pard First header\\par}"
    "\\pard Body{\\super\\chftn}{\\footnote\\pard{\\super\\chftn} Foot note text\\par} more.\\par"
    "\\pard Ending{\\super\\chftn}{\\footnote\\ftnalt\\pard{\\super\\chftn} End note text\\par}.\\par"
    "\\pard Commented{\\*\\atnid AA}{\\*\\atnauthor Ann}\\chatn{\\*\\annotation\\pard Comment text\\par}.\\par}";

struct CSourceCase
{
    const char* name;
    const char* fixture; // "inline:" for the RTF above
    const char16_t* filter; // its registered name
    // The stories our reader finds in the .odt, sorted: only the first section's headers and
    // footers are written.
    std::vector<std::string> stories;
    const char* commentAuthor; // empty: the source names none
    // What LibreOffice's flat form of the .odt holds.
    int notes;
    int annotations;
    std::vector<std::string> pageParts;
};

const CSourceCase sourceCases[] = {
    {"rtf", "inline:", u"RtfFilter",
     {"comment: Comment text", "endnote: End note text", "footer: Plain footer", "footnote: Foot note text",
      "header: First header", "header: Plain header"},
     "Ann", 2, 1, {"<style:footer>", "<style:header-first>", "<style:header>"}},
    {"docx", "docx/structure.docx", u"WordDocXFilter",
     {"comment: A comment on a word.", "endnote: \u2020\tThe endnote text.", "footnote: *\tThe footnote text."},
     "Grace Builder", 2, 1, {}},
    {"docxsections", "docx/sections.docx", u"WordDocXFilter",
     {"footer: Footer of the first section", "header: Header of the first section"}, "", 0, 0,
     {"<style:footer>", "<style:header>"}},
    {"doc", "doc/sample.doc", u"WordDocFilter",
     {"comment: Remark", "endnote: End note", "footer: ", "footer: Page 0", "footer: Page 0", "footnote: Foot note",
      "header: Even header", "header: First header", "header: Odd header"},
     "Ann", 2, 1,
     {"<style:footer-first>", "<style:footer-left>", "<style:footer>", "<style:header-first>", "<style:header-left>",
      "<style:header>"}},
};

// The stories of an OpenDocument import: notes and comments as the RTF importer marks them, and
// the headers and footers of the master page, which hang at the main body.
std::vector<std::string> OdfStories(Text::ITextDocument& document)
{
    std::vector<std::string> stories = DocxTests::RtfStories(document).stories;
    Text::IBody* body = document.GetBody();
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = body->GetAuxBody(i);
        auto* slot = dynamic_cast<Quillex::CIntStorage*>(aux->GetAttribute(Quillex::headerFooterSlotAttributeName));
        if (slot && aux->GetFirstChild())
            stories.push_back(std::string(slot->value <= 1 || slot->value == Quillex::wordFirstHeader ? "header: "
                                                                                                       : "footer: ") +
                              DocxTests::StoryText(document, aux));
    }
    std::sort(stories.begin(), stories.end());
    return stories;
}

// OpenDocument has no company: the other shared properties, without the zero times that stand
// for a time the source does not have.
std::vector<std::string> Properties(Text::ITextDocument& document)
{
    DocxTests::CStories found;
    DocxTests::AddProperties(document, found);
    std::erase_if(found.properties, [](const std::string& p) {
        return p.rfind("company=", 0) == 0 || (p.size() > 2 && p.compare(p.size() - 2, 2, "=0") == 0);
    });
    std::sort(found.properties.begin(), found.properties.end());
    return found.properties;
}

std::vector<std::string> CommentAuthors(const std::string& content)
{
    std::vector<std::string> authors;
    // A comment over a range is named: its annotation has attributes.
    for (size_t at = content.find("<office:annotation"); at != std::string::npos;
         at = content.find("<office:annotation", at + 1))
    {
        if (content[at + 18] != '>' && content[at + 18] != ' ')
            continue;
        const size_t creator = content.find("<dc:creator>", at);
        const size_t end = content.find("</office:annotation>", at);
        if (creator < end)
            authors.push_back(content.substr(creator + 12, content.find('<', creator + 12) - creator - 12));
        else
            authors.emplace_back();
    }
    return authors;
}

int Count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class FromOthers : public ::testing::TestWithParam<CSourceCase>
{
};

TEST_P(FromOthers, NotesCommentsPagePartsAndPropertiesReachTheOdt)
{
    const CSourceCase& c = GetParam();
    const CTempFolder folder;
    const std::string fixture = c.fixture;
    Quillex::ITextFormatFilter* filter = Filter(c.filter);
    ASSERT_NE(filter, nullptr);
    const Korv::CPtr<Text::ITextDocument> source =
        Import(*filter, fixture == "inline:" ? folder.Write(u"source.rtf", Korv::CString(storiesRtf))
                                             : FrameworkTests::Fixture(c.fixture));
    const CUnicodeString odt = folder.File(u"out.odt");
    Quillex::CreateOdtFilter()->Export(source.Get(), odt, nullptr, nullptr);

    const Korv::CPtr<Text::ITextDocument> back = ImportOdt(odt);
    EXPECT_EQ(OdfStories(*back), c.stories);
    const std::vector<std::string> properties = Properties(*source);
    // No .doc fixture has properties of its own: only zero times.
    EXPECT_EQ(properties.empty(), std::string(c.name) == "doc");
    EXPECT_EQ(Properties(*back), properties);

    const std::vector<CZipEntry> written = ReadZip(odt);
    const std::string content = EntryData(written, "content.xml");
    const std::vector<std::string> authors = CommentAuthors(content);
    ASSERT_EQ(authors.size(), static_cast<size_t>(c.annotations));
    if (!authors.empty())
    {
        EXPECT_EQ(authors[0], c.commentAuthor);
    }
    EXPECT_NE(EntryData(written, "META-INF/manifest.xml").find("manifest:full-path=\"meta.xml\""), std::string::npos);

    if (!HasTool("soffice"))
    {
        std::cout << "soffice is not installed: LibreOffice does not read the export\n";
        return;
    }
    const std::string flat = CPeer().Convert(odt, "fodt");
    EXPECT_EQ(Count(flat, "<text:note "), c.notes);
    // Not the ends of ranged ones.
    EXPECT_EQ(Count(flat, "<office:annotation ") + Count(flat, "<office:annotation>"), c.annotations);
    for (const std::string& part : c.pageParts)
        EXPECT_NE(flat.find(part), std::string::npos) << part;
    if (c.pageParts.empty())
    {
        EXPECT_EQ(flat.find("<style:header>"), std::string::npos);
    }
    std::string title;
    if (auto* info = dynamic_cast<Quillex::IMetadataInfo*>(source->GetAttribute(u"ZVK.Qlx.MetadataInfo")))
        if (Korv::CUnicodeString value; info->GetValue(u"title", value))
            title = value.ToUtf8();
    if (!title.empty())
    {
        EXPECT_NE(flat.find("<dc:title>" + title + "</dc:title>"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Sources, FromOthers, ::testing::ValuesIn(sourceCases),
                         [](const ::testing::TestParamInfo<CSourceCase>& info) { return std::string(info.param.name); });
} // namespace
