// The command-line host: loads the libraries and runs one command.
#include <quillex/errors.h>
#include <quillex/filters.h>

#include <korv/exception.h>
#include <korv/object.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{
const char* const usage = "Usage: quillex <command> [arguments]\n"
                          "\n"
                          "Commands:\n"
                          "  filters      list the text and metadata filters in collection order\n"
                          "               (index, name, extensions, display name)\n"
                          "  detect FILE  print the name of the filter that reads FILE\n"
                          "\n"
                          "Options:\n"
                          "  --help       show this text\n"
                          "  --version    show the version\n";

void PrintFilter(int index, const Quillex::IFormatFilter& filter)
{
    Korv::CArray<Korv::CUnicodeString> extensions;
    filter.GetExtensions(extensions);
    std::string joined;
    for (int i = 0; i < extensions.Count(); ++i)
    {
        if (i)
            joined += ',';
        joined += extensions[i].ToUtf8();
    }
    std::printf("%d\t%s\t%s\t%s\n", index, filter.GetName().ToUtf8().c_str(), joined.c_str(),
                filter.GetDisplayName().ToUtf8().c_str());
}

template <class Collection> void PrintCollection(const char* title, const Collection& filters)
{
    std::printf("%s filters:\n", title);
    for (int i = 0; i < filters.GetCount(); ++i)
        PrintFilter(i, *filters.GetFilter(i));
}

int ListFilters()
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    PrintCollection("Text", *quillex->GetTextFormatFilters());
    PrintCollection("Metadata", *quillex->GetMetadataFormatFilters());
    return 0;
}

int Detect(const char* path)
{
    const auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    const Quillex::ITextFormatFilter* filter = quillex->DetectFilter(Korv::CUnicodeString::FromUtf8(path));
    if (!filter)
        Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    std::printf("%s\n", filter->GetName().ToUtf8().c_str());
    return 0;
}

int Run(int argc, char** argv)
{
    if (std::strcmp(argv[1], "filters") == 0 && argc == 2)
        return ListFilters();
    if (std::strcmp(argv[1], "detect") == 0 && argc == 3)
        return Detect(argv[2]);
    std::fprintf(stderr, "quillex: unknown command or arguments '%s'\n%s", argv[1], usage);
    return 2;
}
} // namespace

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
    try
    {
        return Run(argc, argv);
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "quillex: %s\n", e.Describe().c_str());
        return 1;
    }
}
