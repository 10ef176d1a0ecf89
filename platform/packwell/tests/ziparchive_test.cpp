#include "testsupport.h"

#include <packwell/entryname.h>
#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

using namespace PackwellTest;
using Korv::CArray;
using Korv::CFileException;
using Korv::CUnicodeString;
using Zlib::CZipArchive;
using Zlib::CZipArchiveException;

namespace
{
std::vector<std::string> Contents(const CZipArchive& zip)
{
    CArray<CUnicodeString> names;
    zip.GetContents(names);
    std::vector<std::string> out;
    for (const CUnicodeString& name : names)
        out.push_back(name.ToUtf8());
    return out;
}

// Raw deflate of the bytes at the level, with the window and memory libzip gives zlib.
std::string Deflated(const std::string& bytes, int level)
{
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&stream, static_cast<uLong>(bytes.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// Runs f, which must refuse the archive with ERR_QLX_FILE_CORRUPT.
template <class F> void ExpectCorrupt(F&& f)
{
    try
    {
        f();
        ADD_FAILURE() << "not refused";
    }
    catch (const CZipArchiveException& e)
    {
        EXPECT_TRUE(e.Is(Zlib::ERR_QLX_FILE_CORRUPT));
        EXPECT_EQ(e.ErrorId(), u"ERR_QLX_FILE_CORRUPT");
    }
}
} // namespace

TEST(ZipArchive, FolderRoundTripWithStoredMimetypeFirst)
{
    CTempDir dir;
    const std::string source = dir / "source";
    const std::string files[][2] = {
        {"content.xml", TextBytes(50000)},
        {"Pictures/image1.png", NoiseBytes(3000)},
        {"META-INF/manifest.xml", "<manifest/>"},
        {"a/b/c/deep.txt", "deep"},
        {"a.txt", ""},
        {"ünïcødé.txt", "names are UTF-8"},
    };
    for (const auto& f : files)
        WriteFile(source + "/" + f[0], f[1]);
    WriteFile(source + "/mimetype", "application/vnd.oasis.opendocument.text");

    const std::string zipPath = dir / "out.zip";
    {
        CZipArchive zip;
        zip.Create(U(zipPath));
        zip.AddFile(U(source + "/mimetype"), u"mimetype", CZipArchive::Root(), CZipArchive::stored);
        // The file may go as soon as it is added, so that the tree below does not add it again.
        std::remove((source + "/mimetype").c_str());
        zip.AddTree(U(source), u"*", CZipArchive::Root(),
                    CZipArchive::treeFiles | CZipArchive::treeRecursive);
        zip.Close();
    }

    // "mimetype" leads, stored, so that its bytes sit right after the first local header.
    const std::string bytes = ReadFile(zipPath);
    EXPECT_EQ(bytes.substr(30, 8), "mimetype");
    EXPECT_EQ(bytes.substr(38, 39), "application/vnd.oasis.opendocument.text");

    CZipArchive zip(U(zipPath), CZipArchive::openRead);
    const std::vector<std::string> expected = {"mimetype",   "META-INF/manifest.xml", "Pictures/image1.png",
                                               "a.txt",      "a/b/c/deep.txt",        "content.xml",
                                               "ünïcødé.txt"};
    EXPECT_EQ(Contents(zip), expected);
    EXPECT_EQ(zip.GetEntryInfo(0).method, 0);
    EXPECT_EQ(zip.GetEntryInfo(5).method, 8);

    const std::string unpacked = dir / "unpacked";
    zip.Extract(CZipArchive::allEntries, U(unpacked));
    for (const auto& f : files)
        EXPECT_EQ(ReadFile(unpacked + "/" + f[0]), f[1]) << f[0];
    EXPECT_EQ(ListTree(unpacked).size(),
              7u + 5u); // the files and the folders a, a/b, a/b/c, META-INF, Pictures

    // One entry lands in the given folder under its own file name.
    zip.Extract(u"a/b/c/deep.txt", U(dir / "single/a/b/c"));
    EXPECT_EQ(ReadFile(dir / "single/a/b/c/deep.txt"), "deep");
    EXPECT_EQ(ListTree(dir / "single").size(), 4u);
    EXPECT_EQ(zip.ExtractToMemory(u"content.xml").Std(), files[0][1]);
    EXPECT_THROW(zip.ExtractToMemory(u"missing.xml"), CFileException);
}

TEST(ZipArchive, EmptyArchiveIsStillAnArchive)
{
    CTempDir dir;
    CZipArchive zip;
    zip.Create(U(dir / "empty.zip"));
    zip.Close();
    CZipArchive back(U(dir / "empty.zip"), CZipArchive::openRead);
    EXPECT_EQ(back.GetEntryCount(), 0);
}

// An archive made in memory reads back as one made in a file, an empty one included.
TEST(ZipArchive, ArchiveMadeInMemory)
{
    const std::vector<std::pair<std::string, std::string>> none, some = {
        {"mimetype", "application/test"}, {"a/big.bin", NoiseBytes(300000)}, {"a/text.xml", "<x/>"}};
    for (const auto* entries : {&none, &some})
    {
        SCOPED_TRACE(entries->size());
        CZipArchive zip;
        zip.CreateInMemory(u"memory");
        for (const auto& [name, data] : *entries)
            zip.AddData(CUnicodeString::FromUtf8(name), Korv::CString(data),
                        name == "mimetype" ? CZipArchive::stored : CZipArchive::deflated);
        const CArray<unsigned char> bytes = zip.CloseToMemory();
        EXPECT_FALSE(zip.IsOpen());
        CZipArchive back;
        back.OpenMemory(bytes.Data(), static_cast<size_t>(bytes.GetSize()), u"memory");
        std::vector<std::string> names;
        for (const auto& entry : *entries)
            names.push_back(entry.first);
        EXPECT_EQ(Contents(back), names);
        for (const auto& [name, data] : *entries)
            EXPECT_EQ(back.ExtractToMemory(CUnicodeString::FromUtf8(name)).Std(), data) << name;
    }
}

TEST(ZipArchive, CopyWithChangesKeepsTheOtherEntriesCompressedBytes)
{
    CTempDir dir;
    const std::string source = dir / "source.zip";
    BuildZip(source, {{"mimetype", "application/x-test", true},
                      {"keep.xml", TextBytes(40000)},
                      {"replace.xml", TextBytes(1000)},
                      {"remove.xml", "gone"},
                      {"media/keep.bin", NoiseBytes(5000)}});

    Zlib::CZipChanges changes;
    changes.Put(u"replace.xml", "<new/>");
    changes.Put(u"added.xml", "<added/>", Zlib::CZipChanges::stored);
    changes.Remove(u"remove.xml");
    changes.Remove(u"not-there.xml");
    const std::string target = dir / "target.zip";
    CZipArchive::CopyWithChanges(U(source), U(target), changes);

    CZipArchive zip(U(target), CZipArchive::openRead);
    const std::vector<std::string> expected = {"mimetype", "keep.xml", "replace.xml", "media/keep.bin",
                                               "added.xml"};
    EXPECT_EQ(Contents(zip), expected);
    for (const char* kept : {"mimetype", "keep.xml", "media/keep.bin"})
        EXPECT_TRUE(RawEntryBytes(source, kept) == RawEntryBytes(target, kept)) << kept;
    EXPECT_EQ(zip.GetEntryInfo(0).method, 0);
    EXPECT_EQ(zip.ExtractToMemory(u"replace.xml").Std(), "<new/>");
    EXPECT_EQ(zip.ExtractToMemory(u"added.xml").Std(), "<added/>");
    EXPECT_EQ(zip.GetEntryInfo(4).method, 0);
    EXPECT_EQ(zip.ExtractToMemory(u"keep.xml").Std(), TextBytes(40000));

    // A long target name whose characters take several bytes each: the temporary name beside it is
    // shortened between characters, never inside one.
    std::string cyrillic = "x";
    for (int i = 0; i < 40; ++i)
        cyrillic += "\xD0\x96";
    const std::string longName = dir / (cyrillic + ".zip");
    CZipArchive::CopyWithChanges(U(source), U(longName), changes);
    EXPECT_EQ(CZipArchive(U(longName), CZipArchive::openRead).ExtractToMemory(u"added.xml").Std(),
              "<added/>");
    std::remove(longName.c_str());

    // A source that is no archive leaves no target and no temporary file behind.
    WriteFile(dir / "text.zip", "just text");
    EXPECT_THROW(CZipArchive::CopyWithChanges(U(dir / "text.zip"), U(dir / "t2.zip"), changes),
                 CZipArchiveException);
    EXPECT_EQ(ListTree(dir.Path()).size(), 3u);
}

// New and changed entries are deflated at zlib's default level, not at the slowest one; entries
// copied from the source keep the bytes they came with, whatever level made them.
TEST(ZipArchive, WrittenEntriesAreDeflatedAtTheDefaultLevel)
{
    const std::string text = TextBytes(300000);
    ASSERT_NE(Deflated(text, 6), Deflated(text, 9)); // else the text tells the levels apart not
    CTempDir dir;
    const std::string made = dir / "made.zip";
    {
        CZipArchive zip;
        zip.Create(U(made));
        zip.AddData(u"text.xml", Korv::CString(text));
        zip.Close();
    }
    EXPECT_TRUE(RawEntryBytes(made, "text.xml") == Deflated(text, 6));

    const std::string source = dir / "source.zip";
    BuildZip(source, {{"kept.xml", text}, {"changed.xml", "<old/>"}});
    Zlib::CZipChanges changes;
    changes.Put(u"changed.xml", Korv::CString(text));
    changes.Put(u"added.xml", Korv::CString(text));
    const std::string target = dir / "target.zip";
    CZipArchive::CopyWithChanges(U(source), U(target), changes);
    EXPECT_TRUE(RawEntryBytes(target, "kept.xml") == RawEntryBytes(source, "kept.xml"));
    EXPECT_TRUE(RawEntryBytes(target, "changed.xml") == Deflated(text, 6));
    EXPECT_TRUE(RawEntryBytes(target, "added.xml") == Deflated(text, 6));
}

TEST(ZipArchive, HostileEntriesAreRefused)
{
    const struct
    {
        const char* what;
        CFixtureEntry entry;
    } cases[] = {
        {"climbs out", {"../x", "escaped"}},
        {"absolute", {"/etc/x", "escaped"}},
        {"backslashes", {"a\\..\\x", "escaped"}},
        {"drive letter", {"C:x", "escaped"}},
        {"symbolic link", {"link", "../../../etc/passwd", false, true}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string zipPath = dir / "hostile.zip";
        BuildZip(zipPath, {{"good.txt", "ok"}, c.entry});
        CZipArchive zip(U(zipPath), CZipArchive::openRead);
        EXPECT_EQ(Contents(zip)[1], c.entry.name); // listed as it is

        ExpectCorrupt([&] { zip.Extract(U(c.entry.name), U(dir / "one")); });
        ExpectCorrupt([&] { zip.Extract(CZipArchive::allEntries, U(dir / "all")); });
        // Nothing was written anywhere, not even the good entry of the whole-archive extraction.
        EXPECT_EQ(ListTree(dir.Path()), std::vector<std::string>{"hostile.zip"});

        // The other entries stay readable one by one.
        zip.Extract(u"good.txt", U(dir / "one"));
        EXPECT_EQ(ReadFile(dir / "one/good.txt"), "ok");
        if (c.entry.symbolicLink)
            ExpectCorrupt([&] { zip.ExtractToMemory(U(c.entry.name)); });
    }
}

TEST(ZipArchive, EntriesThatInflateTooFarOrAreDamagedAreRefused)
{
    CTempDir dir;
    const std::string noise = NoiseBytes(300 * 1024);
    const std::string zeros(2 << 20, '\0');
    BuildZip(dir / "zeros.zip", {{"zeros.xml", zeros}}); // ~2 KiB inflating to 2 MiB: 0.1 %
    // Just past the size from which the ratio counts, at the default limits.
    BuildZip(dir / "bomb.zip", {{"bomb.xml", std::string(static_cast<size_t>(Zlib::Limits::zipEntryRatioCheckSize) + (1 << 20), '\0')}});
    BuildZip(dir / "noise.zip", {{"noise.bin", noise}});
    BuildZip(dir / "understated.zip", {{"noise.bin", noise}});
    PatchClaimedSize(dir / "understated.zip", 100);
    BuildZip(dir / "damaged.zip", {{"data.bin", noise, true}});
    std::string damaged = ReadFile(dir / "damaged.zip");
    damaged[30 + 8 + 1000] = static_cast<char>(damaged[30 + 8 + 1000] ^ 0x40);
    WriteFile(dir / "damaged.zip", damaged);

    Zlib::CZipLimits lowCap;
    lowCap.maxEntrySize = 200 * 1024;
    Zlib::CZipLimits earlyRatio;
    earlyRatio.ratioCheckSize = 1 << 20;
    const struct
    {
        const char* zip;
        const char* entry;
        Zlib::CZipLimits limits;
        const std::string* content; // null: refused
    } cases[] = {
        {"zeros.zip", "zeros.xml", {}, &zeros},         // below 1 %, but far below the size that counts
        {"zeros.zip", "zeros.xml", earlyRatio, nullptr}, // the same once the ratio counts from 1 MiB
        {"bomb.zip", "bomb.xml", {}, nullptr},           // below 1 % past 64 MiB
        {"noise.zip", "noise.bin", {}, &noise},          // the same size that does compress badly is fine
        {"noise.zip", "noise.bin", lowCap, nullptr},     // past the size cap
        {"understated.zip", "noise.bin", lowCap, nullptr}, // the header's small size is not believed
        {"damaged.zip", "data.bin", {}, nullptr},        // a wrong checksum
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.zip) + (c.content ? " accepted" : " refused"));
        CZipArchive zip(U(dir / c.zip), CZipArchive::openRead, c.limits);
        const std::string folder = dir / "out";
        if (c.content)
        {
            zip.Extract(U(c.entry), U(folder));
            EXPECT_TRUE(ReadFile(folder + "/" + c.entry) == *c.content);
            std::remove((folder + "/" + c.entry).c_str());
            continue;
        }
        ExpectCorrupt([&] { zip.Extract(U(c.entry), U(folder)); });
        EXPECT_FALSE(Exists(folder + "/" + c.entry)); // the half-written file is gone
        ExpectCorrupt([&] { zip.ExtractToMemory(U(c.entry)); });
    }
}

TEST(ZipArchive, ArchivesThatCannotBeOpened)
{
    CTempDir dir;
    BuildZip(dir / "four.zip", {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}});
    Zlib::CZipLimits three;
    three.maxEntries = 3;
    ExpectCorrupt([&] { CZipArchive(U(dir / "four.zip"), CZipArchive::openRead, three); });
    EXPECT_EQ(CZipArchive(U(dir / "four.zip"), CZipArchive::openRead).GetEntryCount(), 4);

