// Inflates arbitrary bytes through the zlib file.
#include "hostileinput.h"

#include <packwell/zlibfile.h>

#include <korv/file.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Korv::CMemoryFile source;
    source.Attach(data, static_cast<int>(size));
    // Damaged streams are file errors; nothing else may come out.
    FuzzSupport::RunOnHostileInput({},
                                   [&]
                                   {
                                       Zlib::CZlibFile file(&source, Zlib::CZlibFile::read, 4096, 1 << 20);
                                       char buffer[4096];
                                       while (file.Read(buffer, sizeof buffer) > 0)
                                       {
                                       }
                                   });
    return 0;
}
