/*
 * Runs shell commands for tests and, on top of that, the check mode of Python generator scripts.
 * RunCommand does the work through popen; CanRun keeps only whether the status was 0, while
 * RunGeneratorCheck builds the command line and passes the script's status on.
 */
#include <testsupport/command.h>
#include <testsupport/referencedata.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace TestSupport
{
namespace
{
constexpr const char* python = "/usr/bin/python3";
}

std::string ReferenceDataPath(const std::string& relative)
{
    return std::string(QUILLEX_REFERENCE_DATA) + "/" + relative;
}

bool HaveReferenceData(const std::string& relative)
{
    struct stat st;
    // A folder counts as well as a file.
    return ::stat(ReferenceDataPath(relative).c_str(), &st) == 0;
}

std::string ReferenceDataArgument()
{
    return std::string("--data '") + QUILLEX_REFERENCE_DATA + "'";
}

int RunGeneratorCheck(const std::string& script, const std::string& arguments, std::string& output)
{
    output.clear();
    // Answering with this status makes the test macro skip instead of fail.
    if (::access(python, X_OK) != 0)
    {
        output = std::string(python) + " is not installed";
        return generatorInputMissing;
    }
    // The paths are the build's own; nothing from outside reaches the command.
    const std::string command = std::string("PYTHONDONTWRITEBYTECODE=1 ") + python + " '" + QUILLEX_SOURCE_DIR +
                                "/" + script + "' --check " + arguments + " 2>&1";
    int status = 0;
    output = RunCommand(command, status);
    return status;
}

std::string RunCommand(const std::string& command, int& status)
{
    std::string output;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe)
    {
        status = -1;
        return output;
    }
    char buffer[4096];
    size_t n;
    // Reads until the pipe ends before closing it; closing earlier could kill a command that is
    // still writing.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int result = ::pclose(pipe);
    // The shell starts even when the program is missing, so that case usually shows as the shell's
    // status 127, not -1.
    status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

bool CanRun(const std::string& probe)
{
    int status = -1;
    RunCommand(probe + " >/dev/null 2>&1", status);
    return status == 0;
}
} // namespace TestSupport
