#include "metadata/metadatamodule.h"

#include "metadata/metadatavocabulary.h"

#include <korv/exception.h>

#include <iterator>

namespace MetadataFormats
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"metadata property tables", &BuildMetadataTables, &DestroyMetadataTables},
};
} // namespace

const Quillex::CFormatModule metadataModule{"metadata", steps};
} // namespace MetadataFormats