    WriteFile(dir / "text.zip", "PK but not really an archive");
    ExpectCorrupt([&] { CZipArchive(U(dir / "text.zip"), CZipArchive::openRead); });
    std::string truncated = ReadFile(dir / "four.zip");
    WriteFile(dir / "truncated.zip", truncated.substr(0, truncated.size() - 30));
    ExpectCorrupt([&] { CZipArchive(U(dir / "truncated.zip"), CZipArchive::openRead); });
    try
    {
        CZipArchive(U(dir / "missing.zip"), CZipArchive::openRead);
        ADD_FAILURE() << "opened a missing file";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.Kind(), CFileException::fileNotFound);
    }
}

// Damage in the headers reaches libzip as errors that look like misuse or a missing file; both are
// a damaged archive, named in the error.
TEST(ZipArchive, DamagedHeadersAreCorruptArchives)
{
    CTempDir dir;
    BuildZip(dir / "good.zip", {{"data.txt", "some stored data", true}});
    const std::string good = ReadFile(dir / "good.zip");
    const size_t central = good.find(std::string("PK\1\2", 4));
    ASSERT_NE(central, std::string::npos);
    auto patched = [&](size_t at, std::initializer_list<unsigned char> bytes)
    {
        std::string out = good;
        for (unsigned char b : bytes)
            out[at++] = static_cast<char>(b);
        return out;
    };
    WriteFile(dir / "longname.zip", patched(26, {0xFF, 0xFF}));                // local name length
    WriteFile(dir / "faroffset.zip", patched(central + 42, {0xFF, 0xFF, 0xFF, 0xFF})); // no zip64 field

    for (const char* name : {"longname.zip", "faroffset.zip"})
    {
        SCOPED_TRACE(name);
        const CUnicodeString path = U(dir / name);
        auto expectNamed = [&](auto&& f)
        {
            try
            {
                f();
                ADD_FAILURE() << "not refused";
            }
            catch (const CZipArchiveException& e)
            {
                EXPECT_EQ(e.ErrorId(), u"ERR_QLX_FILE_CORRUPT");
                EXPECT_EQ(e.Param(0), path);
            }
        };
        expectNamed(
            [&]
            {
                CZipArchive zip(path, CZipArchive::openRead);
                zip.ExtractToMemory(u"data.txt");
            });
        expectNamed(
            [&]
            {
                CZipArchive zip(path, CZipArchive::openRead);
                zip.Extract(u"data.txt", U(dir / "out"));
            });
        EXPECT_FALSE(Exists(dir / "out/data.txt"));
    }
}

