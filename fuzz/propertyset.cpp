// Reads arbitrary bytes as a SummaryInformation and as a DocumentSummaryInformation property-set
// stream into metadata. Refusing the input as damaged is the only acceptable failure: anything
// else aborts, so the fuzzer reports it.
#include "general/metadatainfo.h"
#include "library/startup.h"
#include "metadata/compoundmetadata.h"

#include <quillex/errors.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const char startupHandle = 0;
    static const std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-propertyset", &startupHandle);
    if (startup->Failed())
        std::abort();
    const Korv::CString bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    for (const auto& [format, table] :
         {std::pair{MetadataFormats::summaryInformationFormatId, MetadataFormats::SummaryInformationKeys},
          std::pair{MetadataFormats::documentSummaryInformationFormatId, MetadataFormats::DocumentSummaryInformationKeys}})
    {
        Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
        try
        {
            MetadataFormats::ReadPropertySetStream(bytes, format, table, info.Get());
        }
        catch (const Korv::CCheckException& e)
        {
            if (!e.Is(Quillex::ERR_QLX_FILE_CORRUPT))
                std::abort();
        }
    }
    return 0;
}
