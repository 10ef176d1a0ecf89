// What the import benchmarks measure alike: the import of a file with its plain text written, and
// its floor (for a package, every XML part of the zip inflated and parsed with a handler that does
// nothing).
#pragma once

#include "benchruns.h"
#include "docxpages.h"

#include "plaintext/plaintextfilter.h"

#include <quillex/filters.h>
#include <text/document.h>

#include <packwell/ziparchive.h>
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <limits>

namespace Bench
{
class CNothingHandler : public CXMLParserDefaultContentHandler
{
};

// The best of `runs` passes over the package.
inline double PackageFloor(const Korv::CUnicodeString& path, int runs)
{
    const CXMLNamespacesMap map(Korv::CUnicodeString(), nullptr, 0);
    return BestOf(runs, [&] {
        Zlib::CZipArchive zip(path, Zlib::CZipArchive::openRead);
        Korv::CArray<Korv::CUnicodeString> names;
        zip.GetContents(names);
        for (int i = 0; i < names.GetSize(); ++i)
            if (names[i].EndsWith(u".xml") || names[i].EndsWith(u".rels"))
            {
                const Korv::CString bytes = zip.ExtractToMemory(names[i]);
                // An empty part (pandoc's ODT holds one) is no document to parse.
                if (bytes.Length() == 0)
                    continue;
                Korv::CMemoryFile file(bytes.Bytes(), bytes.Length());
                Korv::CPtr<CNothingHandler> handler(new CNothingHandler);
                CXMLParser(handler.Get(), &map).Parse(file);
            }
    });
}
struct CPackageTimes
{
    double import = std::numeric_limits<double>::max();
    double withText = import; // the import and its plain text written
    double floor = 0;
};

// Imports the file `runs` times (best of each), writes its text to target, measures the floor
// (`floor` names what it does), and prints the three with the ratio to the floor.
inline CPackageTimes TimeImportAgainstFloor(Quillex::ITextFormatFilter& filter, const Korv::CUnicodeString& path,
                                            const Korv::CUnicodeString& target, int runs, const char* floorName,
                                            const std::function<double()>& floor)
{
    Quillex::CPlainTextFilter text;
    CPackageTimes times;
    int characters = 0;
    for (int run = 0; run < runs; ++run)
    {
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        const double imported = Elapsed([&] { filter.Import(document.Get(), path, nullptr, nullptr); });
        const double written = Elapsed([&] { text.Export(document.Get(), target, nullptr, nullptr); });
        times.import = std::min(times.import, imported);
        times.withText = std::min(times.withText, imported + written);
        characters = document->GetText(document->GetStart().Get(), document->GetEnd().Get(), 0).Length();
    }
    std::printf("%d characters imported\n", characters);
    std::printf("import (best of %d): %.3f s\nimport and plain text (best of %d): %.3f s\n", runs, times.import, runs,
                times.withText);
    times.floor = floor();
    std::printf("floor, %s (best of %d): %.3f s, ours %.1fx the floor\n", floorName, runs, times.floor,
                times.withText / times.floor);
    return times;
}

// The same for a package, against unzipping and parsing every XML part.
inline CPackageTimes TimePackageImport(Quillex::ITextFormatFilter& filter, const Korv::CUnicodeString& path,
                                       const Korv::CUnicodeString& target, int runs)
{
    return TimeImportAgainstFloor(filter, path, target, runs, "unzipping and parsing every XML part",
                                  [&] { return PackageFloor(path, runs); });
}
// A flat ODF presentation of `slides` pages, each written by `page` (its number from 1) into the
// stream, for LibreOffice to convert into the file a benchmark reads.
inline void WriteFlatPresentation(const std::filesystem::path& path, int slides,
                                  const std::function<void(std::ostream&, int)>& page)
{
    std::ofstream out(path);
    // LibreOffice recognises a flat presentation by its root written with double quotes.
    out << R"(<?xml version="1.0" encoding="UTF-8"?><office:document )"
           R"(xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
           R"(xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0" )"
           R"(xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" )"
           R"(xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" )"
           R"(xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" )"
           R"(xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0" office:version="1.3" )"
           R"(office:mimetype="application/vnd.oasis.opendocument.presentation"><office:body><office:presentation>)";
    for (int i = 1; i <= slides; ++i)
        page(out, i);
    out << "</office:presentation></office:body></office:document>";
}

// An import raced against LibreOffice's conversion of the same file to flat ODF, in one run: the
// file is made once by LibreOffice from a generated flat ODF source in the working folder (the
// first argument, else the default folder).
struct COfficeRace
{
    const char* extension = "";                                   // of the file LibreOffice makes
    const char* defaultFolder = "";
    int items = 0;                                                // slides, pages: for the report
    const char* itemName = "";
    const char* sourceName = "slides.fodp"; // the flat ODF source; the file made is named after it
    const char* peerFormat = "fodp";        // what LibreOffice converts the file into
    std::function<void(const std::filesystem::path&)> writeSource; // the flat ODF source
    Korv::CPtr<Quillex::ITextFormatFilter> filter;
    const char* floorName = nullptr; // null: the package floor
    std::function<double(const Korv::CUnicodeString&)> floor;
    int runs = 3;
};