namespace
{
std::uint32_t Get32(const std::string& bytes, size_t at)
{
    std::uint32_t value = 0;
    for (int k = 3; k >= 0; --k)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(k)]);
    return value;
}

void Put32(std::string& bytes, size_t at, std::uint32_t value)
{
    for (int k = 0; k < 4; ++k)
        bytes[at + static_cast<size_t>(k)] = static_cast<char>(value >> (8 * k));
}

// The central directory record of the entry at that index.
size_t CentralRecord(const std::string& zip, int index)
{
    size_t at = zip.find(std::string("PK\1\2", 4));
    for (int i = 0; i < index && at != std::string::npos; ++i)
        at = zip.find(std::string("PK\1\2", 4), at + 4);
    EXPECT_NE(at, std::string::npos);
    return at;
}
} // namespace

// Each entry owns its bytes. An archive whose directory names one entry's data twice, or an entry
// inside another's data, lets a few kilobytes stand for any number of large entries: it is refused
// as it is opened, from a file or from memory, and it is not copied either.
TEST(ZipArchive, EntriesSharingBytesAreRefused)
{
    CTempDir dir;
    const std::string content = TextBytes(20000);
    BuildZip(dir / "twins.zip", {{"a.xml", content}, {"b.xml", content}});
    std::string twins = ReadFile(dir / "twins.zip");
    // Both entries have the same bytes, so the second record fits the first entry's data exactly.
    Put32(twins, CentralRecord(twins, 1) + 42, Get32(twins, CentralRecord(twins, 0) + 42));

    // An entry whose whole local header and data are the stored content of another entry.
    BuildZip(dir / "inner.zip", {{"b.txt", "inner data", true}});
    const std::string inner = ReadFile(dir / "inner.zip");
    const std::string innerEntry = inner.substr(0, CentralRecord(inner, 0));
    BuildZip(dir / "nested.zip", {{"a.bin", innerEntry, true}, {"b.txt", "inner data", true}});
    std::string nested = ReadFile(dir / "nested.zip");
    const size_t aData = 30 + 5 + (static_cast<unsigned char>(nested[28]) | static_cast<unsigned char>(nested[29]) << 8);
    Put32(nested, CentralRecord(nested, 1) + 42, static_cast<std::uint32_t>(aData));

    for (const auto& [name, bytes] : {std::pair{"twins.zip", twins}, std::pair{"nested.zip", nested}})
    {
        SCOPED_TRACE(name);
        const std::string path = dir / (std::string("shared-") + name);
        WriteFile(path, bytes);
        try
        {
            CZipArchive zip(U(path), CZipArchive::openRead);
            ADD_FAILURE() << "opened";
        }
        catch (const CZipArchiveException& e)
        {
            EXPECT_EQ(e.Param(0), U(path));
            EXPECT_FALSE(e.Param(1).IsEmpty()) << "the entry is named";
        }
        ExpectCorrupt([&] {
            CZipArchive zip;
            zip.OpenMemory(bytes.data(), bytes.size(), u"memory");
        });
        ExpectCorrupt([&] { CZipArchive::CopyWithChanges(U(path), U(dir / "copy.zip"), Zlib::CZipChanges()); });
        EXPECT_FALSE(Exists(dir / "copy.zip"));
    }

    // Unpatched, both archives open and every entry reads back.
    CZipArchive sound(U(dir / "nested.zip"), CZipArchive::openRead);
    EXPECT_EQ(sound.ExtractToMemory(u"a.bin").Std(), innerEntry);
    EXPECT_EQ(sound.ExtractToMemory(u"b.txt").Std(), "inner data");
    EXPECT_EQ(CZipArchive(U(dir / "twins.zip"), CZipArchive::openRead).ExtractToMemory(u"b.xml").Std(), content);
}

