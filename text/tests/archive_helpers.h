// Storing into and loading from memory archives in tests.
#pragma once

#include <korv/archive.h>
#include <korv/file.h>

#include <functional>
#include <string>

namespace TextTests
{
inline std::string Store(const std::function<void(Korv::CArchive&)>& write)
{
    Korv::CMemoryFile file;
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        write(ar);
    }
    return file.ToString().Std();
}

inline void Load(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read)
{
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    file.SetFileName(u"test archive");
    Korv::CArchive ar(&file, Korv::CArchive::load);
    read(ar);
}

inline std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes)
    {
        if (!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}
} // namespace TextTests
