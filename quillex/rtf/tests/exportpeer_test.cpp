// Another reader of RTF takes our output for the text we wrote: LibreOffice's text conversion of
// exported documents. Skipped where LibreOffice is not installed.
#include "rtf/rtfexporter.h"

#include "exporttree_fakes.h"
#include "keptsource.h"
#include "rtfimporttest.h"

#include <testsupport/command.h>
#include <testsupport/tempfolder.h>
#include <text/body.h>
#include <text/document.h>
#include <text/table.h>

#include <korv/file.h>

#include <gtest/gtest.h>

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
