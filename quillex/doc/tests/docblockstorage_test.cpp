/*
 * Checks that a block storage keeps its kind and sprm bytes through an archive, and that
 * duplicating it yields nothing. StoreObject and LoadObject are the two halves of that trip, and
 * the test then feeds LoadObject each shorter prefix of the same bytes.
 */
#include "doc/docblockstorage.h"

#include <quillex/errors.h>
#include <testsupport/archives.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <gtest/gtest.h>

namespace
{
std::string StoreObject(const Korv::IObject* object)
{
    return TestSupport::Store([&](Korv::CArchive& ar) { ar.WriteObject(object); });
}

Korv::CPtr<Korv::IObject> LoadObject(const std::string& bytes)
{
    Korv::CPtr<Korv::IObject> object;
    TestSupport::Load(bytes, [&](Korv::CArchive& ar) { Korv::LoadOrBadArchive(ar, [&] { object = ar.ReadObject(); }); });
    return object;
}

TEST(DocBlockStorage, ArchivesKindAndSprms)
{
    Korv::CArray<std::uint8_t> sprms;
    for (std::uint8_t b : {0x03, 0x24, 0x01, 0xFF})
        sprms.Add(b);
    Korv::CPtr<Doc::CBlockStorage> kept(new Doc::CBlockStorage(3, &sprms));
    const std::string bytes = StoreObject(kept.Get());
    Korv::CPtr<Korv::IObject> object = LoadObject(bytes);
    auto* loaded = dynamic_cast<Doc::CBlockStorage*>(object.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->kind, 3);
    ASSERT_EQ(loaded->sprms.GetSize(), 4);
    EXPECT_EQ(loaded->sprms[3], 0xFF);
    // Copies of the block do not take the kept source along.
    EXPECT_EQ(kept->Duplicate().Get(), nullptr);

    // Every archive cut short is damage, never a crash or a half-loaded object.
    for (size_t n = 0; n < bytes.size(); ++n)
    {
        // Stays false when the load returns normally and when the exception carries another code,
        // so either outcome fails the prefix of length n. The full length is left out of the loop
        // because that archive is the valid one loaded above.
        bool bad = false;
        try
        {
            LoadObject(bytes.substr(0, n));
        }
        catch (const Korv::CCheckException& e)
        {
            bad = e.Is(Korv::ERR_BAD_ARCHIVE);
        }
        EXPECT_TRUE(bad) << n;
    }
}
} // namespace
