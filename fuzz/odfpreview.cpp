// Reads the preview of arbitrary bytes as an OpenDocument package. Refusing the input (a check or
// file error) is the only acceptable failure: anything else aborts, so the fuzzer reports it. Its
// findings are kept in fuzz/fixtures/odf/ and replayed by the module's preview tests.
#include "docximport.h"
#include "odf/odfpreviewreader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSupport::ImportAndPreview(
        data, size, [](Text::ITextDocument*, const Korv::CUnicodeString&) {},
        [](const Korv::CUnicodeString& input) { Odf::ReadPreviewText(input, 4096); });
}
