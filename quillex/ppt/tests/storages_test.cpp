/*
 * Checks the storages that keep PowerPoint records and text properties as document attributes:
 * their exact archive bytes, their duplication and their refusal of malformed archives. Store and
 * Load run an object through Serialize in each direction over a memory file. Expected bytes are
 * spelled out by hand, so a change of the archive format shows up even if reading and writing
 * still agree with each other.
 */
#include "ppttestsupport.h"

#include <testsupport/bytes.h>
#include <testsupport/checks.h>

#include <gtest/gtest.h>

using namespace PptTests;
using TestSupport::Hex;

namespace
{
std::string Store(Korv::IObject& object)
{
    Korv::CMemoryFile file;
    Korv::CArchive ar(&file, Korv::CArchive::store);
    object.Serialize(ar);
    // Closing flushes what the archive still buffers; the file's bytes are complete only after it.
    ar.Close();
    return file.ToString().Std();
}

template <class T> Korv::CPtr<T> Load(const std::string& bytes)
{
    Korv::CMemoryFile file(bytes.data(), static_cast<int>(bytes.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    // The pointer owns the object before Serialize runs, so a load that throws, as the crafted
    // archives do, still releases it.
    Korv::CPtr<T> object(new T);
    object->Serialize(ar);
    return object;
}

bool IsBadArchive(const std::function<void()>& load)
{
    return TestSupport::RaisesCheck(load, Korv::CError(u"ERR_BAD_ARCHIVE"));
}
} // namespace

TEST(PptStorages, ArchivesAreByteExact)
{
    const std::string slide = SlideRecord(masterSlideId, 0);
    Ppt::CPersistMap map;
    // Id 0 cannot be a key here, because in the archive a 0 in place of an id ends the map.
    map[1] = ReadRecordFrom(slide);
    map[7] = ReadRecordFrom(Atom(0x0FA8, "text"));
    auto* directory = new Ppt::CPersistDirectoryStorage(map);
    auto* record = new Ppt::CRecordStorage(ReadRecordFrom(Atom(0x0FD8, U32(3))));
    Ppt::CTextPFException tabs;
    tabs.masks = 0x100000;
    tabs.tabStopCount = 1;
    tabs.tabStops = {0x00010002};
    auto* pf = new Ppt::CPFStorage(tabs, true);
    const struct
    {
        const char* name;
        Korv::IObject* object;
        std::string bytes;
    } cases[] = {
        {"an empty persist map", new Ppt::CPersistDirectoryStorage, std::string(1, '\0') + U32(0)},
        {"a persist map of two records", directory, std::string(1, '\0') + U32(1) + slide + U32(7) + Atom(0x0FA8, "text") + U32(0)},
        {"a record", record, std::string(2, '\0') + Atom(0x0FD8, U32(3))},
        {"a CF of masks 0", new Ppt::CCFStorage, std::string(1, '\0') + U32(0) + "\x01"},
        {"a PF with a tab stop", pf, std::string(1, '\0') + U32(0x100000) + U16(1) + U32(0x00010002) + "\x01"},
    };
    // Owns the objects made with new above until the test ends; the table itself holds bare
    // pointers.
    std::vector<Korv::CPtr<Korv::IObject>> hold;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        hold.emplace_back(c.object);
        EXPECT_EQ(Hex(Store(*c.object)), Hex(c.bytes));
    }
    auto read = Load<Ppt::CPersistDirectoryStorage>(cases[1].bytes);
    ASSERT_EQ(read->GetMap().size(), 2u);
    EXPECT_EQ(Hex(WriteRecord(*read->GetMap().at(1))), Hex(slide));
    EXPECT_EQ(Hex(Store(*Load<Ppt::CRecordStorage>(cases[2].bytes))), Hex(cases[2].bytes));
    EXPECT_EQ(Load<Ppt::CPFStorage>(cases[4].bytes)->value, tabs);
}

TEST(PptStorages, DuplicatesFollowTheFlag)
{
    Ppt::CTextPFException tabs;
    tabs.masks = 0x100000;
    tabs.tabStopCount = 1;
    tabs.tabStops = {5};
    Korv::CPtr<Ppt::CPFStorage> shared(new Ppt::CPFStorage(tabs, true));
    auto copy = shared->Duplicate();
    auto* pf = dynamic_cast<Ppt::CPFStorage*>(copy.Get());
    ASSERT_NE(pf, nullptr);
    // Changing the copy's stop from 5 to 9 must not reach the original, so the tab stops have to
    // be copied and not shared.
    pf->value.tabStops[0] = 9;
    EXPECT_EQ(shared->value.tabStops[0], 5u);
    // With the flag false there is no duplicate at all: the result is null, which callers have to
    // expect.
    EXPECT_EQ(Korv::CPtr<Ppt::CCFStorage>(new Ppt::CCFStorage({}, false))->Duplicate().Get(), nullptr);
    // A kept record is never taken by text typed next to it.
    Korv::CPtr<Ppt::CRecordStorage> record(new Ppt::CRecordStorage(ReadRecordFrom(Atom(0x0FD8, U32(0)))));
    EXPECT_EQ(record->GetValueForInsertedText(nullptr, nullptr, nullptr).Get(), nullptr);
}

TEST(PptStorages, CraftedArchivesAreBad)
{
    // Damage of any kind must surface as ERR_BAD_ARCHIVE, even where the record reader itself
    // would report a corrupt file, as for the 5-byte slide persist atom. In the second case
    // 0x0FA80000 is a header of version 0 and type 0x0FA8, whose length of 100 has no bytes behind
    // it. The last one claims 60,000 tab stops with a single byte left.
    const struct
    {
        const char* name;
        std::function<void()> load;
    } cases[] = {
        {"persist map cut after an id", [] { Load<Ppt::CPersistDirectoryStorage>(std::string(1, '\0') + U32(1)); }},
        {"persist map with a record past the archive", [] { Load<Ppt::CPersistDirectoryStorage>(std::string(1, '\0') + U32(1) + U32(0x0FA80000) + U32(100)); }},
        {"persist map with a damaged record",
         [] { Load<Ppt::CPersistDirectoryStorage>(std::string(1, '\0') + U32(1) + Atom(0x03F3, "short") + U32(0)); }},
        {"record storage of a newer version", [] { Load<Ppt::CRecordStorage>(std::string("\x01\x00", 2) + Atom(0x0FD8, U32(3))); }},
        {"CF storage cut in its fields", [] { Load<Ppt::CCFStorage>(std::string(1, '\0') + U32(0x20000)); }},
        {"PF storage with more tab stops than bytes", [] { Load<Ppt::CPFStorage>(std::string(1, '\0') + U32(0x100000) + U16(60000) + "\x01"); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(IsBadArchive(c.load));
    }
}
