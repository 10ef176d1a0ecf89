// Packages the host tests make from a fixture: a copy with some entries' bytes changed.
#pragma once

#include <packwell/ziparchive.h>

#include <functional>
#include <string>

namespace HostTests
{
inline std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// A copy of a package with each entry's bytes changed by edit.
inline void RewritePackage(const std::string& from, const std::string& to,
                           const std::function<std::string(const std::string& name, std::string bytes)>& edit)
{
    Zlib::CZipArchive source(Korv::CUnicodeString::FromUtf8(from), Zlib::CZipArchive::openRead);
    Korv::CArray<Korv::CUnicodeString> names;
    source.GetContents(names);
    Zlib::CZipArchive target;
    target.Create(Korv::CUnicodeString::FromUtf8(to));
    for (int i = 0; i < names.GetSize(); ++i)
        target.AddData(names[i], Korv::CString(edit(names[i].ToUtf8(), source.ExtractToMemory(names[i]).Std())));
    target.Close();
}
} // namespace HostTests
