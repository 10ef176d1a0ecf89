// The floor of a package import: every XML part of the zip inflated and parsed with a handler that
// does nothing.
#pragma once

#include "benchruns.h"

#include <packwell/ziparchive.h>
#include <xmltools/xmlnamespacesmap.h>
#include <xmltools/xmlparser.h>

#include <korv/file.h>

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
} // namespace Bench
