// Opens arbitrary bytes as a zip archive and unpacks every entry into memory.
#include <packwell/ziparchive.h>

#include <korv/file.h>

#include <cstdio>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = []
    {
        char name[] = "/tmp/fuzz_zip.XXXXXX";
        int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        if (!f)
            return 0;
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    try
    {
        Zlib::CZipLimits limits;
        limits.maxEntrySize = 1 << 22;
        Zlib::CZipArchive zip(Korv::CUnicodeString::FromUtf8(path), Zlib::CZipArchive::openRead, limits);
        Korv::CArray<Korv::CUnicodeString> names;
        zip.GetContents(names);
        for (const Korv::CUnicodeString& name : names)
        {
            try
            {
                zip.ExtractToMemory(name);
            }
            catch (const Korv::CException&)
            {
            }
        }
    }
    catch (const Korv::CException&)
    {
    }
    return 0;
}
