// What the metadata tests share: the values of an info object as a map, and compound files with
// streams of the test's choice.
#pragma once

#include "frameworktestsupport.h"

#include <quillex/metadatainfo.h>

#include <ole/compoundfile.h>

#include <map>
#include <string>

namespace MetadataTests
{
using CValues = std::map<std::string, std::string>;

inline CValues Values(const Quillex::IMetadataInfo& info)
{
    Korv::CArray<Korv::CUnicodeString> keys;
    info.GetKeys(keys);
    CValues values;
    for (int i = 0; i < keys.GetSize(); ++i)
    {
        Korv::CUnicodeString value;
        info.GetValue(keys[i], value);
        values[keys[i].ToUtf8()] = value.ToUtf8();
    }
    return values;
}

// A compound file at the path with the root streams given (name, bytes).
inline Korv::CUnicodeString WriteCompoundFile(const Korv::CUnicodeString& path,
                                              const std::map<Korv::CUnicodeString, std::string>& streams)
{
    Ole::CCompoundWriter writer(path);
    for (const auto& [name, bytes] : streams)
        writer.Root().WriteStream(name, Korv::CString(bytes));
    writer.Commit();
    return path;
}

inline const char16_t* const summaryStream = u"\x0005SummaryInformation";
inline const char16_t* const documentSummaryStream = u"\x0005" "DocumentSummaryInformation";
} // namespace MetadataTests
