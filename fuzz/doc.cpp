// Reads arbitrary bytes as a WordDocument, table and Data stream triple (a 4-byte length before
// the first two), or takes the three from a compound file (so the .doc fixtures seed it): the FIB, the table-stream structures with the drawings, both bin tables with
// their pages, the sections and the piece table; whatever was read is written back, read again
// and written again, and must give the same bytes. Hostile input may only be refused as a damaged
// or unsupported file; an internal error, any other exception or a difference is a finding.
#include "doc/tests/docfuzzing.h"
#include "library/startup.h"

#include <ole/compoundfile.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>

namespace
{
const char fuzzHandle = 0;

constexpr unsigned char compoundSignature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// The streams of a compound file; false when it is none or its streams cannot be read.
bool ReadCompound(const std::uint8_t* data, std::size_t size, DocFuzzing::CInput& input)
{
    try
    {
        const Ole::CCompoundReader file =
            Ole::CCompoundReader::OpenMemory(Korv::CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), u"input");
        const Ole::CStorageReader& root = file.Root();
        const auto read = [&](const char16_t* name) {
            return root.HasStream(name) ? root.ReadStream(name, 1 << 24).Std() : std::string();
        };
        input.main = read(u"WordDocument");
        const bool table1 = input.main.size() > 11 && (static_cast<unsigned char>(input.main[11]) & 0x02);
        input.table = read(table1 ? u"1Table" : u"0Table");
        input.data = read(u"Data");
        return true;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}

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
    DocFuzzing::CInput input;
    if (size >= sizeof compoundSignature && std::equal(std::begin(compoundSignature), std::end(compoundSignature), data))
    {
        if (!ReadCompound(data, size, input))
            return 0;
    }
    else
        input = DocFuzzing::Split(data, size);
    if (!DocFuzzing::ReadAndWriteBack(input))
        std::abort();
    return 0;
}
