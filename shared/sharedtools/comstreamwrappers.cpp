/*
 * Lets code that cannot handle C++ exceptions use a file through plain return values and
 * callbacks. Each operation on the file runs inside Guard, which turns an exception into a failure
 * result and keeps it. Once the foreign code has returned, the caller is expected to call
 * RethrowFailure to get the original error back.
 */
#include "comstreamwrappers.h"

#include <korv/exception.h>

#include <utility>

using namespace Korv;

template <class F> bool CStreamToCom::Guard(F&& f) noexcept
{
    try
    {
        if (!m_file)
            KORV_INTERNAL_ERROR();
        f();
        return true;
    }
    catch (...)
    {
        // Only the first failure is kept, since later ones are often just its consequences.
        if (!m_failure)
            m_failure = std::current_exception();
        return false;
    }
}

int CStreamToCom::Read(void* buffer, int count) noexcept
{
    int got = 0;
    bool ok = Guard(
        [&]
        {
            KORV_ASSERT(buffer && count >= 0);
            got = m_file->Read(buffer, count);
        });
    // -1 marks an error, so that 0 bytes read stays distinct from it.
    return ok ? got : -1;
}

bool CStreamToCom::Write(const void* buffer, int count) noexcept
{
    return Guard(
        [&]
        {
            KORV_ASSERT(buffer && count >= 0);
            m_file->Write(buffer, count);
        });
}

bool CStreamToCom::Seek(std::int64_t offset, int origin, std::int64_t* newPosition) noexcept
{
    return Guard(
        [&]
        {
            if (origin != CBaseFile::begin && origin != CBaseFile::current && origin != CBaseFile::end)
                throw CCOMException(E_INVALIDARG);
            std::int64_t position = m_file->Seek(offset, origin);
            if (newPosition)
                *newPosition = position;
        });
}

bool CStreamToCom::SetSize(std::int64_t size) noexcept
{
    return Guard([&] { m_file->SetLength(size); });
}

bool CStreamToCom::Commit() noexcept
{
    return Guard([&] { m_file->Flush(); });
}

std::int64_t CStreamToCom::GetLength() noexcept
{
    std::int64_t length = -1;
    return Guard([&] { length = m_file->GetLength(); }) ? length : -1;
}

std::int64_t CStreamToCom::GetPosition() noexcept
{
    std::int64_t position = -1;
    return Guard([&] { position = m_file->GetPosition(); }) ? position : -1;
}

CUnicodeString CStreamToCom::GetName() noexcept
{
    CUnicodeString name;
    // An empty name may thus also mean a failure, which only RethrowFailure reveals.
    if (!Guard([&] { name = m_file->GetFileName(); }))
        name.Empty();
    return name;
}

void CStreamToCom::RethrowFailure()
{
    // The stored exception is cleared as it is thrown, so it is reported once and the next failure
    // can be recorded.
    if (m_failure)
        std::rethrow_exception(std::exchange(m_failure, nullptr));
}

int CStreamToCom::ReadCallback(void* context, char* buffer, int length) noexcept
{
    return static_cast<CStreamToCom*>(context)->Read(buffer, length);
}

int CStreamToCom::WriteCallback(void* context, const char* buffer, int length) noexcept
{
    return static_cast<CStreamToCom*>(context)->Write(buffer, length) ? length : -1;
}

// Reports success without closing anything, because the file belongs to whoever created the
// holder.
int CStreamToCom::CloseCallback(void*) noexcept
{
    return 0;
}

CStreamToComHolder::CStreamToComHolder(CBaseFile& file) : m_stream(new CStreamToCom)
{
    m_stream->m_file = &file;
}

CStreamToComHolder::~CStreamToComHolder()
{
    // Detaches the file, so any later call through the stream fails in Guard instead of reaching a
    // file that may be gone.
    m_stream->m_file = nullptr;
}
