// What the host answers a newcomer's first mistakes and questions: a folder or a device given as a
// file, an output it cannot write, a command's --help. Each row runs in a private folder that holds
// a folder named "file" and a pipe named "pipe.rtf"; names are relative, so that a message must
// name its file even where the name is a word of the message itself.
#include "hostrun.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
using HostTests::Fixture;
using HostTests::Quote;

struct CAnswer
{
    const char* name;
    std::string arguments;
    int status;
    // Words of standard error for a failure, of standard output for help.
    std::vector<std::string> words;
    // Where standard output goes instead of the test ("" keeps it).
    const char* redirect = "";
    // Why the row cannot pass yet; it is skipped until then.
    const char* pending = nullptr;
};

const std::string text = Quote(Fixture("text/sample.txt"));
const std::string rtf = Quote(Fixture("rtf/sample.rtf"));

const CAnswer answers[] = {
    {"FolderAsInput", "convert file out.txt", 1, {"\"file\" is a folder"}},
    {"FolderAsPreviewInput", "preview file", 1, {"\"file\" is a folder"}},
    {"FolderToDetect", "detect file", 1, {"\"file\" is a folder"}},
    {"DeviceAsInput", "convert /dev/null out.txt", 1, {"\"/dev/null\" is a device"}},
    {"PipeAsInput", "metadata pipe.rtf", 1, {"\"pipe.rtf\" is a device, pipe"}},
    {"UnknownExtension", "convert " + text + " out.xyz", 2, {"the output's extension '.xyz' is not known", ".txt"}},
    {"UnknownExtensionOfAShortName", "convert " + text + " o", 2, {"the output 'o' has no extension"}},
    {"MissingOutputFolder", "convert " + rtf + " missing/out.docx", 1, {"not found", "missing"}},
    {"MissingOutputFolderOfText", "convert " + rtf + " missing/out.txt", 1, {"not found", "missing"}},
    {"FullDiskOnStandardOutput", "convert " + text + " -", 1, {"disk is full"}, " >/dev/full"},
    {"ConvertHelp", "convert --help", 0, {"Usage: quillex convert IN OUT", "UTF-16"}},
    {"HelpAmongArguments", "convert in.rtf --help", 0, {"Usage: quillex convert IN OUT"}},
    {"ShortHelp", "preview -h", 0, {"Usage: quillex preview FILE"}},
    {"FiltersHelp", "filters --help", 0, {"Usage: quillex filters"}},
    {"HelpOfEveryCommand", "--help", 0, {"convert IN OUT", "detect FILE", "COMMAND --help"}},
    // An option's value is never a request for help.
    {"HelpAsAnOptionsValue",
     "convert " + text + " out.txt --to --help",
     2,
     {"no text filter named '--help'"}},
};

// The row's name stands for it in the names of the cases.
void PrintTo(const CAnswer& answer, std::ostream* out)
{
    *out << answer.name;
}

class HostAnswers : public HostTests::HostTest, public testing::WithParamInterface<CAnswer>
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(::mkdir(File("file").c_str(), 0700), 0);
        ASSERT_EQ(::mkfifo(File("pipe.rtf").c_str(), 0600), 0);
    }
};

TEST_P(HostAnswers, StatusAndWords)
{
    const CAnswer& answer = GetParam();
    if (answer.pending)
        GTEST_SKIP() << answer.pending;
    if (std::string(answer.redirect).find("/dev/full") != std::string::npos &&
        ::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full to write to";
    const HostTests::CRun run = Run(answer.arguments, answer.redirect);
    EXPECT_EQ(run.status, answer.status) << run.err;
    const std::string& said = answer.status == 0 ? run.out : run.err;
    for (const std::string& word : answer.words)
        EXPECT_NE(said.find(word), std::string::npos) << word << " in:\n" << said;
    if (answer.status == 0)
    {
        EXPECT_EQ(run.err, "");
    }
    else
    {
        EXPECT_EQ(run.out, "");
        // Nothing written, no folder made, nothing left beside the target.
        EXPECT_EQ(m_folder.Names(), (std::vector<std::string>{"file", "pipe.rtf", "stderr"}));
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, HostAnswers, testing::ValuesIn(answers),
                         [](const testing::TestParamInfo<CAnswer>& info)
                         { return std::string(info.param.name); });
} // namespace
