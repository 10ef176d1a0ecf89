// Another reader of RTF takes our output for the text we wrote: LibreOffice's text conversion of
// exported documents. Skipped where LibreOffice is not installed.
#include "rtf/rtfexporter.h"

#include "exporttree_fakes.h"
#include "rtfimporttest.h"

#include <text/body.h>
#include <text/document.h>
#include <text/table.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

namespace
{
bool HasLibreOffice()
{
    return std::system("command -v soffice >/dev/null 2>&1") == 0;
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
        const std::string profile = (folder / "profile").string();
        std::string command = "HOME='" + profile + "' timeout 300 soffice -env:UserInstallation=file://" + profile +
                              " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                              (folder / "out").string() + "'";
        for (const auto& [name, exported] : documents)
        {
            const std::filesystem::path rtf = folder / (name + ".rtf");
            Rtf::ExportRtfFile(exported, Korv::CUnicodeString::FromUtf8(rtf.string()), nullptr);
            command += " '" + rtf.string() + "'";
        }
        EXPECT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0);
        std::vector<std::string> texts;
        for (const auto& entry : documents)
        {
            std::ifstream in(folder / "out" / (entry.first + ".txt"), std::ios::binary);
            std::ostringstream s;
            s << in.rdbuf();
            texts.push_back(s.str());
        }
        return texts;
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
} // namespace
