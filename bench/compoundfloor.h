// The floor of a compound-file reader: opening the file and reading every stream of its root whole.
#pragma once

#include "benchruns.h"

#include <ole/compoundfile.h>

#include <cstdint>

namespace Bench
{
// The best of `runs` passes over the file.
inline double CompoundStreamsFloor(const Korv::CUnicodeString& path, int runs)
{
    return BestOf(runs, [&] {
        const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
        for (const Ole::CStorageEntry& entry : file.Root().GetEntries())
            if (!entry.isStorage)
                file.Root().ReadStream(entry.name, INT64_MAX);
    });
}
} // namespace Bench
