#include "commands.h"

#include "exportchoice.h"
#include "metadatajson.h"
#include "terminal.h"

#include <quillex/errors.h>
#include <quillex/filters.h>
#include <quillex/metadatainfo.h>
#include <quillex/previewreader.h>
#include <text/document.h>

#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/object.h>
#include <korv/tempfile.h>
#include <korv/utf8.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <sys/stat.h>

namespace Host
{
namespace
{
constexpr int defaultPreviewLength = 1000;
constexpr const char16_t* plainTextFilterName = u"PlainTextFilter";
// The filter that may take the default HTML filter's place.
constexpr const char16_t* alternativeHtmlFilterName = u"HtmlOnLibxmlFilter";

Korv::CUnicodeString Path(const std::string& argument)
{
    return Korv::CUnicodeString::FromUtf8(argument);
}

// The positional arguments and the values of the options a command takes ("--to NAME").
struct CParsed
{
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;
};

CParsed Parse(const Arguments& args, std::initializer_list<const char*> known, size_t positionalCount)
{
    CParsed parsed;
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& arg = args[i];
        if (arg == "--help" || arg == "-h")
            throw CHelpRequest();
        if (arg.size() > 2 && arg.starts_with("--"))
        {
            // "--to NAME" or "--to=NAME"
            const size_t equals = arg.find('=');
            const std::string option = arg.substr(0, equals);
            if (std::find_if(known.begin(), known.end(), [&](const char* k) { return option == k; }) == known.end())
                throw CUsageError("unknown option '" + option + "'");
            if (equals == std::string::npos && i + 1 == args.size())
                throw CUsageError("option '" + option + "' needs a value");
            const std::string value = equals == std::string::npos ? args[++i] : arg.substr(equals + 1);
            if (!parsed.options.emplace(option, value).second)
                throw CUsageError("option '" + option + "' given twice");
        }
        else
            parsed.positional.push_back(arg);
    }
    if (parsed.positional.size() != positionalCount)
        throw CUsageError("expected " + std::to_string(positionalCount) + " file argument" +
                          (positionalCount == 1 ? "" : "s"));
    return parsed;
}

const std::string* Option(const CParsed& parsed, const char* name)
{
    const auto found = parsed.options.find(name);
    return found == parsed.options.end() ? nullptr : &found->second;
}

Korv::CPtr<Quillex::IQuillex> CreateEntryObject()
{
    return Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
}

// A missing or unreadable file says so, rather than what a format probe makes of it. A folder or
// a device is named as what it is: opening one fails as "access denied" or blocks (a pipe), and a
// file that is read more than once (detection, then import) cannot be a stream.
void RequireReadable(const Korv::CUnicodeString& path)
{
    struct stat info;
    if (!path.IsEmpty() && path.Find(u'\0') < 0 && ::stat(path.ToUtf8().c_str(), &info) == 0)
    {
        if (S_ISDIR(info.st_mode))
            Korv::GenerateCheck(Korv::ERR_FILE_IS_FOLDER, path);
        if (!S_ISREG(info.st_mode))
            Korv::GenerateCheck(Korv::ERR_FILE_NOT_REGULAR, path);
    }
    Korv::CFile file(path, Korv::CFile::modeRead);
}

Quillex::ITextFormatFilter* NamedFilter(const Quillex::ITextFormatFilterCollection& filters, const std::string& name,
                                        const char* option)
{
    Quillex::ITextFormatFilter* filter = filters.FindFilter(Path(name));
    if (!filter)
        throw CUsageError(std::string("no text filter named '") + name + "' (" + option +
                          "); 'quillex filters' lists them");
    return filter;
}

void Import(Quillex::ITextFormatFilter& filter, Text::ITextDocument* document, const Korv::CUnicodeString& path,
            IProgressCallback& progress)
{
    filter.Import(document, path, &progress, nullptr);
    if (IsCancelRequested())
        Korv::ThrowUserException();
}

// The text of a document as the plain text filter writes it (UTF-16LE behind FF FE).
Korv::CUnicodeString PlainTextOf(const Korv::CString& bytes)
{
    const unsigned char* data = bytes.Bytes();
    int at = bytes.Length() >= 2 && data[0] == 0xFF && data[1] == 0xFE ? 2 : 0;
    Korv::CUnicodeString text;
    text.Std().reserve(static_cast<size_t>(bytes.Length() / 2));
    for (; at + 1 < bytes.Length(); at += 2)
        text.Std() += static_cast<char16_t>(data[at] | data[at + 1] << 8);
    return text;
}

// The export's file, written into a private folder that goes with everything the filter put
// beside the file (the HTML filters' picture folder).
Korv::CString ExportToMemory(Quillex::ITextFormatFilter& filter, Text::ITextDocument* document,
                             IProgressCallback& progress)
{
    const Korv::CTemporaryFolder folder(u"quillex-output");
    const Korv::CUnicodeString file = folder.Path() + u"/output." + filter.GetDefaultExtension();
    filter.Export(document, file, &progress, nullptr);
    if (IsCancelRequested())
        Korv::ThrowUserException();
    return Korv::CFile(file, Korv::CFile::modeRead).ReadAll();
}

void ExportToStandardOutput(Quillex::ITextFormatFilter& filter, Text::ITextDocument* document,
                            IProgressCallback& progress, CProgressBar& bar)
{
    const Korv::CString bytes = ExportToMemory(filter, document, progress);
    bar.Clear();
    if (filter.GetName() != plainTextFilterName)
        return WriteStandardOutput(bytes.Std());
    std::string text = ToTerminalText(PlainTextOf(bytes));
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    WriteStandardOutput(text);
}

void PrintFilter(int index, const Quillex::IFormatFilter& filter, const std::string& note = {})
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
    std::printf("%d\t%s\t%s\t%s%s\n", index, filter.GetName().ToUtf8().c_str(), joined.c_str(),
                filter.GetDisplayName().ToUtf8().c_str(), note.c_str());
}

