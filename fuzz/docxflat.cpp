// Imports arbitrary bytes as a single-file WordprocessingML document and reads its preview, so the
// fuzzer's mutations all go to the XML form.
#include "docximport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    return FuzzSupport::ImportDocx(data, size, FuzzSupport::DocxForm::flat);
}
