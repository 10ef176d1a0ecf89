// Another reader of RTF takes our output for the text we wrote: LibreOffice's text conversion of
// exported documents. Skipped where LibreOffice is not installed.
#include "rtf/rtfexporter.h"

#include "exporttree_fakes.h"

#include <text/body.h>
#include <text/document.h>
#include <text/table.h>

#include <korv/file.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <unistd.h>

namespace
{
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

    // The text LibreOffice reads from our export of the document.
    std::string PeerText(const std::string& name)
    {
        const std::filesystem::path rtf = folder / (name + ".rtf");
        Rtf::ExportRtfFile(document.Get(), Korv::CUnicodeString::FromUtf8(rtf.string()), nullptr);
        const std::string profile = (folder / "profile").string();
        const std::string command = "HOME='" + profile + "' timeout 300 soffice -env:UserInstallation=file://" +
                                    profile + " --headless --convert-to 'txt:Text (encoded):UTF8' --outdir '" +
                                    (folder / "out").string() + "' '" + rtf.string() + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        std::ifstream in(folder / "out" / (name + ".txt"), std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    std::filesystem::path folder;
};

TEST_F(RtfExportPeer, LibreOfficeReadsOurText)
{
    if (std::system("command -v soffice >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "LibreOffice is not installed";
    Text::IBody* body = document->GetBody();
    body->RemoveAllChildren();
    Paragraph(body, u"Hello");
    Paragraph(body, u"\u0416\u0443\u043a and caf\u00e9 {braces}");
    auto* table = Append<Text::ITable>(body, Text::tableClassName);
    table->SetSize(2, 1);
    Cell(table, 0, 0, 1, 1, u"left");
    Cell(table, 1, 0, 1, 1, u"right");
    std::string text = PeerText("peer");
    for (const char* expected : {"Hello", "\xd0\x96\xd1\x83\xd0\xba and caf\xc3\xa9 {braces}", "left", "right"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}
} // namespace
