/*
 * Tests the compound file reader and writer against each other, against directory bytes parsed by
 * hand, and against images built or damaged on purpose. The fixture supplies a temporary folder
 * and a small sample tree. The hand-written parsers work from the header, FAT and directory
 * offsets alone, so an error that reader and writer share can still show. Timing tests compare a
 * small and a large run within one process instead of using absolute limits. Tests of refusal
 * expect either the corrupt-file check or a file exception of a given kind.
 */
#include <ole/compoundfile.h>
#include <ole/limits.h>

#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <testsupport/compoundfiles.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include <cstdio>
#include <functional>
#include <string_view>

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Korv::CString;
using Korv::CUnicodeString;

// GoogleTest builds a new fixture object for each test, so the folder starts out empty and
// FilesInFolder counts only what the test itself made.
class CompoundFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = Korv::TempFile::NewDir(u"ole-tests"); }
    void TearDown() override { Korv::TempFile::DeleteDir(m_folder); }
    CUnicodeString Path(const char16_t* name) const { return Korv::FileSystem::CombinePath(m_folder, name); }
    void WriteBytes(const CUnicodeString& path, const CString& bytes) const
    {
        Korv::CFile file(path, Korv::CFile::modeCreateWrite);
        file.Write(bytes.Bytes(), bytes.Length());
    }
    CString ReadBytes(const CUnicodeString& path) const
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        return file.ReadAll();
    }
    int FilesInFolder() const { return Korv::FileSystem::GetFilesInDirEx(m_folder).Count(); }

    // A file with two streams at the root and a storage holding one stream and one storage.
    void MakeSample(const CUnicodeString& path) const
    {
        Ole::CCompoundWriter writer(path);
        // 5000 bytes is above the 4096-byte bound of the mini stream, so this stream lies in full
        // sectors while the short ones share the mini stream.
        writer.Root().WriteStream(u"WordDocument", CString(std::string(5000, 'w')));
        writer.Root().WriteStream(u"Drop", "gone");
        writer.Root().WriteStorage(u"Sub", sampleClass, [](Ole::CStorageWriter& sub) {
            sub.WriteStream(u"Inner", "inner bytes");
            sub.WriteStorage(u"Deeper", Ole::CClassId{}, [](Ole::CStorageWriter& deeper) {
                deeper.WriteStream(u"Leaf", "");
            });
        });
        writer.Commit();
    }

    static constexpr Ole::CClassId sampleClass{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    CUnicodeString m_folder;
};

// Passes only if `f` throws a file exception of this kind. Another exception type is not caught
// here and fails the test by escaping.
template <class F> void ExpectFileError(F&& f, Korv::CFileException::TType kind)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), kind);
    }
}

// The check's id is compared too, since a check exception with another id would not mean a damaged
// file.
template <class F> void ExpectCorrupt(F&& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no exception";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_TRUE(e.Is(Ole::ERR_QLX_FILE_CORRUPT)) << e.Describe();
    }
}

TEST_F(CompoundFileTest, WrittenTreeReadsBackFromFileAndMemory)
{
    const CUnicodeString path = Path(u"sample.doc");
    MakeSample(path);
    const Ole::CCompoundReader fromFile = Ole::CCompoundReader::OpenFile(path);
    const Ole::CCompoundReader fromMemory = Ole::CCompoundReader::OpenMemory(ReadBytes(path), u"memory");
    for (const Ole::CCompoundReader* reader : {&fromFile, &fromMemory})
    {
        const Ole::CStorageReader& root = reader->Root();
        std::vector<CUnicodeString> names;
        // The slash marks storages, so a storage listed as a stream would not be found as "Sub/"
        // below.
        for (const Ole::CStorageEntry& e : root.GetEntries())
            names.push_back(e.name + (e.isStorage ? u"/" : u""));
        EXPECT_EQ(names.size(), 3u);
        EXPECT_NE(std::find(names.begin(), names.end(), CUnicodeString(u"Sub/")), names.end());
        EXPECT_TRUE(root.HasStream(u"WordDocument"));
        EXPECT_TRUE(root.HasStream(u"worddocument")) << "names compare without case";
        EXPECT_FALSE(root.HasStream(u"Sub")) << "a storage is no stream";
        EXPECT_FALSE(root.HasStream(u"Book"));
        // The second argument limits the size: a stream longer than that is reported as corrupt,
        // as a later test shows.
        EXPECT_EQ(root.ReadStream(u"WordDocument", 1 << 20), CString(std::string(5000, 'w')));
        const Ole::CStorageReader sub = root.OpenStorage(u"Sub");
        EXPECT_EQ(sub.GetClassId(), sampleClass);
        EXPECT_EQ(sub.ReadStream(u"Inner", 100), CString("inner bytes"));
        EXPECT_EQ(sub.OpenStorage(u"Deeper").ReadStream(u"Leaf", 100), CString(""));
    }
}

