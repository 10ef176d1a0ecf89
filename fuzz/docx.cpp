// Imports arbitrary bytes as a WordprocessingML document, the zip form for bytes starting "PK" and
// the single-file form otherwise, and reads their preview.
#include "docximport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const bool zip = size >= 2 && data[0] == 'P' && data[1] == 'K';
    return FuzzSupport::ImportDocx(data, size, zip ? FuzzSupport::DocxForm::zip : FuzzSupport::DocxForm::flat);
}
