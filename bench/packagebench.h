// What the package benchmarks measure alike: the import of a package with its plain text written,
// and its floor, every XML part of the zip inflated and parsed with a handler that does nothing.
#pragma once

#include "benchruns.h"

#include "text/plaintextfilter.h"

#include <quillex/filters.h>
#include <text/document.h>

#include <packwell/ziparchive.h>
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>

#include <algorithm>
#include <cstdio>
#include <functional>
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
// (floorWhat says what it does), and prints the three with the ratio to the floor.
inline CPackageTimes TimeImport(Quillex::ITextFormatFilter& filter, const Korv::CUnicodeString& path,
                                const Korv::CUnicodeString& target, int runs, const char* floorWhat,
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
    std::printf("floor, %s (best of %d): %.3f s, ours %.1fx the floor\n", floorWhat, runs, times.floor,
                times.withText / times.floor);
    return times;
}

// The same for a package, whose floor is unzipping and parsing every XML part.
inline CPackageTimes TimePackageImport(Quillex::ITextFormatFilter& filter, const Korv::CUnicodeString& path,
                                       const Korv::CUnicodeString& target, int runs)
{
    return TimeImport(filter, path, target, runs, "unzipping and parsing every XML part",
                      [&] { return PackageFloor(path, runs); });
}
} // namespace Bench
