// Imports arbitrary bytes as an RTF document into a fresh text document, with every reader of
// the importer.
// Hostile input may only end as a damaged file or at the end of the input; an internal error or
// any other exception is a finding.
#include "library/startup.h"
#include "rtf/rtfimporter.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>

#include <text/document.h>

#include <korv/file.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char fuzzHandle = 0;

// Started at the first input, since the replay driver calls no initializer.
void StartOnce()
{
    static std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-rtf", &fuzzHandle);
    if (startup->Failed())
        std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    Korv::CMemoryFile file;
    file.Attach(data, static_cast<int>(size));
    try
    {
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Rtf::CRtfImporter importer(document.Get());
        importer.Import(&file, nullptr);
    }
    catch (const Korv::CCheckException& e)
    {
        if (!e.Is(Quillex::ERR_QLX_FILE_CORRUPT) && !e.Is(Quillex::ERR_QLX_DOC_LIST_LEVELS_EXCEEDED))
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
