// Imports arbitrary bytes as an in-memory PowerPoint binary compound file (again with a cancel at
// each of the first progress reports) and reads their preview. Refusing the input is the only
// acceptable failure: anything else aborts, so the fuzzer reports it.
#include "ppt/tests/pptfuzzing.h"
#include "library/startup.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char fuzzHandle = 0;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-ppt", &fuzzHandle);
    if (startup->Failed())
        std::abort();
    try
    {
        PptFuzzing::ImportAndPreview(data, size);
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "%s\n", e.GetMessageText().ToUtf8().c_str());
        std::abort();
    }
    return 0;
}
