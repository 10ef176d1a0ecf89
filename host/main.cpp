// The command-line host: loads the libraries and runs one command.
#include <cstdio>
#include <cstring>

namespace
{
const char* const usage = "Usage: quillex <command> [arguments]\n"
                          "\n"
                          "Options:\n"
                          "  --help       show this text\n"
                          "  --version    show the version\n";
}

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)
    {
        std::fputs(usage, stdout);
        return argc < 2 ? 2 : 0;
    }
    if (std::strcmp(argv[1], "--version") == 0)
    {
        std::printf("quillex %s\n", QUILLEX_VERSION);
        return 0;
    }
    std::fprintf(stderr, "quillex: unknown command '%s'\n%s", argv[1], usage);
    return 2;
}
