// Opens arbitrary bytes as a zip archive, unpacks every entry into memory and then everything into
// a private folder, which puts the entry-name checks under the fuzzer too.
#include "hostileinput.h"

#include <packwell/ziparchive.h>

#include <korv/file.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace
{
// A private folder for the run, removed when the fuzzer exits. Its name is never destroyed, so the
// exit handler can still read it.
const std::string& WorkFolder()
{
    static const std::string* const folder = []
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_zip.XXXXXX";
        if (!::mkdtemp(pattern.data()))
            std::abort();
        auto* name = new std::string(pattern);
        std::atexit(
            []
            {
                std::error_code ignored;
                std::filesystem::remove_all(WorkFolder(), ignored);
            });
        return name;
    }();
    return *folder;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = WorkFolder() + "/input.zip";
    const std::string out = WorkFolder() + "/out";
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            std::abort();
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    Zlib::CZipLimits limits;
    limits.maxEntrySize = 1 << 22;
    limits.ratioCheckSize = 1 << 20; // so that the ratio rule is reached below the smaller cap
    FuzzSupport::RunOnHostileInput(
        {&Zlib::ERR_QLX_FILE_CORRUPT},
        [&]
        {
            Zlib::CZipArchive zip(Korv::CUnicodeString::FromUtf8(path), Zlib::CZipArchive::openRead, limits);
            Korv::CArray<Korv::CUnicodeString> names;
            zip.GetContents(names);
            for (const Korv::CUnicodeString& name : names)
                FuzzSupport::RunOnHostileInput({&Zlib::ERR_QLX_FILE_CORRUPT}, [&] { zip.ExtractToMemory(name); });
            zip.Extract(Zlib::CZipArchive::allEntries, Korv::CUnicodeString::FromUtf8(out));
        });
    std::error_code ignored;
    std::filesystem::remove_all(out, ignored);
    std::filesystem::remove(path, ignored);
    return 0;
}