TEST(ZipEntryName, Checks)
{
    using P = Zlib::TEntryNameProblem;
    const struct
    {
        CUnicodeString name;
        P problem;
    } cases[] = {
        {u"content.xml", P::none},
        {u"word/media/image1.png", P::none},
        {u"folder/", P::none},
        {u"./x", P::none},
        {u"file..name.txt", P::none}, // dots inside a name are no parent segment
        {u"", P::empty},
        {u".", P::empty},
        {u"../x", P::parent},
        {u"a/../../x", P::parent},
        {u"a/..", P::parent},
        {u"/etc/x", P::absolute},
        {u"a\\..\\x", P::backslash},
        {u"C:x", P::drive},
        {u"c:/x", P::drive},
        {CUnicodeString(u"a\0b", 3), P::nul},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Zlib::CheckEntryName(c.name), c.problem) << c.name.ToUtf8();
}

// Writing an archive reports how far it has come, entry by entry and within large entries, and a
// cancel or a failure of the callback stops it with the target as it was and nothing left beside it.
TEST(ZipArchive, WritingReportsProgressAndStopsOnCancel)
{
    CTempDir dir;
    const std::string folder = dir / "tree";
    for (int i = 0; i < 4; ++i)
        WriteFile(folder + "/part" + std::to_string(i) + ".xml", NoiseBytes(300000, static_cast<unsigned>(i)));
    const std::string source = dir / "source.zip";
    BuildZip(source, {{"kept.bin", NoiseBytes(600000)}, {"replaced.xml", "<old/>"}});
    Zlib::CZipChanges changes;
    changes.Put(u"replaced.xml", NoiseBytes(600000, 7));
    const std::string target = dir / "out.zip";

    const struct
    {
        const char* name;
        std::function<void(const Zlib::CZipProgress&)> write;
    } cases[] = {
        {"new archive",
         [&](const Zlib::CZipProgress& progress) {
             CZipArchive zip;
             zip.Create(U(target));
             zip.AddTree(U(folder), u"*");
             zip.Close(progress);
         }},
        {"copy with changes",
         [&](const Zlib::CZipProgress& progress) {
             CZipArchive::CopyWithChanges(U(source), U(target), changes, Zlib::CZipLimits(), progress);
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::remove(target.c_str());
        std::vector<int> seen;
        c.write([&](int percent) {
            seen.push_back(percent);
            return true;
        });
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_GE(std::set<int>(seen.begin(), seen.end()).size(), 4u) << "the bar moves while writing";
        EXPECT_NO_THROW(CZipArchive(U(target), CZipArchive::openRead));
        const std::vector<std::string> written = ListTree(dir.Path());

        WriteFile(target, "old");
        int calls = 0;
        EXPECT_THROW(c.write([&](int) { return ++calls < 3; }), Korv::CUserException);
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(ListTree(dir.Path()), written) << "no temporary file is left";
        EXPECT_THROW(c.write([](int) -> bool { throw std::runtime_error("out of paper"); }), std::runtime_error);
        EXPECT_EQ(ReadFile(target), "old");
        EXPECT_EQ(ListTree(dir.Path()), written);
    }
}

// One large entry among many small ones: the progress follows the bytes written, so no value
// holds for most of the run (counting entries, the large one would be one step of sixty).
TEST(ZipArchive, ProgressFollowsTheBytesWritten)
{
    CTempDir dir;
    const std::string target = dir / "out.zip";
    CZipArchive zip;
    zip.Create(U(target));
    zip.AddData(u"large.xml", Korv::CString(NoiseBytes(6000000, 3)));
    for (int i = 0; i < 60; ++i)
        zip.AddData(U("small" + std::to_string(i) + ".xml"), Korv::CString(NoiseBytes(200, static_cast<unsigned>(i))));
    using Clock = std::chrono::steady_clock;
    std::vector<std::pair<Clock::time_point, int>> seen;
    const Clock::time_point start = Clock::now();
    zip.Close([&](int percent) {
        seen.emplace_back(Clock::now(), percent);
        return true;
    });
    const Clock::time_point end = Clock::now();
    ASSERT_FALSE(seen.empty());
    Clock::duration longest{}, held{};
    for (size_t i = 0; i < seen.size(); ++i)
    {
        const Clock::time_point from = i ? seen[i - 1].first : start;
        held = i && seen[i].second == seen[i - 1].second ? held + (seen[i].first - from) : seen[i].first - from;
        longest = std::max(longest, held);
    }
    EXPECT_LT(longest, (end - start) / 5) << seen.size() << " reports";
}

// The archive written is an export target: what the target is decides where the bytes go.
TEST(ZipArchive, TargetIsCheckedAndLinksAreFollowed)
{
    CTempDir dir;
    WriteFile(dir / "real.zip", "old");
    ASSERT_EQ(::symlink("real.zip", (dir / "link.zip").c_str()), 0);
    CZipArchive zip;
    zip.Create(U(dir / "link.zip"));
    zip.AddData(u"a.txt", "a");
    zip.Close();
    EXPECT_EQ(CZipArchive(U(dir / "real.zip"), CZipArchive::openRead).GetEntryCount(), 1);
    struct stat st;
    ASSERT_EQ(::lstat((dir / "link.zip").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_EQ(ListTree(dir.Path()).size(), 2u) << "nothing left beside it";

    CZipArchive missing;
    try
    {
        missing.Create(U(dir / "no/such/folder.zip"));
        ADD_FAILURE() << "a missing folder is not made";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.Kind(), CFileException::fileNotFound);
        EXPECT_EQ(e.FileName().ToUtf8(), dir / "no/such");
    }
}
