#include "metadata/metadatamodule.h"

#include "doc/docimporter.h"
#include "metadata/docmetadata.h"
#include "metadata/docmetadataformatfilter.h"
#include "metadata/metadatavocabulary.h"

#include <korv/exception.h>

#include <iterator>

namespace MetadataFormats
{
namespace
{
// The .doc importer reads its document properties through this module.
void ReadDocStorageMetadata(const Ole::CStorageReader& storage, const Doc::CStringArray& associatedStrings,
                            Quillex::IMetadataInfo* info)
{
    CDocMetadata().ReadFromStorage(storage, associatedStrings, info);
}

void InstallDocMetadataReader()
{
    Doc::SetMetadataStorageReader(&ReadDocStorageMetadata);
}

void RemoveDocMetadataReader()
{
    Doc::SetMetadataStorageReader(nullptr);
}

const Korv::CStaticInitializer steps[] = {
    {"metadata property tables", &BuildMetadataTables, &DestroyMetadataTables},
    {"Word binary metadata reader", &InstallDocMetadataReader, &RemoveDocMetadataReader},
};
// The Word binary file's own reader serves its metadata filter.
const Quillex::CMetadataFilterEntry metadataFilters[] = {
    {u"DocMetadataFilter", &Quillex::CreateDocMetadataFilter},
};
} // namespace

const Quillex::CFormatModule metadataModule{"metadata", steps, {}, metadataFilters};
} // namespace MetadataFormats