template <class Collection> void PrintCollection(const char* title, const Collection& filters)
{
    std::printf("%s filters:\n", title);
    for (int i = 0; i < filters.GetCount(); ++i)
        PrintFilter(i, *filters.GetFilter(i));
}

// A filter that --filter or --to may name in the place of a collection's filter (the HTML filter on
// libxml2), with that place and the filter it replaces there.
struct CAlternative
{
    int index;
    Korv::CPtr<Quillex::ITextFormatFilter> filter;
    Korv::CUnicodeString replaces;
};

std::vector<CAlternative> AlternativeFilters()
{
    const auto quillex = CreateEntryObject();
    Quillex::ITextFormatFilterCollection& filters = *quillex->GetTextFormatFilters();
    std::vector<Korv::CUnicodeString> before;
    for (int i = 0; i < filters.GetCount(); ++i)
        before.push_back(filters.GetFilter(i)->GetName());
    std::vector<CAlternative> alternatives;
    if (!filters.SelectHtmlFilter(alternativeHtmlFilterName))
        return alternatives;
    for (int i = 0; i < filters.GetCount(); ++i)
        if (!(filters.GetFilter(i)->GetName() == before[static_cast<size_t>(i)]))
            alternatives.push_back({i, filters.GetFilter(i), before[static_cast<size_t>(i)]});
    return alternatives;
}
} // namespace

int ListFilters(const Arguments& args, std::string&)
{
    Parse(args, {}, 0);
    const auto quillex = CreateEntryObject();
    PrintCollection("Text", *quillex->GetTextFormatFilters());
    for (const CAlternative& alternative : AlternativeFilters())
        PrintFilter(alternative.index, *alternative.filter,
                    " (in " + alternative.replaces.ToUtf8() + "'s place when --filter or --to names it)");
    PrintCollection("Metadata", *quillex->GetMetadataFormatFilters());
    return 0;
}

int Detect(const Arguments& args, std::string& subject)
{
    const CParsed parsed = Parse(args, {}, 1);
    subject = parsed.positional[0];
    RequireReadable(Path(subject));
    const auto quillex = CreateEntryObject();
    const Quillex::ITextFormatFilter* filter = quillex->DetectFilter(Path(subject));
    if (!filter)
        Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    WriteStandardOutput(filter->GetName().ToUtf8() + "\n");
    return 0;
}

int Convert(const Arguments& args, std::string& subject)
{
    const CParsed parsed = Parse(args, {"--filter", "--to"}, 2);
    const std::string& in = parsed.positional[0];
    const std::string& out = parsed.positional[1];
    const bool toStandardOutput = out == "-";
    const auto quillex = CreateEntryObject();
    Quillex::ITextFormatFilterCollection& filters = *quillex->GetTextFormatFilters();
    // The HTML filters share one place: the one named takes it, for import and export alike.
    for (const char* option : {"--filter", "--to"})
        if (const std::string* name = Option(parsed, option))
            filters.SelectHtmlFilter(Path(*name));

    // Arguments first, so that a wrong name or output is a usage error before any file is looked at.
    Quillex::ITextFormatFilter* importFilter = nullptr;
    if (const std::string* name = Option(parsed, "--filter"))
        importFilter = NamedFilter(filters, *name, "--filter");
    Quillex::ITextFormatFilter* exportFilter = nullptr;
    std::vector<Quillex::ITextFormatFilter*> candidates;
    if (const std::string* name = Option(parsed, "--to"))
    {
        exportFilter = NamedFilter(filters, *name, "--to");
        if (toStandardOutput && !exportFilter->WritesText())
            throw CUsageError("OUT '-' takes text only, and " + *name +
                              " writes a binary or package file: name an output file");
        // Named on purpose, so written all the same; but a reader going by the name would be misled.
        if (const std::string warning = toStandardOutput ? std::string() : ExtensionWarning(*exportFilter, out);
            !warning.empty())
            std::fprintf(stderr, "quillex convert: warning: %s\n", warning.c_str());
    }
    else if (toStandardOutput)
        exportFilter = filters.FindFilter(plainTextFilterName);
    else
        candidates = FiltersForOutput(filters, out);

    subject = in;
    if (!importFilter)
    {
        RequireReadable(Path(in));
        importFilter = quillex->DetectFilter(Path(in));
        if (!importFilter)
            Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    }
    subject = out;
    if (!exportFilter)
        exportFilter = &ChooseByKind(candidates, *importFilter);
    // Known from the two filters alone: with --filter, before IN is even looked at.
    RequireWritableFrom(filters, *exportFilter, *importFilter, in, out);
    subject = in;
    RequireReadable(Path(in));
    subject = out;
    // An output that cannot be written is told before the whole import is spent on it.
    if (!toStandardOutput)
        Korv::CheckExportTarget(Path(out));

    const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    CProgressBar bar;
    const CCancellable cancellable;
    // The import takes the first half of the bar, the export the second.
    QlxUtils::CProgressStage importStage(&bar, 0, 50), exportStage(&bar, 50, 100);
    subject = in;
    Import(*importFilter, document.Get(), Path(in), importStage);

    subject = out;
    try
    {
        if (toStandardOutput)
            ExportToStandardOutput(*exportFilter, document.Get(), exportStage, bar);
        else
            exportFilter->Export(document.Get(), Path(out), &exportStage, nullptr);
    }
    catch (const Korv::CCheckException& e)
    {
        // The package the import kept is the source's: its damage is told against IN.
        if (e.Is(Quillex::ERR_QLX_KEPT_PACKAGE_CORRUPT))
            subject = in;
        throw;
    }
    return 0;
}

