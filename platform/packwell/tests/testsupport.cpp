/*
 * Makes the bytes and archives that the tests work on and looks at what they leave on disk.
 * Archives are built and read back through libzip directly, so results can be compared without
 * going through CZipArchive. The byte generators depend only on their arguments, and a fixture
 * that cannot be made or read throws std::runtime_error.
 */
#include "testsupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <sys/stat.h>
#include <zip.h>

namespace fs = std::filesystem;

namespace PackwellTest
{
bool Exists(const std::string& path)
{
    std::error_code ec;
    // The link itself is looked at, so a dangling symbolic link counts as existing, and so does a
    // path whose status cannot be read.
    return fs::symlink_status(path, ec).type() != fs::file_type::not_found;
}

std::vector<std::string> ListTree(const std::string& root)
{
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        out.push_back(fs::relative(entry.path(), root).generic_string() + (entry.is_directory() ? "/" : ""));
    // The directory iterator promises no order, so sorting makes lists comparable.
    std::sort(out.begin(), out.end());
    return out;
}

std::string NoiseBytes(size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out)
        c = static_cast<char>(random());
    return out;
}

std::string TextBytes(size_t size)
{
    static const char* const words[] = {"alpha ", "beta ", "gamma\n", "delta ", "epsilon, ", "zeta. "};
    // The C++ standard fixes this generator's output but not that of the library's distributions,
    // hence the plain remainder below. With the fixed seed, a shorter text is a prefix of a longer
    // one.
    std::mt19937 random(7);
    std::string out;
    out.reserve(size + 16);
    while (out.size() < size)
        out += words[random() % 6];
    out.resize(size);
    return out;
}

void BuildZip(const std::string& path, const std::vector<CFixtureEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        throw std::runtime_error("zip_open failed");
    for (const CFixtureEntry& e : entries)
    {
        // libzip does not copy the data and reads it only in zip_close, so entries must stay alive
        // until then.
        zip_source_t* source = zip_source_buffer(zip, e.data.data(), e.data.size(), 0);
        const zip_int64_t index = zip_file_add(zip, e.name.c_str(), source, ZIP_FL_ENC_RAW);
        if (index < 0)
            throw std::runtime_error("zip_file_add failed for " + e.name);
        const auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(zip, i, e.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
        // The upper 16 bits hold the unix mode: S_IFLNK | 0777 is 0xA1FF, which gives 0xA1FF0000.
        if (e.symbolicLink)
            zip_file_set_external_attributes(zip, i, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    if (zip_close(zip) != 0)
        throw std::runtime_error(std::string("zip_close failed: ") + zip_strerror(zip));
}

std::string RawEntryBytes(const std::string& zipPath, const std::string& name)
{
    int error = 0;
    zip_t* zip = zip_open(zipPath.c_str(), ZIP_RDONLY, &error);
    if (!zip)
        throw std::runtime_error("zip_open failed");
    zip_stat_t st;
    // A missing name and an entry that cannot be opened both end as a null file.
    zip_file_t* file =
        zip_stat(zip, name.c_str(), 0, &st) == 0 ? zip_fopen(zip, name.c_str(), ZIP_FL_COMPRESSED) : nullptr;
    if (!file)
    {
        zip_discard(zip);
        throw std::runtime_error("no entry " + name);
    }
    std::string out(st.comp_size, '\0');
    const zip_int64_t n = zip_fread(file, out.data(), out.size());
    zip_fclose(file);
    zip_discard(zip);
    if (n != static_cast<zip_int64_t>(out.size()))
        throw std::runtime_error("short raw read");
    return out;
}

void PatchClaimedSize(const std::string& zipPath, std::uint32_t size)
{
    std::string bytes = ReadFile(zipPath);
    auto put = [&](size_t at)
    {
        // Zip fields are little-endian: 100 becomes the bytes 64 00 00 00 in hex.
        for (int k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<char>(size >> (8 * k));
    };
    const size_t local = bytes.find(std::string("PK\3\4", 4));
    const size_t central = bytes.find(std::string("PK\1\2", 4));
    if (local == std::string::npos || central == std::string::npos)
        throw std::runtime_error("no headers");
    // The uncompressed size sits 22 bytes into a local header and 24 into a central record. The
    // checksum and the compressed size keep their values.
    put(local + 22);
    put(central + 24);
    WriteFile(zipPath, bytes);
}
} // namespace PackwellTest