// The directory of a written file, read from its bytes: each storage's children must form a
// red-black tree in the order of name length, then name in capitals (ASCII here), as readers
// that search it expect.
class CRawDirectory
{
public:
    // Gathers the FAT's sector numbers, loads the FAT, then follows the directory's chain through
    // it. Sectors of 512 bytes are assumed throughout, so this fits only files of that layout.
    explicit CRawDirectory(const std::string& file) : m_file(file)
    {
        std::vector<std::uint32_t> fatSectors;
        // The header has 109 slots for FAT sectors, from offset 76 to its end at 76 + 4 * 109 =
        // 512; a free mark ends the list early.
        for (int i = 0; i < 109 && Long(76 + 4 * i) != 0xFFFFFFFF; ++i)
            fatSectors.push_back(Long(76 + 4 * i));
        // Further FAT sectors are listed in DIFAT sectors of 127 numbers, with the next sector's
        // id in the last four bytes, at 508. The count from offset 72 also bounds the loop if the
        // chain should loop.
        for (std::uint32_t d = Long(68), n = 0; d != 0xFFFFFFFE && n < Long(72); d = Long(Sector(d) + 508), ++n)
            for (int k = 0; k < 127; ++k)
                if (Long(Sector(d) + 4 * k) != 0xFFFFFFFF)
                    fatSectors.push_back(Long(Sector(d) + 4 * k));
        // The header states the number of FAT sectors itself, and it must agree with the slots in
        // use.
        EXPECT_EQ(fatSectors.size(), Long(44));
        // The sectors are appended in DIFAT order, which makes the index into m_fat the sector
        // number.
        for (std::uint32_t f : fatSectors)
            for (int k = 0; k < 128; ++k)
                m_fat.push_back(Long(Sector(f) + 4 * k));
        // Four entries of 128 bytes fit a sector. They are stored as byte offsets in chain order,
        // so an index into m_entries is the entry number that the tree's links use.
        for (std::uint32_t d = Long(48); d != 0xFFFFFFFE && d < m_fat.size(); d = m_fat[d])
            for (int k = 0; k < 4; ++k)
                m_entries.push_back(Sector(d) + 128 * k);
    }

    // The children of the storage at `entry` in the tree's order; checks the colours on the way.
    std::vector<std::string> Children(std::uint32_t entry)
    {
        std::vector<std::string> names;
        // Minus one means that no path has ended yet; the first empty link sets the height that
        // the other paths must match.
        int blackHeight = -1;
        Walk(Long(m_entries[entry] + 76), 0, false, blackHeight, names);
        return names;
    }
    // Goes through the whole directory and uses `storage` only in the message, so the name must be
    // unique in the file. After a failure it answers 0, the root.
    std::uint32_t Find(std::uint32_t storage, const std::string& name)
    {
        for (std::uint32_t i = 0; i < m_entries.size(); ++i)
            if (Name(i) == name)
                return i;
        ADD_FAILURE() << name << " not in the directory of " << storage;
        return 0;
    }

private:
    std::uint32_t Long(size_t at) const
    {
        const auto* p = reinterpret_cast<const unsigned char*>(m_file.data()) + at;
        // The top byte is widened before the shift, since as an int it could be shifted into the
        // sign bit.
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    // The header takes the place of one sector, so sector 0 starts at 512 and sector 2 at 1536.
    size_t Sector(std::uint32_t sector) const { return (size_t{sector} + 1) * 512; }
    std::string Name(std::uint32_t entry) const
    {
        std::string name;
        const size_t at = m_entries[entry];
        // The length field is 16 bits, in bytes, and counts the closing zero: "S64" has 8, and the
        // loop takes offsets 0, 2 and 4. Only the low byte of a character is kept, which is enough
        // for ASCII names.
        for (size_t k = 0; k + 2 < (Long(at + 64) & 0xFFFF); k += 2)
            name += m_file[at + k];
        return name;
    }
    // Visits the left subtree, the entry, then the right subtree, so names come out in the tree's
    // order. `blacks` and `parentRed` describe the path down to this link, while the height and
    // the names are shared by the whole walk.
    void Walk(std::uint32_t entry, int blacks, bool parentRed, int& blackHeight, std::vector<std::string>& names)
    {
        if (entry == 0xFFFFFFFF)
        {
            if (blackHeight < 0)
                blackHeight = blacks;
            EXPECT_EQ(blacks, blackHeight) << "every path holds as many black entries";
            return;
        }
        // A fatal assertion can only be used in a function returning void, which is why results
        // leave through references. It ends this branch of the walk, not its callers.
        ASSERT_LT(entry, m_entries.size());
        // Byte 67 is the colour: 0 is red, 1 is black.
        const bool red = m_file[m_entries[entry] + 67] == 0;
        EXPECT_FALSE(red && parentRed) << "a red entry's child is black";
        Walk(Long(m_entries[entry] + 68), blacks + (red ? 0 : 1), red, blackHeight, names);
        names.push_back(Name(entry));
        Walk(Long(m_entries[entry] + 72), blacks + (red ? 0 : 1), red, blackHeight, names);
    }

    // A reference, not a copy: the string must outlive this object.
    const std::string& m_file;
    std::vector<std::uint32_t> m_fat;
    std::vector<size_t> m_entries;
};

// Streams on both sides of the mini stream's bound, a stream long enough that the FAT needs DIFAT
// sectors, storages of one to thousands of children: all read back, and each storage's directory
// is a sound tree in the readers' order.
TEST_F(CompoundFileTest, WrittenFilesHoldEverySizeAndASearchableDirectory)
{
    // The values sit around the 64-byte mini sector and the 4096-byte bound of the mini stream.
    // The last one fills 16384 sectors of 512 bytes, which need 128 FAT sectors, more than the
    // header's 109 slots.
    const int sizes[] = {0, 1, 63, 64, 65, 4095, 4096, 4097, 70000, 8 << 20};
    const int childCounts[] = {1, 2, 3, 4, 7, 100, 2500};
    // Byte i is 7 * i + seed modulo 256, so seed 1 gives 1, 8, 15. Streams of equal length can
    // thus be told apart by their seeds.
    const auto bytesOf = [](int size, int seed) {
        std::string bytes(static_cast<size_t>(size), '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + static_cast<size_t>(seed));
        return CString(bytes);
    };
    const auto childName = [](int i) {
        char name[16];
        std::snprintf(name, sizeof name, i % 3 ? "c%d" : "Child%d", i); // names of several lengths
        return std::string(name);
    };
    Ole::CCompoundWriter writer(u"sizes");
    for (int size : sizes)
        writer.Root().WriteStream(CUnicodeString::FromUtf8("S" + std::to_string(size)), bytesOf(size, size));
    for (int count : childCounts)
        writer.Root().WriteStorage(CUnicodeString::FromUtf8("D" + std::to_string(count)), sampleClass,
                                   [&](Ole::CStorageWriter& storage) {
                                       // Children are added from the highest number down, so the
                                       // order of writing can't pass for the directory's order.
                                       // Their sizes run from 0 to 89 bytes, on both sides of a
                                       // mini sector.
                                       for (int i = count; i > 0; --i)
                                           storage.WriteStream(CUnicodeString::FromUtf8(childName(i)), bytesOf(i % 90, i));
                                   });
    const CString file = writer.CommitToMemory();

    const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenMemory(file, u"sizes");
    for (int size : sizes)
        EXPECT_EQ(reader.Root().ReadStream(CUnicodeString::FromUtf8("S" + std::to_string(size)), 1 << 24),
                  bytesOf(size, size))
            << size;
    CRawDirectory directory(file.Std());
    // Sorts a copy by the rule. Comparing the result with the names as walked shows whether the
    // tree itself was in order.
    const auto inReadersOrder = [](std::vector<std::string> names) {
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            if (a.size() != b.size())
                return a.size() < b.size();
            std::string ua = a, ub = b;
            // toupper takes an int that must be in the range of unsigned char, so a plain char is
            // converted first.
            for (char& c : ua)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            for (char& c : ub)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            return ua < ub;
        });
        return names;
    };
    const std::vector<std::string> rootNames = directory.Children(0);
    EXPECT_EQ(rootNames, inReadersOrder(rootNames));
    // Ten streams and seven storages, 17 names in all: a child lost from the tree fails here even
    // if the rest are in order.
    EXPECT_EQ(rootNames.size(), std::size(sizes) + std::size(childCounts));
    for (int count : childCounts)
    {
        SCOPED_TRACE(count);
        const std::string name = "D" + std::to_string(count);
        const Ole::CStorageReader storage = reader.Root().OpenStorage(CUnicodeString::FromUtf8(name));
        EXPECT_EQ(storage.GetClassId(), sampleClass);
        // Fatal, because the look-ups below make no sense in a storage with the wrong number of
        // children.
        ASSERT_EQ(storage.GetEntries().size(), size_t(count));
        // The first, a middle and the last child: 1, 51 and 100 for a hundred. For a single child
        // all three are 1.
        for (int i : {1, count / 2 + 1, count})
            EXPECT_EQ(storage.ReadStream(CUnicodeString::FromUtf8(childName(i)), 100), bytesOf(i % 90, i));
        const std::vector<std::string> names = directory.Children(directory.Find(0, name));
        EXPECT_EQ(names.size(), size_t(count));
        EXPECT_EQ(names, inReadersOrder(names));
    }
}