int Preview(const Arguments& args, std::string& subject)
{
    const CParsed parsed = Parse(args, {"--max"}, 1);
    int maxLength = defaultPreviewLength;
    if (const std::string* max = Option(parsed, "--max"))
        if (!Path(*max).Value(maxLength) || maxLength < 0)
            throw CUsageError("--max needs a number of characters, 0 or more");
    subject = parsed.positional[0];
    const Korv::CUnicodeString path = Path(subject);
    RequireReadable(path);
    const auto quillex = CreateEntryObject();
    Quillex::ITextFormatFilter* filter = quillex->DetectFilter(path);
    if (!filter)
        Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    try
    {
        const auto reader = Korv::CreateObject<Quillex::IPreviewReader>(u"PreviewReader.1");
        WriteStandardOutput(ToTerminalText(reader->GetPreviewText(filter->GetName(), path, maxLength, nullptr)));
        return 0;
    }
    catch (const Korv::CCheckException& e)
    {
        // The answer for a filter that has no preview reader (the detected filter exists).
        if (!e.Is(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT))
            throw;
    }
    // A format without a fast reader of its own is previewed through its import.
    Quillex::ITextFormatFilter* plainText = quillex->GetTextFormatFilters()->FindFilter(plainTextFilterName);
    const auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    CProgressBar bar;
    const CCancellable cancellable;
    QlxUtils::CProgressStage importStage(&bar, 0, 90), exportStage(&bar, 90, 100);
    Import(*filter, document.Get(), path, importStage);
    Korv::CUnicodeString text = PlainTextOf(ExportToMemory(*plainText, document.Get(), exportStage));
    bar.Clear();
    if (text.Length() > maxLength)
    {
        // Never half a surrogate pair.
        int length = maxLength;
        if (length > 0 && text[length - 1] >= 0xD800 && text[length - 1] <= 0xDBFF)
            --length;
        text = text.Left(length);
    }
    WriteStandardOutput(ToTerminalText(text));
    return 0;
}

int Metadata(const Arguments& args, std::string& subject)
{
    const CParsed parsed = Parse(args, {}, 1);
    subject = parsed.positional[0];
    const Korv::CUnicodeString path = Path(subject);
    RequireReadable(path);
    const auto quillex = CreateEntryObject();
    const Quillex::IMetadataFormatFilterCollection& filters = *quillex->GetMetadataFormatFilters();
    Quillex::IMetadataFormatFilter* filter = nullptr;
    for (int i = 0; i < filters.GetCount() && !filter; ++i)
        if (filters.GetFilter(i)->CanReadFile(path))
            filter = filters.GetFilter(i);
    if (!filter)
    {
        // A format that converts but holds no properties this library reads says so, rather than
        // that it is not supported.
        if (const Quillex::ITextFormatFilter* textFilter = quillex->DetectFilter(path))
            throw std::runtime_error("The format of the file (read by " + textFilter->GetName().ToUtf8() +
                                     ") has no metadata filter: its properties are not read.");
        Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT);
    }
    WriteStandardOutput(MetadataJson(path, filter->GetName(), *filter->ReadMetadata(path)));
    return 0;
}

std::string ConvertHelp()
{
    const auto quillex = CreateEntryObject();
    std::vector<const Quillex::ITextFormatFilter*> alternatives;
    const std::vector<CAlternative> found = AlternativeFilters();
    for (const CAlternative& alternative : found)
        alternatives.push_back(alternative.filter.Get());
    return WritableFromHelp(*quillex->GetTextFormatFilters(), alternatives);
}
} // namespace Host
