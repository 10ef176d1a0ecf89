// The command-line host: loads the libraries and runs one command.
//
// Exit status: 0 success, 1 the command failed (the catalogue's message, naming the file), 2 wrong
// arguments, 128 + the signal's number when a signal stopped it (130 Ctrl-C, 143 SIGTERM), 141 when
// standard output was closed by its reader (quietly, as a program killed by SIGPIPE). Standard output carries only what was asked for; progress and
// messages go to standard error.
#include "commands.h"
#include "terminal.h"

#include <korv/exception.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

namespace
{
const char* const usage =
    "Usage: quillex <command> [arguments]\n"
    "\n"
    "Commands:\n"
    "  convert IN OUT [--filter NAME] [--to NAME]\n"
    "               convert IN into OUT; the import filter is detected unless --filter names it,\n"
    "               the export filter follows OUT's extension unless --to names it. OUT '-'\n"
    "               writes the converted text to standard output (UTF-8, LF line ends)\n"
    "  preview FILE [--max N]\n"
    "               print the beginning of FILE's text, at most N characters (default 1000)\n"
    "  metadata FILE\n"
    "               print FILE's document properties as JSON\n"
    "  filters      list the text and metadata filters in collection order\n"
    "               (index, name, extensions, display name)\n"
    "  detect FILE  print the name of the filter that reads FILE\n"
    "\n"
    "Options:\n"
    "  --help       show this text\n"
    "  --version    show the version\n"
    "\n"
    "Exit status: 0 done, 1 the conversion failed, 2 wrong arguments, 130 cancelled (Ctrl-C),\n"
    "143 stopped by SIGTERM.\n";

constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

struct CCommand
{
    const char* name;
    int (*run)(const Host::Arguments&, std::string&);
};

const CCommand commands[] = {
    {"convert", &Host::Convert}, {"preview", &Host::Preview}, {"metadata", &Host::Metadata},
    {"filters", &Host::ListFilters}, {"detect", &Host::Detect},
};

// The message names the file unless it already does (file errors carry their file's name).
void ReportFailure(const std::string& message, const std::string& subject)
{
    if (subject.empty() || message.find(subject) != std::string::npos)
        std::fprintf(stderr, "quillex: %s\n", message.c_str());
    else
        std::fprintf(stderr, "quillex: %s (%s)\n", message.c_str(), subject.c_str());
}

int Run(const CCommand& command, const Host::Arguments& args)
{
    std::string subject;
    try
    {
        return command.run(args, subject);
    }
    catch (const Host::CUsageError& e)
    {
        std::fprintf(stderr, "quillex %s: %s\nRun 'quillex --help' for the usage.\n", command.name, e.what());
        return exitUsage;
    }
    catch (const Korv::CUserException&)
    {
        std::fprintf(stderr, "quillex: cancelled\n");
        return Host::CancelStatus();
    }
    catch (const Host::CBrokenPipe&)
    {
        return Host::exitBrokenPipe;
    }
    catch (const Korv::CException& e)
    {
        ReportFailure(e.Describe(), subject);
        return exitFailed;
    }
    catch (const std::exception& e)
    {
        ReportFailure(e.what(), subject);
        return exitFailed;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fputs(usage, stderr);
        return exitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(usage, stdout);
        return 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("quillex %s\n", QUILLEX_VERSION);
        return 0;
    }
    for (const CCommand& command : commands)
        if (std::strcmp(argv[1], command.name) == 0)
        {
            Host::InstallSignalHandling();
            return Run(command, Host::Arguments(argv + 2, argv + argc));
        }
    std::fprintf(stderr, "quillex: unknown command '%s'\n%s", argv[1], usage);
    return exitUsage;
}
