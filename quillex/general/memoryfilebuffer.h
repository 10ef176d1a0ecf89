// A read-only memory file over bytes that somebody else owns: record readers parse data already in
// memory through it. The bytes are neither copied nor freed.
#pragma once

#include <korv/file.h>

namespace Quillex
{
class CMemoryFileBuffer : public Korv::CMemoryFile
{
public:
    CMemoryFileBuffer(const void* data, int length);
    ~CMemoryFileBuffer() override;
    // Writing and changing the length are internal errors.
    void Write(const void* buffer, int count) override;
    void SetLength(std::int64_t length) override;
};
} // namespace Quillex
