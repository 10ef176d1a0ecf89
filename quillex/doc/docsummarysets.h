// The document's properties as the two summary property-set streams of a .doc written from another
// format, so that readers of Word files find its title, author and dates where Word puts them.
#pragma once

#include <quillex/metadatainfo.h>

#include <ole/compoundfile.h>

namespace Doc
{
// Writes "\005SummaryInformation" and "\005DocumentSummaryInformation" into the storage from the
// info's values, the custom properties as the second set's user-defined section; a set none of
// whose keys has a value is left out. Numbers and times that are not
// decimal counts are left out.
void WriteSummarySets(const Quillex::IMetadataInfo& info, Ole::CStorageWriter& storage);
} // namespace Doc
