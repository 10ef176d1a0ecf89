/*
 * Presents a caller's bytes as a memory file that refuses writes and resizing.
 */
#include "general/memoryfilebuffer.h"

namespace Quillex
{
CMemoryFileBuffer::CMemoryFileBuffer(const void* data, int length) : Korv::CMemoryFile(1024)
{
    if (length < 0 || (length > 0 && !data))
        KORV_INTERNAL_ERROR();
    // Zero length attaches nothing, which is why a null pointer is accepted with it.
    if (length > 0)
        Attach(data, length);
}

CMemoryFileBuffer::~CMemoryFileBuffer()
{
    Detach();
}

void CMemoryFileBuffer::Write(const void*, int)
{
    KORV_INTERNAL_ERROR();
}

void CMemoryFileBuffer::SetLength(std::int64_t)
{
    KORV_INTERNAL_ERROR();
}
} // namespace Quillex
