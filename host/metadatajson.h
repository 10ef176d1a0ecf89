// `quillex metadata`'s JSON. The library keeps times as FILETIME counts (100-nanosecond steps
// since 1601-01-01 UTC) and durations as such counts from zero; the JSON shows them in ISO 8601,
// the count beside it as "filetime".
#pragma once

#include <quillex/metadatainfo.h>

#include <korv/string.h>

#include <optional>
#include <string>

namespace Host
{
// "2021-03-04T05:06:07Z" ("…07.5Z" with a fraction); nothing when the text is no count.
std::optional<std::string> IsoTimeOfCount(const Korv::CUnicodeString& count);
// "P1DT2H3M4S", "PT0S"; nothing when the text is no count.
std::optional<std::string> IsoDurationOfCount(const Korv::CUnicodeString& count);

// {"file": …, "filter": …, "properties": {key: {"value": …, "name": …}, …}} with the keys sorted.
// For OpenDocument files the types of the user-defined fields come from the package's meta part.
std::string MetadataJson(const Korv::CUnicodeString& path, const Korv::CUnicodeString& filterName,
                         const Quillex::IMetadataInfo& info);
} // namespace Host
