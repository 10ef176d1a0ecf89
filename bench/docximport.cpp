// Imports the 300-page DOCX with "WordDocXFilter" and writes its plain text, and has LibreOffice,
// pandoc and docx2txt turn the same file into text, in one run; reports the times (best of 3 each)
// and the ratios against their goals. The floor is measured beside them: libzip inflating
// word/document.xml and a libxml2 SAX parse of it that does nothing, the least any reader does. pandoc makes the file once into the working folder (the build tree
// when run from there). Not part of ./test; reports what is missing when a program is absent.
// Then the same for a package whose styles form one w:basedOn chain of 100,000 styles, which
// the import resolves in linear time (goal: well under a second, and faster than LibreOffice).
//
// Run: build/bench/bench/bench_docximport [folder]
#include "benchruns.h"
#include "docxpages.h"

#include "docx/docxfilters.h"
#include "plaintext/plaintextfilter.h"
#include "library/startup.h"

#include <packwell/ziparchive.h>
#include <text/document.h>

#include <libxml/parser.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>

namespace
{
namespace fs = std::filesystem;

constexpr int runs = 3;
const char benchHandle = 0;

// LibreOffice's text conversion of the file, timed against ours; 1 when it failed.
int RaceSoffice(const fs::path& folder, const fs::path& docx, int times, double ours, double goal)
{
    double theirs = 0;
    if (!Bench::HasCommand("soffice"))
        std::printf("soffice is not installed: no comparison with the office suite.\n");
    else if (!Bench::TimeCommand("HOME=" + Bench::Quoted(folder / "home") +
                                     " soffice --headless --convert-to txt --outdir " +
                                     Bench::Quoted(folder / "soffice-txt") + " " + Bench::Quoted(docx),
                                 times, theirs))
    {
        std::printf("soffice failed to convert %s\n", docx.c_str());
        return 1;
    }
    else
        Bench::ReportRatio("soffice --convert-to txt", theirs, ours, goal);
    return 0;
}

// Inflates word/document.xml with libzip and parses it with a libxml2 SAX parser whose handlers
// do nothing; answers the bytes parsed, 0 when the file has no such entry or does not parse.
long long InflateAndParseMainPart(const fs::path& docx)
{
    int error = 0;
    zip_t* zip = zip_open(docx.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        return 0;
    zip_file_t* file = zip_fopen(zip, "word/document.xml", 0);
    if (!file)
    {
        zip_discard(zip);
        return 0;
    }
    xmlSAXHandler handler{};
    handler.initialized = XML_SAX2_MAGIC;
    xmlParserCtxtPtr parser = xmlCreatePushParserCtxt(&handler, nullptr, nullptr, 0, nullptr);
    long long total = 0;
    bool ok = parser != nullptr;
    char buffer[64 * 1024];
    for (zip_int64_t n; ok && (n = zip_fread(file, buffer, sizeof buffer)) > 0; total += n)
        ok = xmlParseChunk(parser, buffer, static_cast<int>(n), 0) == 0;
    ok = ok && xmlParseChunk(parser, nullptr, 0, 1) == 0;
    if (parser)
        xmlFreeParserCtxt(parser);
    zip_fclose(file);
    zip_discard(zip);
    return ok ? total : 0;
}

int Compare(int argc, char** argv)
{
    fs::path folder, docx;
    if (int status; !Bench::PrepareDocxPages(argc, argv, folder, docx, status))
        return status;

    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocxFilter();
    Quillex::CPlainTextFilter text;
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(docx.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    int characters = 0;
    double import = std::numeric_limits<double>::max(), ours = import;
    for (int run = 0; run < runs; ++run)
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const double imported = Bench::Elapsed([&] { filter->Import(document.Get(), source, nullptr, nullptr); });
        const double written = Bench::Elapsed([&] { text.Export(document.Get(), target, nullptr, nullptr); });
        import = std::min(import, imported);
        ours = std::min(ours, imported + written);
        characters = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }
    std::printf("%s: %lld bytes, %d pages, %d characters imported\n", docx.c_str(),
                static_cast<long long>(fs::file_size(docx)), Bench::docxPages, characters);
    std::printf("import (best of %d): %.3f s\nimport and plain text (best of %d): %.3f s\n", runs, import, runs, ours);

    int status = RaceSoffice(folder, docx, runs, ours, 20);
    double theirs = 0;
    if (!Bench::TimeCommand("pandoc -f docx -t plain -o " + Bench::Quoted(folder / "pandoc.txt") + " " +
                                Bench::Quoted(docx),
                            runs, theirs))
    {
        std::printf("pandoc failed to convert %s\n", docx.c_str());
        status = 1;
    }
    else
        Bench::ReportRatio("pandoc -f docx -t plain", theirs, ours, 100);

    if (!Bench::HasCommand("docx2txt"))
        std::printf("docx2txt is not installed: no comparison with the text extractor.\n");
    else if (!Bench::TimeCommand("docx2txt " + Bench::Quoted(docx) + " " + Bench::Quoted(folder / "docx2txt.txt"),
                                 runs, theirs))
    {
        std::printf("docx2txt failed to convert %s\n", docx.c_str());
        status = 1;
    }
    else
        Bench::ReportRatio("docx2txt", theirs, ours, 1);

    long long parsed = 0;
    const double floor = Bench::BestOf(runs, [&] { parsed = InflateAndParseMainPart(docx); });
    if (parsed == 0)
    {
        std::printf("the floor could not read word/document.xml of %s\n", docx.c_str());
        return 1;
    }
    // Reported as the floor's advantage: ours over the floor's time, at most 4.
    std::printf("floor: libzip inflating word/document.xml (%lld bytes) and a do-nothing libxml2 SAX parse "
                "(best of %d): %.3f s; ours is %.1fx the floor (goal: at most 4x, %s)\n",
                parsed, runs, floor, ours / floor, ours / floor <= 4 ? "met" : "missed");
    return status;
}
constexpr int chainLength = 100000;

// The least package around one paragraph in the deepest style of the chain.
fs::path MakeStyleChain(const fs::path& folder)
{
    const fs::path path = folder / "stylechain.docx";
    std::string styles = "<w:styles xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                         "<w:style w:type='paragraph' w:styleId='S0'><w:rPr><w:b/></w:rPr></w:style>";
    for (int i = 1; i < chainLength; ++i)
        styles += "<w:style w:type='paragraph' w:styleId='S" + std::to_string(i) + "'><w:basedOn w:val='S" +
                  std::to_string(i - 1) + "'/></w:style>";
    styles += "</w:styles>";
    const std::string main = "<w:document xmlns:w='http://schemas.openxmlformats.org/wordprocessingml/2006/main'>"
                             "<w:body><w:p><w:pPr><w:pStyle w:val='S" +
                             std::to_string(chainLength - 1) +
                             "'/></w:pPr><w:r><w:t>Deepest style</w:t></w:r></w:p></w:body></w:document>";
    Zlib::CZipArchive zip;
    Bench::StartDocxPackage(zip, path, "",
                            "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                            "relationships/styles' Target='styles.xml'/>");
    zip.AddData(u"word/styles.xml", Korv::CString(styles));
    zip.AddData(u"word/document.xml", Korv::CString(main));
    zip.Close();
    return path;
}

int CompareStyleChain(int argc, char** argv)
{
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : "bench-docx");
    fs::create_directories(folder);
    const fs::path docx = MakeStyleChain(folder);
    Korv::CPtr<Quillex::ITextFormatFilter> filter = Quillex::CreateDocxFilter();
    const Korv::CUnicodeString source = Korv::CUnicodeString::FromUtf8(docx.string());
    const double ours = Bench::BestOf(runs, [&] {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        filter->Import(document.Get(), source, nullptr, nullptr);
    });
    std::printf("%s: one w:basedOn chain of %d styles\nimport (best of %d): %.3f s\n", docx.c_str(), chainLength,
                runs, ours);
    return RaceSoffice(folder, docx, 1, ours, 1);
}

int CompareBoth(int argc, char** argv)
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("bench-docximport", &benchHandle);
    const int pages = Compare(argc, argv);
    const int chain = CompareStyleChain(argc, argv);
    return pages != 0 ? pages : chain;
}
} // namespace

int main(int argc, char** argv)
{
    return Bench::RunReportingErrors(CompareBoth, argc, argv);
}