// A storage of tens of thousands of children is written in time that grows with them: the
// directory's trees are built once at the end, never searched per child.
TEST_F(CompoundFileTest, ManyChildrenAreWrittenInLinearTime)
{
    // Answers the seconds for building and committing one file in memory, with `children` empty
    // streams beside one long one.
    const auto write = [](int children) {
        const auto start = std::chrono::steady_clock::now();
        Ole::CCompoundWriter writer(u"many");
        writer.Root().WriteStream(u"Workbook", CString(std::string(5000, 'w')));
        for (int i = 1; i <= children; ++i)
        {
            char name[16];
            std::snprintf(name, sizeof name, "X%07d", i);
            writer.Root().WriteStream(CUnicodeString::FromUtf8(name), CString());
        }
        // A directory entry takes 128 bytes, so a smaller file can't hold all the children.
        EXPECT_GT(writer.CommitToMemory().Length(), children * 128);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    write(3000); // warms up
    double small = 1e9, large = 1e9;
    // The best of three rounds counts, so a pause caused by other load on the machine has to hit
    // all three to matter.
    for (int round = 0; round < 3; ++round)
    {
        small = std::min(small, write(3000));
        large = std::min(large, write(30000));
    }
    std::printf("3,000 children %.3f s, 30,000 children %.3f s\n", small, large);
    // Ten times the children in at most twenty times the time; a search per child takes a hundred.
    EXPECT_LT(large, 20 * small + 0.05);
}

TEST_F(CompoundFileTest, StreamReadsShortAtItsEndAndChecksSeeks)
{
    const CUnicodeString path = Path(u"sample.doc");
    MakeSample(path);
    const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenFile(path);
    // The stream holds "gone", so from position 1 three bytes are left: "one".
    std::unique_ptr<Ole::CStreamReader> stream = reader.Root().OpenStream(u"Drop");
    EXPECT_EQ(stream->GetLength(), 4);
    EXPECT_EQ(stream->Seek(1, Korv::CBaseFile::begin), 1);
    char buffer[16] = {};
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(buffer, 3), "one");
    // At the end a read answers 0 instead of throwing, so a loop over reads can stop on it.
    EXPECT_EQ(stream->Read(buffer, sizeof buffer), 0);
    // An unknown origin is a caller's error and gives an internal error. A move from 4 to -6,
    // before the start, is a file error instead.
    EXPECT_THROW(stream->Seek(0, 7), Korv::CInternalError);
    EXPECT_THROW(stream->Seek(-10, Korv::CBaseFile::current), Korv::CFileException);
    EXPECT_THROW(stream->Write("x", 1), Korv::CInternalError);
    stream->Close();
    // A closed stream throws, so it can't be mistaken for one that is at its end.
    EXPECT_THROW(stream->Read(buffer, 1), Korv::CCOMException);
}

