/*
 * Passes data through Korv archives backed by memory files, so that tests can look at stored bytes
 * or feed in bytes of their own. The object pair rests on the general pair: each wraps a single
 * archive call in a lambda and hands it to Store or Load.
 */
#include <testsupport/archives.h>

#include <korv/file.h>

#include <gtest/gtest.h>

namespace TestSupport
{
std::string Store(const std::function<void(Korv::CArchive&)>& write)
{
    Korv::CMemoryFile file;
    file.SetFileName(u"test archive");
    {
        // The inner scope destroys the archive before the bytes are taken, so whatever it writes
        // at destruction is included.
        Korv::CArchive ar(&file, Korv::CArchive::store);
        write(ar);
    }
    return file.ToString().Std();
}

bool Load(const std::string& bytes, const std::function<void(Korv::CArchive&)>& read, const char16_t* fileName)
{
    Korv::CMemoryFile file;
    file.SetFileName(fileName);
    file.Attach(bytes.data(), static_cast<int>(bytes.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    read(ar);
    return ar.GetPosition() == static_cast<std::int64_t>(bytes.size());
}

std::string StoreObject(const Korv::IObject* object)
{
    return Store([&](Korv::CArchive& ar) { ar.WriteObject(object); });
}

Korv::CPtr<Korv::IObject> LoadObject(const std::string& bytes)
{
    Korv::CPtr<Korv::IObject> object;
    EXPECT_TRUE(Load(bytes, [&](Korv::CArchive& ar) { object = ar.ReadObject(); }));
    return object;
}
} // namespace TestSupport
