// Another reader of RTF takes our output for the text we wrote: LibreOffice's text conversion of
// exported documents, skipped where LibreOffice is not installed; and our own reading of the
// same output, which always runs.
#include "rtf/rtfexporter.h"

#include "exporttree_fakes.h"
#include "keptsource.h"
#include "rtfimporttest.h"

#include <testsupport/command.h>
#include <testsupport/tempfolder.h>
#include "docx/docxfilters.h"
#include "general/texttools.h"

#include <glyphery/codepages.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
bool HasLibreOffice()
{
    return TestSupport::CanRun("command -v soffice");
}

std::string ExportToString(Text::ITextDocument* document)
{
    Korv::CMemoryFile out;
    Rtf::ExportRtf(document, &out, nullptr);
    return out.ToString().Str();
}

// Every "\super" and "\sub" is ended by "\nosupersub" before any "\plain" or paragraph end.
void ExpectSuperSubEnded(const std::string& rtf)
{
    for (const std::string word : {"\\super", "\\sub"})
        for (size_t at = rtf.find(word); at != std::string::npos; at = rtf.find(word, at + 1))
        {
            const char next = at + word.size() < rtf.size() ? rtf[at + word.size()] : ' ';
            if (std::isalpha(static_cast<unsigned char>(next)))
                continue;
            size_t ended = rtf.find("\\nosupersub", at);
            for (const char* other : {"\\plain", "\\par"})
                EXPECT_LT(ended, rtf.find(other, at)) << word << " at " << at << " is ended by " << other;
        }
}

// Each paragraph of the document as its text, with the characters of the given effect marked by
// brackets.
std::string MarkEffect(Text::ITextDocument* document, std::uint32_t effect)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(document->GetBody(), paragraphs);
    std::string marked;
    for (int i = 0; i < paragraphs.GetSize(); ++i)
    {
        Text::IParagraph* p = paragraphs[i].Get();
        bool in = false;
        for (int c = 0; c + 1 < p->GetLength(); ++c)
        {
            Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(p, c);
            Korv::CPtr<Text::ITextPosition> after = document->CreatePosition(p, c + 1);
            const bool has = (document->GetCharFormatAt(at.Get()).Flags & effect) != 0;
            if (has != in)
                marked += has ? "[" : "]";
            in = has;
            marked += document->GetText(at.Get(), after.Get(), 0).ToUtf8();
        }
        marked += in ? "]\n" : "\n";
    }
    return marked;
}