TEST_F(CompoundFileTest, CopyLeavesOutTheNamedEntries)
{
    const CUnicodeString source = Path(u"source.doc");
    const CUnicodeString target = Path(u"target.doc");
    // The block ends the lives of reader and writer before the target is opened for checking.
    MakeSample(source);
    {
        const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenFile(source);
        Ole::CCompoundWriter writer(target);
        // Paths are relative to the copied storage. "Sub/Deeper" removes only that child: Sub
        // itself, its class id and its other stream are still copied.
        writer.Root().CopyFrom(reader.Root(), {u"Drop", u"Sub/Deeper"});
        writer.Root().WriteStream(u"Added", "new");
        writer.Commit();
    }
    const Ole::CCompoundReader copy = Ole::CCompoundReader::OpenFile(target);
    EXPECT_FALSE(copy.Root().HasStream(u"Drop"));
    EXPECT_EQ(copy.Root().ReadStream(u"WordDocument", 1 << 20).Length(), 5000);
    EXPECT_EQ(copy.Root().ReadStream(u"Added", 10), CString("new"));
    const Ole::CStorageReader sub = copy.Root().OpenStorage(u"Sub");
    EXPECT_EQ(sub.GetClassId(), sampleClass);
    EXPECT_TRUE(sub.HasStream(u"Inner"));
    EXPECT_FALSE(sub.HasStorage(u"Deeper"));
}

TEST_F(CompoundFileTest, WriterThatFailsHalfWayLeavesTheTargetAlone)
{
    const CUnicodeString target = Path(u"kept.doc");
    WriteBytes(target, "the old content");
    // The exception leaves a nested storage half written and destroys the writer before Commit is
    // reached. The target must still hold its old bytes.
    EXPECT_THROW(
        {
            Ole::CCompoundWriter writer(target);
            writer.Root().WriteStream(u"A", "a");
            writer.Root().WriteStorage(u"S", Ole::CClassId{}, [](Ole::CStorageWriter& s) {
                s.WriteStream(u"B", "b");
                Korv::ThrowUserException();
            });
            writer.Commit();
        },
        Korv::CUserException);
    EXPECT_EQ(ReadBytes(target), CString("the old content"));
    // The one file is the target itself.
    EXPECT_EQ(FilesInFolder(), 1) << "no temporary file is left behind";
}

