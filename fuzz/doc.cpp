// Reads arbitrary bytes as a WordDocument, table and Data stream triple (a 4-byte length before
// the first two; fuzz/docseeds.py writes the .doc fixtures in this form, so the seeds are the
// fixtures with their streams swapped in): the FIB, the table-stream structures with the drawings,
// both bin tables with their pages, the sections and the piece table; whatever was read is written
// back, read again and written again, and must give the same bytes. Then the streams, put into a
// compound file, are imported into a document. Hostile input may only be refused as a damaged or
// unsupported file; an internal error, any other exception or a difference is a finding.
#include "doc/tests/docfuzzing.h"
#include "library/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char fuzzHandle = 0;

void StartOnce()
{
    static std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-doc", &fuzzHandle);
    if (startup->Failed())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    const DocFuzzing::CInput input = DocFuzzing::Split(data, size);
    const std::string different = DocFuzzing::ReadAndWriteBack(input);
    if (!different.empty())
    {
        std::fprintf(stderr, "written back differently: %s\n", different.c_str());
        std::abort();
    }
    DocFuzzing::ImportStreams(input);
    return 0;
}
