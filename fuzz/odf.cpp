// Imports arbitrary bytes as an OpenDocument package, through each of the three filters' kinds,
// and probes its media type. Refusing the input (a check or file error) is the only acceptable
// failure: anything else aborts, so the fuzzer reports it.
#include "docximport.h"
#include "odf/odffilters.h"
#include "odf/odfpackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSupport::ImportAndPreview(
        data, size,
        [](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            Quillex::CreateOdtFilter()->Import(document, input, nullptr, nullptr);
        },
        [](const Korv::CUnicodeString& input) { Odf::ReadPackageMimeType(input); });
}
