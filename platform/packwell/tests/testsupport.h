// File helpers and a builder of (possibly hostile) zip archives for the tests.
#pragma once

#include <korv/string.h>

#include <testsupport/tempfolder.h>

#include <cstdint>
#include <string>
#include <vector>

namespace PackwellTest
{
using CTempDir = TestSupport::CTempFolder;
using TestSupport::ReadFile;
using TestSupport::WriteFile;

inline Korv::CUnicodeString U(const std::string& s)
{
    return Korv::CUnicodeString::FromUtf8(s);
}

bool Exists(const std::string& path);
// Relative paths of every file and folder below root, sorted.
std::vector<std::string> ListTree(const std::string& root);
// Reproducible bytes: incompressible noise, or text that compresses well.
std::string NoiseBytes(size_t size, unsigned seed = 1);
std::string TextBytes(size_t size);

struct CFixtureEntry
{
    std::string name;
    std::string data;
    bool stored = false;
    bool symbolicLink = false; // marked as a link made on a unix host; data is the link's target
};
// Writes the archive with libzip itself, taking names as they come.
void BuildZip(const std::string& path, const std::vector<CFixtureEntry>& entries);
// The entry's bytes as stored in the archive, without inflating them.
std::string RawEntryBytes(const std::string& zipPath, const std::string& name);
// Overwrites the uncompressed size that the local and central headers of the only entry claim.
void PatchClaimedSize(const std::string& zipPath, std::uint32_t size);
} // namespace PackwellTest