class RtfExportPeer : public testing::Test, protected ExportTreeFakes::CBlockMaker
{
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("rtfpeer-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "out");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The texts LibreOffice reads from our exports of the documents, in one run of it.
    std::vector<std::string> PeerTexts(const std::vector<std::pair<std::string, Text::ITextDocument*>>& documents)
    {
        std::string arguments = "--convert-to 'txt:Text (encoded):UTF8' --outdir '" + (folder / "out").string() + "'";
        for (const auto& [name, exported] : documents)
        {
            const std::filesystem::path rtf = folder / (name + ".rtf");
            Rtf::ExportRtfFile(exported, Korv::CUnicodeString::FromUtf8(rtf.string()), nullptr);
            arguments += " '" + rtf.string() + "'";
        }
        EXPECT_TRUE(RunLibreOffice(arguments));
        std::vector<std::string> texts;
        for (const auto& entry : documents)
            texts.push_back(TestSupport::ReadFile((folder / "out" / (entry.first + ".txt")).string()));
        return texts;
    }

    // LibreOffice headless with a profile of its own in the test's folder.
    bool RunLibreOffice(const std::string& arguments) const
    {
        const std::string profile = (folder / "profile").string();
        const std::string command = "HOME='" + profile + "' timeout 300 soffice -env:UserInstallation=file://" +
                                    profile + " --headless " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    std::filesystem::path folder;
};

TEST_F(RtfExportPeer, LibreOfficeReadsOurText)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    Text::IBody* body = document->GetBody();
    body->RemoveAllChildren();
    Paragraph(body, u"Hello");
    Paragraph(body, u"\u0416\u0443\u043a and caf\u00e9 {braces}");
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 1);
    Cell(table, 0, 0, 1, 1, u"left");
    Cell(table, 1, 0, 1, 1, u"right");
    const std::string text = PeerTexts({{"peer", document.Get()}})[0];
    for (const char* expected : {"Hello", "\xd0\x96\xd1\x83\xd0\xba and caf\xc3\xa9 {braces}", "left", "right"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

// Superscript and subscript end right after the text they cover, not at the next "\plain": a
// reader that holds such text back until it ends dropped the rest of the paragraph.
TEST_F(RtfExportPeer, SuperscriptAndSubscriptEndWhereTheirTextEnds)
{
    Text::IBody* body = document->GetBody();
    body->RemoveAllChildren();
    const struct
    {
        std::u16string text;
        int from, to; // -1: to the paragraph's end, its mark included
        std::uint32_t effect;
    } paragraphs[] = {
        {u"E=mc2 and more text", 4, 5, Text::cfSuperscript},
        {u"H2O is water", 1, 2, Text::cfSubscript},
        {u"Ends high", 5, -1, Text::cfSuperscript},
        {u"Next paragraph", 0, 0, 0},
    };
    for (const auto& c : paragraphs)
    {
        Text::IParagraph* p = Paragraph(body, c.text);
        if (!c.effect)
            continue;
        Text::CCharFormat format;
        format.Flags = format.Mask = c.effect;
        Korv::CPtr<Text::ITextPosition> end =
            c.to < 0 ? p->GetRange()->GetEnd()->Clone() : document->CreatePosition(p, c.to);
        document->SetCharFormat(format, document->CreatePosition(p, c.from).Get(), end.Get(), false);
    }
    const std::string rtf = ExportToString(document.Get());
    ExpectSuperSubEnded(rtf);
    RtfTest::CImportedDocument back(rtf);
    EXPECT_EQ(MarkEffect(back.document.Get(), Text::cfSuperscript), "E=mc[2] and more text\nH2O is water\nEnds [high]\nNext paragraph\n");
    EXPECT_EQ(MarkEffect(back.document.Get(), Text::cfSubscript), "E=mc2 and more text\nH[2]O is water\nEnds high\nNext paragraph\n");
    if (!HasLibreOffice())
        return;
    EXPECT_EQ(PeerTexts({{"supersub", document.Get()}})[0],
              "\xEF\xBB\xBF" "E=mc2 and more text\nH2O is water\nEnds high\nNext paragraph\n");
}

// The text's bytes are in the code page that holds most of it, 1252 where it holds as much as
// any, and the file says so; the rest is written as Unicode escapes.
TEST_F(RtfExportPeer, TextIsWrittenInTheCodePageItFitsAndSaysWhich)
{
    const struct
    {
        const char* name;
        std::u16string text;
        unsigned codePage;
        std::vector<std::string> bytes;
    } cases[] = {
        {"ascii", u"Plain words", 1252, {"Plain words"}},
        {"latin", u"Price: 5 \u20ac, caf\u00e9", 1252, {"Price: 5 \\'80, caf\\'e9"}},
        {"mostlylatin", u"caf\u00e9 cr\u00e8me \u0416", 1252, {"caf\\'e9 cr\\'e8me \\u1046\\'3f"}},
        {"cyrillic", u"\u0416\u0443\u043a \u20ac", 1251, {"\\'c6\\'f3\\'ea \\'88"}},
        {"greek", u"\u03a9\u03bc\u03ad\u03b3\u03b1", 1253, {"\\'d9\\'ec\\'dd\\'e3\\'e1"}},
        {"centraleuropean", u"\u010ce\u0161tina", 1250, {"\\'c8e\\'9atina"}},
    };
    std::vector<Korv::CPtr<Text::ITextDocument>> documents;
    std::vector<std::pair<std::string, Text::ITextDocument*>> named;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Korv::CPtr<Text::ITextDocument> d = RtfTest::NewDocument();
        d->GetBody()->RemoveAllChildren();
        auto p = Korv::CreateObject<Text::IParagraph>(Text::paragraphClassName);
        d->GetBody()->AppendChild(p.Get());
        d->InsertTextWithFormat(c.text, d->CreatePosition(p.Get(), 0).Get(), {}, nullptr);
        const std::string rtf = ExportToString(d.Get());
        const std::string page = std::to_string(c.codePage);
        EXPECT_NE(rtf.find("{\\rtf1 \\ansi\\ansicpg" + page + "\\deff1"), std::string::npos) << rtf;
        EXPECT_NE(rtf.find("\\fcharset" + std::to_string(CodePages::GetDefaultCharSetCode(c.codePage)) + "\\cpg" +
                           page + " Times New Roman;"),
                  std::string::npos)
            << rtf;
        for (const std::string& b : c.bytes)
            EXPECT_NE(rtf.find(b), std::string::npos) << b << "\n" << rtf;
        RtfTest::CImportedDocument back(rtf);
        EXPECT_EQ(back.Text(), Korv::CUnicodeString(c.text).ToUtf8() + "\xE2\x80\xA9");
        documents.push_back(d);
        named.emplace_back(c.name, d.Get());
    }
    if (!HasLibreOffice())
        return;
    const std::vector<std::string> texts = PeerTexts(named);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(texts[i], "\xEF\xBB\xBF" + Korv::CUnicodeString(cases[i].text).ToUtf8() + "\n") << cases[i].name;
}

// A DOCX document's lists written as RTF show their labels in LibreOffice (lists.docx, made by
// pandoc, whose list paragraphs have a style without paragraph formats of its own).
TEST_F(RtfExportPeer, LibreOfficeShowsTheLabelsOfDocxLists)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    Korv::CPtr<Text::ITextDocument> source = RtfTest::NewDocument();
    Quillex::CDocxFilter().Import(source.Get(),
                                  Korv::CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/docx/lists.docx"),
                                  nullptr, nullptr);
    const std::string text = PeerTexts({{"lists", source.Get()}})[0];
    for (const char* line : {"1. First\n", "a. First a\n", "b. First b\n", "\xE2\x80\xA2 Bullet\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
}

// Imported files written back read in LibreOffice as the files they came from: its text of our
// export equals its text of the source (committed beside each fixture).
TEST_F(RtfExportPeer, LibreOfficeReadsOurExportOfEachFixtureAsTheSource)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::vector<std::string> names = {"sample", "headers", "stylesheet", "pandoc", "abiword"};
    std::vector<std::unique_ptr<RtfTest::CImportedDocument>> imported;
    std::vector<std::pair<std::string, Text::ITextDocument*>> documents;
    for (const std::string& name : names)
    {
        imported.push_back(std::make_unique<RtfTest::CImportedDocument>(RtfTest::ReadFixture("rtf/" + name + ".rtf")));
        documents.emplace_back(name, imported.back()->document.Get());
    }
    const std::vector<std::string> texts = PeerTexts(documents);
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(texts[i], RtfTest::ReadFixture("rtf/" + names[i] + ".txt")) << names[i];
}

// A document with a footnote, a comment, a header and a footer, as LibreOffice writes it in RTF
// (from the OpenDocument text below, converted when the test runs): our unchanged export gives
// back what the import kept of it, and reading that back gives the same text and tree.
TEST_F(RtfExportPeer, LibreOfficeNotesAndCommentsComeBackAsKept)
{
    if (!HasLibreOffice())
        GTEST_SKIP() << "LibreOffice is not installed";
    const std::string fodt = R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
  xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
  xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
  xmlns:dc="http://purl.org/dc/elements/1.1/"
  office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.text">
 <office:master-styles>
  <style:master-page style:name="Standard">
   <style:header><text:p>Page header</text:p></style:header>
   <style:footer><text:p>Page footer</text:p></style:footer>
  </style:master-page>
 </office:master-styles>
 <office:body>
  <office:text>
   <text:p>Text with a note<text:note text:id="n1" text:note-class="footnote"><text:note-citation>1</text:note-citation><text:note-body><text:p>The footnote.</text:p></text:note-body></text:note> and a comment<office:annotation><dc:creator>Ann Author</dc:creator><dc:date>2024-01-02T03:04:05</dc:date><text:p>The comment.</text:p></office:annotation> here.</text:p>
   <text:p>Second paragraph.</text:p>
  </office:text>
 </office:body>
</office:document>
)";
    std::ofstream(folder / "notes.fodt", std::ios::binary) << fodt;
    ASSERT_TRUE(RunLibreOffice("--convert-to rtf --outdir '" + folder.string() + "' '" +
                               (folder / "notes.fodt").string() + "'"));
    const std::string source = TestSupport::ReadFile((folder / "notes.rtf").string());
    ASSERT_NE(source.find("{\\*\\atnauthor Ann Author}"), std::string::npos) << source;

    KeptSource::ExpectUnchangedExportKeepsTheSource(source);
    RtfTest::CImportedDocument imported(source);
    Korv::CMemoryFile out;
    Rtf::ExportRtf(imported.document.Get(), &out, nullptr);
    RtfTest::CImportedDocument again(out.ToString().Str());
    EXPECT_EQ(again.Text(), imported.Text());
    EXPECT_EQ(again.Dump(), imported.Dump());
}
} // namespace
