// What the record bodies and format exceptions share for reading and writing fields: one routine
// serves both directions, and counts are checked against the bytes left before they size anything.
#pragma once

#include <quillex/errors.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <cstdint>

namespace Ppt
{
template <class T> void Io(Korv::CArchive& ar, T& value)
{
    if (ar.IsStoring())
        ar << value;
    else
        ar >> value;
}

// Loading: count items of itemSize bytes must fit in what the archive holds, else the archive's
// own end-of-file failure, as reading them would give.
inline void CheckCount(Korv::CArchive& ar, std::uint64_t count, std::uint64_t itemSize)
{
    if (ar.IsLoading() && count * itemSize > static_cast<std::uint64_t>(ar.BytesRemaining()))
        Korv::ThrowFileException(Korv::CFileException::endOfFile, {});
}

// Runs a read over a record body's bytes: running out of them is damage of the file.
template <class F> void ReadWithinBody(F&& read)
{
    try
    {
        read();
    }
    catch (const Korv::CFileException& e)
    {
        if (e.Kind() != Korv::CFileException::endOfFile)
            throw;
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    }
}
} // namespace Ppt
