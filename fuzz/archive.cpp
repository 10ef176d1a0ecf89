// Loads strings, counts and objects from arbitrary bytes through the archive reader.
#include <korv/archive.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Korv::CMemoryFile file;
    file.Attach(data, static_cast<int>(size));
    try
    {
        Korv::CArchive ar(&file, Korv::CArchive::load);
        Korv::CUnicodeString s;
        Korv::CString bytes;
        ar >> s >> bytes;
        ar.SerializeVersion(3);
        int n = ar.ReadCount(4);
        for (int i = 0; i < n; ++i)
            ar.ReadSmallValue();
        ar.ReadObject();
    }
    catch (const Korv::CException&)
    {
    }
    return 0;
}