inline int RaceOffice(int argc, char** argv, const COfficeRace& race)
{
    namespace fs = std::filesystem;
    if (!HasCommand("soffice"))
    {
        std::printf("soffice is not installed: it makes the file and is the peer; nothing measured.\n");
        return 0;
    }
    const fs::path folder = fs::absolute(argc > 1 ? argv[1] : race.defaultFolder);
    fs::create_directories(folder);
    const fs::path source = folder / race.sourceName;
    const fs::path made = folder / (source.stem().string() + "." + race.extension);
    const std::string home = "HOME=" + Quoted(folder / "home") + " ";
    if (!fs::exists(made))
    {
        race.writeSource(source);
        if (!RunQuiet(home + "soffice --headless --convert-to " + race.extension + " --outdir " + Quoted(folder) + " " +
                      Quoted(source)))
        {
            std::printf("soffice failed to make %s\n", made.c_str());
            return 1;
        }
    }
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(made.string());
    const Korv::CUnicodeString target = Korv::CUnicodeString::FromUtf8((folder / "ours.txt").string());
    std::printf("%s: %lld bytes, %d %s\n", made.c_str(), static_cast<long long>(fs::file_size(made)), race.items,
                race.itemName);
    const double ours =
        race.floor ? TimeImportAgainstFloor(*race.filter, path, target, race.runs, race.floorName, [&] { return race.floor(path); }).withText
                   : TimePackageImport(*race.filter, path, target, race.runs).withText;
    double theirs = 0;
    const std::string peer = std::string("soffice --convert-to ") + race.peerFormat;
    if (!TimeCommand(home + "soffice --headless --convert-to " + race.peerFormat + " --outdir " +
                         Quoted(folder / (std::string("soffice-") + race.peerFormat)) + " " + Quoted(made),
                     race.runs, theirs))
    {
        std::printf("soffice failed to convert %s\n", made.c_str());
        return 1;
    }
    ReportRatio(peer, theirs, ours, 20);
    return 0;
}

// The file read and written back in its own format by the filter (best of `runs`), beside
// LibreOffice's conversion of it into the same format: prints both times, the floor (`floorName`
// says what `floor` does to the file) and both ratios. False when soffice fails.
inline bool TimeRoundTrip(Quillex::ITextFormatFilter& filter, const std::filesystem::path& file,
                          const std::filesystem::path& folder, const std::string& extension, const std::string& home,
                          int runs, const char* floorName,
                          const std::function<double(const Korv::CUnicodeString&)>& floor)
{
    const Korv::CUnicodeString path = Korv::CUnicodeString::FromUtf8(file.string());
    const Korv::CUnicodeString target =
        Korv::CUnicodeString::FromUtf8((folder / ("ours-roundtrip." + extension)).string());
    const double ours = BestOf(runs, [&] {
        auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        filter.Import(document.Get(), path, nullptr, nullptr);
        filter.Export(document.Get(), target, nullptr, nullptr);
    });
    const double floorTime = floor(path);
    std::printf("ours (import and export): %.3f s; floor (%s): %.3f s, %.1fx the floor\n", ours, floorName, floorTime,
                floorTime > 0 ? ours / floorTime : 0.0);
    double soffice = 0;
    if (!TimeCommand(home + "soffice --headless --convert-to " + extension + " --outdir " +
                         Quoted(folder / ("soffice-" + extension)) + " " + Quoted(file),
                     runs, soffice))
    {
        std::printf("soffice failed to convert %s\n", file.c_str());
        return false;
    }
    ReportRatio("soffice --convert-to " + extension, soffice, ours, 20);
    return true;
}

// The DOCX benchmarks' document made into the extension's format by LibreOffice and raced through
// `TimeRoundTrip`, in one run, then `more` (when given) in the same folder. The folder is the first
// argument. Says so and measures nothing when soffice is missing.
inline int RaceRoundTrip(
    int argc, char** argv, const std::string& extension, Quillex::ITextFormatFilter& filter, int runs,
    const char* floorName, const std::function<double(const Korv::CUnicodeString&)>& floor,
    const std::function<bool(const std::filesystem::path& folder, const std::string& home)>& more = {})
{
    namespace fs = std::filesystem;
    if (!HasCommand("soffice"))
    {
        std::printf("soffice is not installed: it makes the documents and is the peer; nothing measured.\n");
        return 0;
    }
    fs::path folder;
    fs::path file;
    std::string home;
    int status = 0;
    if (!PrepareOfficePages(argc, argv, extension, folder, file, home, status))
        return status;
    std::printf("%s: %lld bytes, %d pages\n", file.c_str(), static_cast<long long>(fs::file_size(file)), docxPages);
    if (!TimeRoundTrip(filter, file, folder, extension, home, runs, floorName, floor))
        return 1;
    return !more || more(folder, home) ? 0 : 1;
}
} // namespace Bench
