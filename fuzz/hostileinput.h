// What a fuzz target may let pass: the errors that hostile input can legitimately raise. Anything
// else (the internal error above all, and the memory exception, which these bounded inputs never
// justify) escapes, so the fuzzer reports it as a crash.
#pragma once

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace FuzzSupport
{
// Runs f; a check error with one of the given ids, or a file error, ends the run as handled.
template <class F> void RunOnHostileInput(std::initializer_list<const Korv::CError*> expected, F&& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        for (const Korv::CError* error : expected)
            if (e.Is(*error))
                return;
        throw;
    }
    catch (const Korv::CFileException&)
    {
    }
}

// The input as the file "input" of the folder, for targets that read files by path.
inline Korv::CUnicodeString WriteInputFile(const Korv::CUnicodeString& folder, const std::uint8_t* data,
                                           std::size_t size)
{
    const Korv::CUnicodeString path = Korv::FileSystem::CombinePath(folder, u"input");
    Korv::CFile file(path, Korv::CFile::modeCreateWrite);
    file.Write(data, static_cast<int>(size));
    return path;
}
} // namespace FuzzSupport
