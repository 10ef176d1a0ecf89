// Parses arbitrary bytes as an RTF document with the header, style sheet, table, document
// property, destination, format and border readers.
// Hostile input may only end as a damaged file or at the end of the input; an internal error or
// any other exception is a finding.
#include "rtfreaders.h"

#include "rtf/rtfstartup.h"

#include <quillex/errors.h>

#include <korv/file.h>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Rtf::AddRtfTables();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    RtfTest::CModuleReaders readers;
    Korv::CMemoryFile file;
    file.Attach(data, static_cast<int>(size));
    try
    {
        readers.parser.Parse(&file, nullptr);
    }
    catch (const Korv::CCheckException& e)
    {
        if (!e.Is(Quillex::ERR_QLX_FILE_CORRUPT))
        {
            std::fprintf(stderr, "unexpected check error: %s\n", e.Describe().c_str());
            std::abort();
        }
    }
    catch (const Korv::CFileException& e)
    {
        if (e.Kind() != Korv::CFileException::endOfFile)
            std::abort();
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "finding: %s\n", e.Describe().c_str());
        std::abort();
    }
    return 0;
}
