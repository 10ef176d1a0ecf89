// Small helpers shared by the base library's tests.
#pragma once

#include <korv/archive.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace KorvTest
{
inline std::string Hex(const std::string& bytes)
{
    std::string out;
    for (unsigned char c : bytes)
        out += Korv::Str(c).Std() + " ";
    if (!out.empty())
        out.pop_back();
    return out;
}

inline std::string Bytes(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size();)
    {
        if (hex[i] == ' ')
        {
            ++i;
            continue;
        }
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        i += 2;
    }
    return out;
}

inline std::string Store(const std::function<void(Korv::CArchive&)>& write)
{
    Korv::CMemoryFile file;
    file.SetFileName(u"test.bin");
    {
        Korv::CArchive ar(&file, Korv::CArchive::store);
        write(ar);
    }
    return file.ToString().Std();
}

// Loads from bytes; answers whether every byte was consumed.
inline bool Load(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read)
{
    Korv::CMemoryFile file;
    file.SetFileName(u"test.bin");
    file.Attach(bytes.data(), static_cast<int>(bytes.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    read(ar);
    return ar.GetPosition() == static_cast<std::int64_t>(bytes.size());
}

// The id of the check error f raises, or "" when it raises none; other exceptions pass.
inline std::string CheckId(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korv::CCheckException& e)
    {
        return e.ErrorId().ToUtf8();
    }
    return {};
}

inline int FileErrorKind(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const Korv::CFileException& e)
    {
        return e.Kind();
    }
    return -1;
}
} // namespace KorvTest