// A written file looks like any other file written here: a new one takes 0666 less the umask, a
// replaced one keeps its mode, and a link to the target stays a link.
TEST_F(CompoundFileTest, CommittedFilesFollowTheExportPolicy)
{
    // A fixed mask makes the expected mode certain whatever the environment: 0666 less 022 is
    // 0644.
    const mode_t mask = ::umask(022);
    const CUnicodeString fresh = Path(u"new.doc");
    MakeSample(fresh);
    const CUnicodeString kept = Path(u"kept.doc");
    WriteBytes(kept, "old");
    ::chmod(kept.ToUtf8().c_str(), 0640);
    // The mode 0640 set above differs from the 0644 of a new file, so a replacement that took the
    // default mode would show.
    MakeSample(kept);
    const CUnicodeString link = Path(u"link.doc");
    // The link's target is relative, so it is resolved in the link's own folder.
    ASSERT_EQ(::symlink("kept.doc", link.ToUtf8().c_str()), 0);
    MakeSample(link);
    ::umask(mask);

    struct stat st{};
    ASSERT_EQ(::stat(fresh.ToUtf8().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_EQ(::stat(kept.ToUtf8().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // lstat looks at the link itself; stat would follow it and report a regular file.
    ASSERT_EQ(::lstat(link.ToUtf8().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_TRUE(Ole::CCompoundReader::OpenFile(kept).Root().HasStream(u"WordDocument"));
    EXPECT_EQ(FilesInFolder(), 2) << "no temporary file is left behind (the link is not listed)";
}

TEST_F(CompoundFileTest, FilesThatAreNoCompoundFilesAreRefused)
{
    ExpectFileError([&] { Ole::CCompoundReader::OpenFile(Path(u"missing.doc")); },
                    Korv::CFileException::fileNotFound);
    // A folder exists but can't be read as a file, so the kind is accessDenied and neither
    // fileNotFound nor the corrupt check.
    ExpectFileError([&] { Ole::CCompoundReader::OpenFile(m_folder); }, Korv::CFileException::accessDenied);

    const CUnicodeString sample = Path(u"sample.doc");
    MakeSample(sample);
    const CString good = ReadBytes(sample);
    const struct
    {
        const char* what;
        CString bytes;
    } cases[] = {
        {"empty", ""},
        {"text", "{\\rtf1 hello}"},
        {"header only", good.Left(512)},
        {"header with a damaged sector size", [&] {
             // Byte 30 holds the sector size as a power of two. A sound file of 512-byte sectors
             // has 9 there; 40 would mean sectors of 2 to the 40th bytes.
             std::string s = good.Std();
             s[30] = 40;
             return CString(s);
         }()},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const CUnicodeString path = Path(u"case.doc");
        WriteBytes(path, c.bytes);
        // The damage may come to light on opening or on reading here. From memory, below, opening
        // alone must already refuse the bytes.
        ExpectCorrupt([&] {
            const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenFile(path);
            reader.Root().ReadStream(u"WordDocument", 1 << 20);
        });
        ExpectCorrupt([&] { Ole::CCompoundReader::OpenMemory(c.bytes, u"memory"); });
    }

    const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenFile(sample);
    // A missing stream is an ordinary file error, so callers can tell it from damage.
    ExpectFileError([&] { reader.Root().OpenStream(u"Book"); }, Korv::CFileException::fileNotFound);
    // The stream has 5000 bytes. One over the limit is refused, not cut to 100.
    ExpectCorrupt([&] { reader.Root().ReadStream(u"WordDocument", 100); });
}

// Whether GLib is mapped into the process.
bool IsGlibLoaded()
{
    // dl_iterate_phdr calls the function for each loaded object until it answers nonzero, and
    // returns that last answer. So a nonzero result means that a matching name was found.
    return dl_iterate_phdr(
               [](dl_phdr_info* info, size_t, void*) {
                   return std::string_view(info->dlpi_name).find("libglib") != std::string_view::npos ? 1 : 0;
               },
               nullptr) != 0;
}

// Every file a conversion is given is probed as a compound file first; GLib is loaded only for a
// compound file with a name beyond ASCII, whose case it knows.
TEST_F(CompoundFileTest, OtherFilesAreRefusedBeforeTheLibraryIsLoaded)
{
    // A library that is already mapped can't show who loaded it, so the test has a meaning only
    // while GLib is absent.
    if (IsGlibLoaded())
        GTEST_SKIP() << "GLib was loaded by an earlier test of this process";
    const CUnicodeString path = Path(u"text.rtf");
    WriteBytes(path, "{\\rtf1 hello}");
    ExpectCorrupt([&] { Ole::CCompoundReader::OpenFile(path); });
    // Just the first four of the signature's eight bytes: too short for a header, yet it begins
    // like a compound file.
    ExpectCorrupt([&] { Ole::CCompoundReader::OpenMemory("\xD0\xCF\x11\xE0", u"memory"); });
    const CUnicodeString sample = Path(u"sample.doc");
    MakeSample(sample);
    EXPECT_TRUE(Ole::CCompoundReader::OpenFile(sample).Root().HasStream(u"WordDocument"));
    EXPECT_FALSE(IsGlibLoaded());

    const Ole::CCompoundReader accented = Ole::CCompoundReader::OpenMemory(
        CString(TestSupport::BalancedCompoundFile({{u"\u00E9t\u00E9", "summer"}, {u"Z", "z"}}, 0)), u"names");
    EXPECT_TRUE(accented.Root().HasStream(u"\u00E9t\u00E9"));
    // This also proves the probe: had IsGlibLoaded looked for a wrong name, the check above would
    // pass and this one would fail.
    EXPECT_TRUE(IsGlibLoaded());
}

TEST(StorageError, ResultsMapToTheBaseLibrarysExceptions)
{
    using K = Korv::CFileException;
    // The named constants are paired with the expected kinds, which ties them to the bare numbers
    // in the switch of ThrowStorageError.
    const struct
    {
        Korv::HRESULT hr;
        K::TType kind;
    } fileErrors[] = {
        {Ole::STG_E_FILENOTFOUND, K::fileNotFound},    {Ole::STG_E_PATHNOTFOUND, K::badPath},
        {Ole::STG_E_TOOMANYOPENFILES, K::tooManyOpenFiles}, {Ole::STG_E_ACCESSDENIED, K::accessDenied},
        {Ole::STG_E_INVALIDPOINTER, K::badSeek},       {Ole::STG_E_SHAREVIOLATION, K::sharingViolation},
        {Ole::STG_E_LOCKVIOLATION, K::lockViolation},  {Ole::STG_E_INVALIDNAME, K::badPath},
    };
    for (const auto& c : fileErrors)
    {
        try
        {
            Ole::ThrowStorageError(c.hr, u"name");
            ADD_FAILURE();
        }
        catch (const K& e)
        {
            EXPECT_EQ(e.Kind(), c.kind);
            EXPECT_EQ(e.FileName(), u"name");
        }
    }
    ExpectCorrupt([] { Ole::ThrowStorageError(Ole::STG_E_DOCFILECORRUPT, u"x"); });
    ExpectCorrupt([] { Ole::ThrowStorageError(Ole::STG_E_FILEALREADYEXISTS, u"x"); });
    EXPECT_THROW(Ole::ThrowStorageError(Korv::E_OUTOFMEMORY, u"x"), Korv::CMemoryException);
    // E_FAIL has no case of its own and takes the default branch, so only the common base class is
    // expected.
    EXPECT_THROW(Ole::ThrowStorageError(Korv::E_FAIL, u"x"), Korv::CException);
    // S_FALSE is not S_OK but still a success code, so nothing may be thrown.
    EXPECT_NO_THROW(Ole::ThrowStorageError(Korv::S_FALSE, u"x"));
}
} // namespace

namespace
{
// A compound file's bytes with its own tables at hand, for damaging them.
struct CImage
{
    std::string bytes;
    // The default is replaced by LoadImage with the size from the file's own header.
    int sectorSize = 512;

    // Reads four bytes, lowest first. Nothing checks `at`, so the caller must keep at + 3 inside
    // the image.
    std::uint32_t Get(size_t at) const
    {
        return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8 |
               static_cast<unsigned char>(bytes[at + 2]) << 16 | static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + 3])) << 24;
    }
    // Overwrites in place and keeps the length, so offsets worked out earlier remain valid.
    void Put(size_t at, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
    size_t SectorAt(std::uint32_t id) const { return (static_cast<size_t>(id) + 1) * static_cast<size_t>(sectorSize); }
    // The FAT entry of a sector (the FAT's first sectors, from the header's DIFAT).
    size_t FatEntry(std::uint32_t id) const
    {
        // With 512-byte sectors a FAT sector holds 128 entries. Sector 300 is then in the FAT
        // sector named by slot 2, at header offset 84, as entry 44, at byte 176. Only the header's
        // slots are used, so the id must be below 109 * perSector.
        const size_t perSector = static_cast<size_t>(sectorSize) / 4;
        return SectorAt(Get(76 + 4 * (id / perSector))) + 4 * (id % perSector);
    }
    // The directory entry of a name, along the directory's chain.
    size_t Entry(const std::u16string& name) const
    {
        // Values from 0xFFFFFFFA up are marks, not sectors, so the end of the chain stops the
        // loop.
        for (std::uint32_t id = Get(48); id < 0xFFFFFFFA; id = Get(FatEntry(id)))
            for (size_t e = SectorAt(id); e < SectorAt(id) + static_cast<size_t>(sectorSize); e += 128)
            {
            std::u16string entryName;
            // A name field has 64 bytes, or 32 characters, and is read up to its zero. The
            // comparison is exact, case included.
            for (size_t i = 0; i + 1 < 64; i += 2)
            {
                const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(bytes[e + i]) | static_cast<unsigned char>(bytes[e + i + 1]) << 8);
                if (!c)
                    break;
                entryName += c;
            }
            if (entryName == name)
                return e;
            }
        ADD_FAILURE() << "no entry";
        return 0;
    }
    // Field 116 is the first sector of the stream. For a stream below the mini stream's bound it
    // counts mini sectors, not sectors.
    std::uint32_t Start(const std::u16string& name) const { return Get(Entry(name) + 116); }
};

CImage LoadImage(const char* fixture)
{
    Korv::CFile file(CUnicodeString::FromUtf8(std::string(QUILLEX_FIXTURES) + "/" + fixture), Korv::CFile::modeRead);
    CImage image{file.ReadAll().Std()};
    // The header stores the exponent: 9 gives 512 and 12 gives 4096.
    image.sectorSize = 1 << (static_cast<unsigned char>(image.bytes[30]));
    return image;
}
} // namespace

// Chains that loop or end before their stream, and directory links that come back, are damage
// of the file, not shorter streams.
TEST_F(CompoundFileTest, DamagedChainsAndDirectoriesAreCorrupt)
{
    // Each function changes a single link in its own copy, so a refusal can be traced to that one
    // edit. The FAT link 0x00FFFFFF and the child number 100000 look like ordinary numbers but are
    // meant to lie beyond the fixture's sectors and entries.
    const struct
    {
        const char* name;
        std::function<void(CImage&)> damage;
    } cases[] = {
        {"FAT chain looping", [](CImage& f) { f.Put(f.FatEntry(f.Start(u"WordDocument") + 1), f.Start(u"WordDocument")); }},
        {"FAT chain ending short", [](CImage& f) { f.Put(f.FatEntry(f.Start(u"WordDocument")), 0xFFFFFFFE); }},
        {"FAT chain leaving the file", [](CImage& f) { f.Put(f.FatEntry(f.Start(u"WordDocument")), 0x00FFFFFF); }},
        {"two streams on one chain", [](CImage& f) { f.Put(f.Entry(u"1Table") + 116, f.Start(u"WordDocument")); }},
        {"directory coming back", [](CImage& f) { f.Put(f.Entry(u"WordDocument") + 68, f.Get(f.Entry(u"Root Entry") + 76)); }},
        {"directory child out of range", [](CImage& f) { f.Put(f.Entry(u"Root Entry") + 76, 100000); }},
        {"mini chain looping",
         [](CImage& f) {
             // Header offset 60 names the first mini FAT sector. Indexing it directly by the start
             // works only while that mini sector's entry lies in this first sector.
             const size_t miniFat = f.SectorAt(f.Get(60));
             const std::uint32_t start = f.Start(u"\005SummaryInformation");
             // The entry names its own mini sector, the shortest loop there is.
             f.Put(miniFat + 4 * start, start);
         }},
    };
    const CImage sound = LoadImage("doc/sample.doc");
    // The untouched image must open; otherwise the cases below could pass for a reason other than
    // their damage.
    EXPECT_NO_THROW(Ole::CCompoundReader::OpenMemory(CString(sound.bytes), u"sound"));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CImage damaged = sound;
        c.damage(damaged);
        // Both ways of opening are tried, and no stream is read, so the damage has to be found on
        // opening.
        for (bool fromFile : {false, true})
        {
            try
            {
                if (fromFile)
                {
                    WriteBytes(Path(u"damaged.doc"), CString(damaged.bytes));
                    Ole::CCompoundReader::OpenFile(Path(u"damaged.doc"));
                }
                else
                    Ole::CCompoundReader::OpenMemory(CString(damaged.bytes), u"damaged");
                ADD_FAILURE() << "opened";
            }
            catch (const Korv::CCheckException& e)
            {
                EXPECT_TRUE(e.Is(Ole::ERR_QLX_FILE_CORRUPT)) << e.Describe();
            }
        }
    }
}

namespace
{
// A compound file with 4096-byte sectors whose root storage holds `streams` empty streams, each
// the right sibling of the one before: a legal red-black tree, but as deep as it is long.
std::string ChainedDirectory(int streams)
{
    constexpr size_t sector = 4096;
    constexpr std::uint32_t endOfChain = 0xFFFFFFFE, noStream = 0xFFFFFFFF, fatSector = 0xFFFFFFFD;
    // One more than the streams, for the root entry.
    const size_t entries = static_cast<size_t>(streams) + 1;
    // Rounded up to whole sectors: 60000 streams make 60001 entries, or 7680128 bytes, which take
    // 1876 sectors.
    const size_t directorySectors = (entries * 128 + sector - 1) / sector;
    // The FAT must also describe its own sectors, so it grows until it covers both. At 1024
    // entries a sector, 1876 directory sectors need two: 2048 is at least 2 + 1876.
    size_t fatSectors = 1;
    while (fatSectors * (sector / 4) < fatSectors + directorySectors)
        ++fatSectors;
    std::string file((1 + fatSectors + directorySectors) * sector, '\0');
    auto put16 = [&](size_t at, std::uint16_t v) {
        file[at] = static_cast<char>(v);
        file[at + 1] = static_cast<char>(v >> 8);
    };
    auto put32 = [&](size_t at, std::uint32_t v) {
        put16(at, static_cast<std::uint16_t>(v));
        put16(at + 2, static_cast<std::uint16_t>(v >> 16));
    };
    file.replace(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    put16(24, 0x3E);
    // Major version 4 goes with 4096-byte sectors, whose exponent 12 is set below. Version 4 also
    // requires the count of directory sectors at offset 40.
    put16(26, 4);
    put16(28, 0xFFFE);
    put16(30, 12);
    put16(32, 6);
    put32(40, static_cast<std::uint32_t>(directorySectors));
    put32(44, static_cast<std::uint32_t>(fatSectors));
    // The FAT takes sectors 0 to fatSectors - 1, so the directory's first sector has the number
    // fatSectors.
    put32(48, static_cast<std::uint32_t>(fatSectors));
    put32(56, 4096);
    // There is no mini FAT, and no DIFAT sector either: the FAT has to fit the header's 109 slots.
    put32(60, endOfChain);
    put32(68, endOfChain);
    for (size_t i = 0; i < 109; ++i)
        put32(76 + 4 * i, i < fatSectors ? static_cast<std::uint32_t>(i) : noStream);
    // The FAT: its own sectors, then the directory's chain; the rest is free.
    for (size_t id = 0; id < fatSectors * (sector / 4); ++id)
    {
        std::uint32_t next = noStream;
        if (id < fatSectors)
            next = fatSector;
        else if (id < fatSectors + directorySectors)
            next = id + 1 < fatSectors + directorySectors ? static_cast<std::uint32_t>(id + 1) : endOfChain;
        put32(sector + 4 * id, next);
    }
    const size_t directory = (1 + fatSectors) * sector;
    // Runs over the unused entries that fill the last sector as well. Their links need the free
    // mark too, since a zero would name entry 0, the root.
    for (size_t i = 0; i < directorySectors * sector / 128; ++i)
    {
        const size_t e = directory + 128 * i;
        put32(e + 68, noStream);
        put32(e + 72, noStream);
        put32(e + 76, noStream);
        if (i >= entries)
            continue;
        char name[32];
        // Seven digits with leading zeros give names of equal length that rise with the number, so
        // each right sibling sorts after the one before it.
        const int length = i == 0 ? std::snprintf(name, sizeof name, "Root Entry") : std::snprintf(name, sizeof name, "S%07zu", i);
        for (int k = 0; k < length; ++k)
            put16(e + 2 * static_cast<size_t>(k), static_cast<unsigned char>(name[k]));
        // The length is in bytes and includes the zero: "Root Entry" has 10 characters and stores
        // 22.
        put16(e + 64, static_cast<std::uint16_t>(2 * (length + 1)));
        // Type 5 is the root and 2 a stream. Unused entries keep the zero they were filled with.
        file[e + 66] = i == 0 ? 5 : 2;
        file[e + 67] = 1;
        // The root points to entry 1, and each stream to the next by its right link. The last
        // stream keeps the free mark, which ends the chain.
        if (i == 0)
            put32(e + 76, 1);
        else if (i + 1 < entries)
            put32(e + 72, static_cast<std::uint32_t>(i + 1));
        put32(e + 116, endOfChain);
    }
    return file;
}
} // namespace

// A directory deeper than any real file's is refused as damaged, from a file and from memory
// alike; a chain of siblings as our own writer makes them, sixty thousand long, is read.
TEST_F(CompoundFileTest, DirectoryDeeperThanAnyRealFileIsCorrupt)
{
    const CUnicodeString path = Path(u"chained.xls");
    // The chain is as deep as it has streams, so the second value sits exactly on the limit and
    // must still open.
    for (int streams : {60000, Ole::maxDirectoryLinkDepth})
    {
        SCOPED_TRACE(streams);
        const CString sound(ChainedDirectory(streams));
        WriteBytes(path, sound);
        EXPECT_EQ(Ole::CCompoundReader::OpenFile(path).Root().GetEntries().size(), size_t(streams));
        EXPECT_EQ(Ole::CCompoundReader::OpenMemory(sound, u"chained").Root().GetEntries().size(), size_t(streams));
    }

    // One link past the limit is the smallest depth that must be refused.
    for (int streams : {Ole::maxDirectoryLinkDepth + 1})
    {
        SCOPED_TRACE(streams);
        const CString chained(ChainedDirectory(streams));
        WriteBytes(path, chained);
        ExpectCorrupt([&] { Ole::CCompoundReader::OpenFile(path); });
        ExpectCorrupt([&] { Ole::CCompoundReader::OpenMemory(chained, u"chained"); });
    }
}

// A header that promises 4096-byte sectors in a file of 512 bytes holds no sector at all.
TEST_F(CompoundFileTest, HeaderLongerThanTheFileIsCorrupt)
{
    // The first FAT sector would start at 4096, far beyond the 512 bytes kept here, though the
    // header fields themselves are intact.
    const CString header(ChainedDirectory(1).substr(0, 512));
    const CUnicodeString path = Path(u"header.doc");
    WriteBytes(path, header);
    ExpectCorrupt([&] { Ole::CCompoundReader::OpenFile(path); });
    ExpectCorrupt([&] { Ole::CCompoundReader::OpenMemory(header, u"header"); });
}

namespace
{
using Clock = std::chrono::steady_clock;

// Opens the file, lists the root, looks every entry up by name and reads it, and copies the whole
// file leaving one stream out: what an import and a kept-source copy do. Answers the seconds taken.
double WalkAndCopy(const CString& bytes, int expectedEntries)
{
    const auto start = Clock::now();
    const Ole::CCompoundReader reader = Ole::CCompoundReader::OpenMemory(bytes, u"balanced");
    const std::vector<Ole::CStorageEntry> entries = reader.Root().GetEntries();
    EXPECT_EQ(entries.size(), size_t(expectedEntries));
    // The count must agree with the listing, as both describe the same root.
    EXPECT_EQ(reader.Root().CountEntries(), expectedEntries);
    for (const Ole::CStorageEntry& entry : entries)
    {
        EXPECT_TRUE(reader.Root().HasStream(entry.name));
        // Only "Data" has content; the entries added to fill the directory are empty.
        EXPECT_EQ(reader.Root().ReadStream(entry.name, 1 << 20).Length(), entry.name == u"Data" ? 5000 : 0);
    }
    Ole::CCompoundWriter writer(u"copy");
    int asked = 0;
    // The callback runs for the left-out stream too, so the count equals all the entries and not
    // just those copied.
    writer.Root().CopyFrom(reader.Root(), {u"X0000001"}, [&] { ++asked; });
    EXPECT_EQ(asked, expectedEntries) << "asked before every entry";
    const CString copy = writer.CommitToMemory();
    // Exactly one entry fewer: the exclusion matched one stream and nothing else was lost.
    EXPECT_EQ(Ole::CCompoundReader::OpenMemory(copy, u"copy").Root().GetEntries().size(), size_t(expectedEntries - 1));
    return std::chrono::duration<double>(Clock::now() - start).count();
}
} // namespace

// A directory written by other suites is a balanced tree of thousands of entries: walking it,
// looking each entry up and copying it grows with the entries, not with their square.
TEST_F(CompoundFileTest, BalancedDirectoryOfThousandsOfEntriesIsWalkedInLinearTime)
{
    // The one named stream comes on top of the fillers, which is why 300 and 3000 are walked as
    // 301 and 3001.
    const std::vector<std::pair<std::u16string, std::string>> streams = {{u"Data", std::string(5000, 'd')}};
    const CString small(TestSupport::BalancedCompoundFile(streams, 300));
    const CString large(TestSupport::BalancedCompoundFile(streams, 3000));
    WalkAndCopy(small, 301); // warms the libraries up
    double smallest = 1e9, largest = 1e9;
    // As in the writer's timing test, the best of three rounds keeps passing load out of the
    // comparison.
    for (int round = 0; round < 3; ++round)
    {
        smallest = std::min(smallest, WalkAndCopy(small, 301));
        largest = std::min(largest, WalkAndCopy(large, 3001));
    }
    std::printf("300 entries %.3f s, 3,000 entries %.3f s\n", smallest, largest);
    // Ten times the entries in at most twenty times the time; a look-up per entry that walks the
    // directory takes a hundred.
    EXPECT_LT(largest, 20 * smallest + 0.05);
}

// Entries are listed as the file's tree orders them: by the length of the name, then by the name in
// capitals; a name is found exactly first, then without regard to ASCII case.
TEST_F(CompoundFileTest, EntriesComeInTheDirectorysOrderAndAreFoundWithoutCase)
{
    // Given out of order on purpose, with two names that differ only in case and two beyond ASCII.
    const std::vector<std::pair<std::u16string, std::string>> streams = {
        {u"b", "1"}, {u"ab", "2"}, {u"A", "3"}, {u"\u00C4", "4"}, {u"Z", "5"}, {u"_x", "6"}, {u"aB", "7"}, {u"\u03B1", "8"}};
    const Ole::CCompoundReader reader =
        Ole::CCompoundReader::OpenMemory(CString(TestSupport::BalancedCompoundFile(streams, 0)), u"names");
    std::vector<std::u16string> names;
    for (const Ole::CStorageEntry& entry : reader.Root().GetEntries())
        names.push_back(entry.name.Std());
    // One-character names come first, by their capitals. Among the longer ones "_" (0x5F) follows
    // the capital letters, though it would precede small ones. "ab" and "aB" are equal in capitals
    // and are expected in the order given.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"b", u"Z", u"\u00C4", u"\u03B1", u"ab", u"aB", u"_x"}));
    const struct
    {
        const char16_t* name;
        // "AB" matches neither spelling exactly and gets "ab", the first in order. The small
        // umlaut does not find its capital, because only ASCII case is ignored.
        const char* bytes; // null: not found
    } lookups[] = {{u"ab", "2"}, {u"aB", "7"}, {u"AB", "2"}, {u"a", "3"}, {u"_X", "6"}, {u"\u00E4", nullptr}, {u"abc", nullptr}};
    for (const auto& l : lookups)
    {
        SCOPED_TRACE(CUnicodeString(l.name).ToUtf8());
        // HasStream and the opening of the stream must agree for each name, found or not.
        EXPECT_EQ(reader.Root().HasStream(l.name), l.bytes != nullptr);
        if (l.bytes)
            EXPECT_EQ(reader.Root().ReadStream(l.name, 100).Std(), l.bytes);
        else
            ExpectFileError([&] { reader.Root().OpenStream(l.name); }, Korv::CFileException::fileNotFound);
    }
}
