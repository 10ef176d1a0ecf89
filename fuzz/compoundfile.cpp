// Reads arbitrary bytes as a compound file: walks every storage, reads every stream, and parses
// every stream as a property set; then copies the file through the writer, whose file must read
// back with the same entries. Hostile input may only be refused as a damaged or unreadable file.
#include <ole/compoundfile.h>
#include <ole/propertyset.h>

#include <cstdlib>

namespace
{
void Walk(const Ole::CStorageReader& storage)
{
    for (const Ole::CStorageEntry& entry : storage.GetEntries())
    {
        try
        {
            if (entry.isStorage)
                Walk(storage.OpenStorage(entry.name));
            else
                Ole::ParsePropertySet(storage.ReadStream(entry.name, 1 << 20));
        }
        catch (const Korv::CCheckException&)
        {
        }
        catch (const Korv::CFileException&)
        {
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try
    {
        const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenMemory(
            Korv::CString(reinterpret_cast<const char*>(data), static_cast<int>(size)), u"fuzz");
        Walk(reader.Root());
        Ole::CCompoundWriter writer(u"fuzz copy");
        writer.Root().CopyFrom(reader.Root(), {});
        const Ole::CCompoundReader copy = Ole::CCompoundReader::OpenMemory(writer.CommitToMemory(), u"fuzz copy");
        if (copy.Root().CountEntries() != reader.Root().CountEntries())
            std::abort();
    }
    catch (const Korv::CCheckException&)
    {
    }
    catch (const Korv::CFileException&)
    {
    }
    return 0;
}
