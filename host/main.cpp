// The command-line host: loads the libraries and runs one command.
//
// Exit status: 0 success, 1 the command failed (the catalogue's message, naming the file), 2 wrong
// arguments, 128 + the signal's number when a signal stopped it (130 Ctrl-C, 143 SIGTERM), 141 when
// standard output was closed by its reader (quietly, as a program killed by SIGPIPE). Standard
// output carries only what was asked for; progress and messages go to standard error.
#include "commands.h"
#include "terminal.h"

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>

namespace
{
constexpr int exitFailed = 1;
constexpr int exitUsage = 2;

struct CCommand
{
    const char* name;
    int (*run)(const Host::Arguments&, std::string&);
    const char* synopsis;
    // Lines of its own, each ending in "\n"; the usage indents them.
    const char* description;
    // Lines made from the filters, shown by the command's own --help.
    std::string (*filterHelp)() = nullptr;
};

const CCommand commands[] = {
    {"convert", &Host::Convert, "convert IN OUT [--filter NAME] [--to NAME]",
     "convert IN into OUT; the import filter is detected unless --filter names it,\n"
     "the export filter follows OUT's extension unless --to names it (--to=NAME works\n"
     "too). Where several filters take OUT's extension (.xml), the one of IN's kind is\n"
     "used (PptxXmlFilter for a presentation read from a .pptx or its XML form,\n"
     "DocxXmlFilter otherwise); --to chooses among them. A .txt OUT is UTF-16 with a\n"
     "byte-order mark and CR LF line ends; OUT '-' writes the converted text to\n"
     "standard output (UTF-8, LF line ends) and takes, with --to, only a filter that\n"
     "writes text. Some filters write only documents of their own kind (presentations\n"
     "and spreadsheets only into the package or file they were read from); such pairs\n"
     "are refused with status 2 before IN is read. 'quillex convert --help' lists the\n"
     "filters that write text and the refused pairs.\n",
     &Host::ConvertHelp},
    {"preview", &Host::Preview, "preview FILE [--max N]",
     "print the beginning of FILE's text, at most N characters (default 1000)\n"},
    {"metadata", &Host::Metadata, "metadata FILE", "print FILE's document properties as JSON\n"},
    {"filters", &Host::ListFilters, "filters",
     "list the text and metadata filters in collection order\n"
     "(index, name, extensions, display name)\n"},
    {"detect", &Host::Detect, "detect FILE", "print the name of the filter that reads FILE\n"},
};

const char* const exitStatus = "Exit status: 0 done, 1 the conversion failed, 2 wrong arguments, 130 cancelled (Ctrl-C),\n"
                                "143 stopped by SIGTERM, 141 the reader of standard output went away.\n";

std::string Indented(const char* lines, const char* indent)
{
    std::string out;
    for (const char* line = lines; *line;)
    {
        const char* end = std::strchr(line, '\n');
        const size_t length = end ? static_cast<size_t>(end - line) : std::strlen(line);
        out.append(indent).append(line, length) += '\n';
        line += length + (end ? 1 : 0);
    }
    return out;
}

std::string Usage()
{
    std::string usage = "Usage: quillex <command> [arguments]\n\nCommands:\n";
    for (const CCommand& command : commands)
        usage += std::string("  ") + command.synopsis + "\n" + Indented(command.description, "      ");
    usage += "\n"
             "Options:\n"
             "  --help       show this text ('quillex COMMAND --help' shows that command's usage)\n"
             "  --version    show the version\n"
             "\n";
    return usage + exitStatus;
}

std::string CommandUsage(const CCommand& command)
{
    return std::string("Usage: quillex ") + command.synopsis + "\n\n" + Indented(command.description, "") +
           (command.filterHelp ? command.filterHelp() : std::string()) + "\n" + exitStatus;
}

// Whether the exception's text names the file: file errors carry their file, and a check error
// names it where its catalogue text takes the parameter that holds it. A name that only occurs in
// the words of a message (an output named "o" or "file") does not count.
bool NamesFile(const Korv::CException& e, const Korv::CUnicodeString& file)
{
    const auto same = [&](const Korv::CUnicodeString& name) {
        return !name.IsEmpty() && Korv::FileSystem::CanonicalizePath(name) == Korv::FileSystem::CanonicalizePath(file);
    };
    if (const auto* fileError = dynamic_cast<const Korv::CFileException*>(&e))
        return same(fileError->FileName());
    if (const auto* check = dynamic_cast<const Korv::CCheckException*>(&e))
    {
        const Korv::CUnicodeString text = Korv::GetMessageText(check->ErrorId());
        const char16_t* const markers[] = {u"%1", u"%2", u"%3"};
        for (int i = 0; i < 3; ++i)
            if (same(check->Param(i)) && text.Find(markers[i]) >= 0)
                return true;
    }
    return false;
}

// The message, with the file it is about unless the message already names it.
void ReportFailure(const std::string& message, const std::string& subject, bool named)
{
    if (subject.empty() || named)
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
    catch (const Host::CHelpRequest&)
    {
        std::fputs(CommandUsage(command).c_str(), stdout);
        return 0;
    }
    catch (const Host::CUsageError& e)
    {
        std::fprintf(stderr, "quillex %s: %s\nRun 'quillex %s --help' for its usage.\n", command.name, e.what(),
                     command.name);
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
        // OUT "-" is standard output, which file errors name as such.
        const Korv::CUnicodeString file =
            subject == "-" ? Korv::CUnicodeString(Host::standardOutputName) : Korv::CUnicodeString::FromUtf8(subject);
        ReportFailure(e.Describe(), subject, !subject.empty() && NamesFile(e, file));
        return exitFailed;
    }
    catch (const std::bad_alloc&)
    {
        // Thrown past the base library's new handler: out of memory all the same.
        ReportFailure(Korv::CMemoryException().Describe(), subject, false);
        return exitFailed;
    }
    catch (const std::exception& e)
    {
        ReportFailure(e.what(), subject, false);
        return exitFailed;
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fputs(Usage().c_str(), stderr);
        return exitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(Usage().c_str(), stdout);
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
    std::fprintf(stderr, "quillex: unknown command '%s'\n%s", argv[1], Usage().c_str());
    return exitUsage;
}
