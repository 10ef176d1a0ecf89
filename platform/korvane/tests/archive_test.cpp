/*
 * Pins the exact bytes CArchive stores, checks that they load back, and fixes which error damaged
 * input raises. The form tests pass a lambda to Store, compare the resulting bytes as hex text
 * with a literal, and give the same bytes to Load, which also reports whether all of them were
 * read. Tests on ArchiveObjects depend on the class registry, because a stored object is found
 * again by its registered name. The seek, stream and destructor tests put an archive on a file
 * object of their own where the file's behaviour matters.
 */
#include "test_support.h"

#include <korv/archive.h>
#include <korv/tempfile.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

using namespace Korv;
using KorvTest::Bytes;
using KorvTest::Hex;
using KorvTest::Load;
using KorvTest::Store;

namespace
{
// Stores v, compares the bytes, loads them back and compares the value.
template <class T> void ExpectForm(const T& value, const char* bytes, const char* what)
{
    // The bytes are checked as well as the value, because a mistake made alike in storing and
    // loading would still give an equal value back.
    std::string stored = Store([&](CArchive& ar) { ar << value; });
    EXPECT_EQ(Hex(stored), bytes) << what;
    T loaded{};
    // Load answers false when input remains, which catches a reader that stops early with the
    // right value.
    EXPECT_TRUE(Load(stored, [&](CArchive& ar) { ar >> loaded; })) << what << ": bytes left over";
    EXPECT_TRUE(loaded == value) << what;
}

// A registered class with a version and two fields, and an optional child object.
class CSample : public IObject
{
public:
    std::int32_t number = 0;
    CUnicodeString text;
    CPtr<CSample> child;
    void Serialize(CArchive& ar) override
    {
        // The same calls serve both directions, so their order is the byte layout: version,
        // number, text, child. The version given here is also the highest one a load accepts.
        ar.SerializeVersion(1);
        ar.Transfer(number).Transfer(text);
        // A child is a whole object with its own name and version. A null child is one 00 byte,
        // and that ends the recursion.
        ar.SerializeObject(child);
    }
};

// Unregistered: storing it is an internal error.
class CUnregistered : public IObject
{
    // The empty override still counts as an archive form: once the damaged-archive test registers
    // this class as "A", it is loadable, unlike CNoArchiveForm.
    void Serialize(CArchive&) override {}
};

// Registered but without an archive form, like a class that only services callers; loading
// counts any attempt to fill it.
class CNoArchiveForm : public IObject
{
};

// Counts the loads that reach it, to show a refused object is never filled.
class CCountedLoads : public IObject
{
public:
    // Static because the object under test is created inside the archive, where the test has no
    // pointer to it.
    static inline int loads = 0;
    void Serialize(CArchive&) override { ++loads; }
};

class ArchiveObjects : public ::testing::Test
{
protected:
    // Registration lasts for the whole suite and is undone once at its end. It is made by name but
    // removed by type.
    static void SetUpTestSuite() { RegisterClass<CSample>(u"T.Sample"); }
    static void TearDownTestSuite() { UnregisterCreateObjectFunction(typeid(CSample)); }
};

// A file that cannot tell its length, like a decompressing stream.
class CStreamFile : public CMemoryFile
{
public:
    using CMemoryFile::CMemoryFile;
    // With -1 for the length, the archive cannot check a claimed size against what remains.
    std::int64_t GetLength() const override { return -1; }
};
} // namespace

TEST(ArchiveForms, CompactInteger)
{
    // Values 0 to 254 take one byte. FF is the escape for a following little-endian int32, so 255
    // itself and all negative values take five bytes.
    struct Case
    {
        int value;
        const char* bytes;
    } cases[] = {
        {0, "00"},
        {1, "01"},
        {254, "FE"},
        {255, "FF FF 00 00 00"},
        {-1, "FF FF FF FF FF"},
        {INT_MAX, "FF FF FF FF 7F"},
        {INT_MIN, "FF 00 00 00 80"},
    };
    for (const Case& c : cases)
    {
        std::string bytes = Store([&](CArchive& ar) { ar.WriteSmallValue(c.value); });
        EXPECT_EQ(Hex(bytes), c.bytes) << c.value;
        // 12345 is not among the cases, so a read that never assigns cannot pass by chance.
        int loaded = 12345;
        EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { loaded = ar.ReadSmallValue(); }));
        EXPECT_EQ(loaded, c.value);
    }
    // SerializeVersion writes the same form.
    EXPECT_EQ(Hex(Store([](CArchive& ar) { ar.SerializeVersion(25); })), "19");
    // 300 is 0x12C, hence 2C 01 00 00 after the escape.
    EXPECT_EQ(Hex(Store([](CArchive& ar) { ar.SerializeVersion(300); })), "FF 2C 01 00 00");
}

TEST(ArchiveForms, FixedSizeValues)
{
    // These types keep their full width with the lowest byte first, and negative values are in
    // two's complement: -2 as int16 is FFFE, stored as FE FF.
    ExpectForm<std::int8_t>(-2, "FE", "int8");
    ExpectForm<std::uint8_t>(0xAB, "AB", "uint8");
    ExpectForm<std::int16_t>(-2, "FE FF", "int16");
    ExpectForm<char16_t>(u'\u20AC', "AC 20", "UTF-16 unit");
    ExpectForm<std::int32_t>(0x12345678, "78 56 34 12", "int32");
    ExpectForm<std::uint32_t>(0xFFFFFFFEu, "FE FF FF FF", "uint32");
    ExpectForm<std::int64_t>(-2, "FE FF FF FF FF FF FF FF", "int64");
    ExpectForm<long long>(0x0102030405060708LL, "08 07 06 05 04 03 02 01", "long long");
    ExpectForm(true, "01", "true");
    ExpectForm(false, "00", "false");
    // 1.0 is the IEEE double 3FF0000000000000, again lowest byte first.
    ExpectForm(1.0, "00 00 00 00 00 00 F0 3F", "double 1");
    ExpectForm(-0.5, "00 00 00 00 00 00 E0 BF", "double -0.5");
    ExpectForm(CPoint(1, -1), "01 00 00 00 FF FF FF FF", "point");
    ExpectForm(CRect(0, 0, 2, 3), "00 00 00 00 00 00 00 00 02 00 00 00 03 00 00 00", "rect");
}

TEST(ArchiveForms, StringsAndContainers)
{
    ExpectForm(CUnicodeString(), "00", "empty string");
    // String lengths use the compact integer and count UTF-16 units, not bytes: 03 is followed by
    // six bytes. Arrays and maps below begin with a plain int32 count instead.
    ExpectForm(CUnicodeString(u"A\u00E9\u4E2D"), "03 41 00 E9 00 2D 4E", "unicode string");
    ExpectForm(CString("ab"), "02 61 62", "byte string");
    ExpectForm(CArray<std::int32_t>{}, "00 00 00 00", "empty array");
    ExpectForm(CArray<std::int32_t>{7, -1}, "02 00 00 00 07 00 00 00 FF FF FF FF", "int array");
    ExpectForm(CArray<CUnicodeString>{u"a", u""}, "02 00 00 00 01 61 00 00", "string array");
    ExpectForm(CFastArray<std::uint8_t, 1>{1, 2}, "02 00 00 00 01 02", "fast array");
    CHashMap<std::int32_t, CUnicodeString> map;
    // Key 5 goes in before key 1, so a map stored in key order would give other bytes.
    map.SetAt(5, u"b");
    map.SetAt(1, u"a");
    ExpectForm(map, "02 00 00 00 05 00 00 00 01 62 00 01 00 00 00 01 61 00", "map in insertion order");
}

TEST(ArchiveForms, LongStringUsesTheLongLength)
{
    // 255 is the first length that no longer fits in one byte. The total is the escape and int32,
    // five bytes, plus 255 units of two bytes.
    CUnicodeString s(255, u'x');
    std::string bytes = Store([&](CArchive& ar) { ar << s; });
    ASSERT_EQ(bytes.size(), 5u + 510u);
    EXPECT_EQ(Hex(bytes.substr(0, 7)), "FF FF 00 00 00 78 00");
    CUnicodeString loaded;
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { ar >> loaded; }));
    EXPECT_EQ(loaded, s);
    // Raw units without a length.
    EXPECT_EQ(Hex(Store([](CArchive& ar) { ar.WriteUnicodeString(u"hi"); })), "68 00 69 00");
}

TEST_F(ArchiveObjects, ObjectsByRegisteredName)
{
    CPtr<CSample> o = MakeObject<CSample>();
    // 258 is 0x102, so its bytes 02 01 00 00 show the order; a value with equal bytes would not.
    o->number = 258;
    o->text = u"z";
    std::string bytes = Store([&](CArchive& ar) { ar.WriteObject(o.Get()); });
    // name "T.Sample", version 1, int32 258, string "z", then the null child (empty name).
    EXPECT_EQ(Hex(bytes), "08 54 00 2E 00 53 00 61 00 6D 00 70 00 6C 00 65 00 01 02 01 00 00 01 7A 00 00");
    CPtr<CSample> back;
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { back = ar.ReadObject<CSample>(); }));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->number, 258);
    EXPECT_EQ(back->text, u"z");
    EXPECT_FALSE(back->child);

    EXPECT_EQ(Hex(Store([](CArchive& ar) { ar.WriteObject(nullptr); })), "00");
    // Starts out non-null, so the check below proves that loading the empty name really replaced
    // the pointer.
    CPtr<IObject> none = MakeObject<CSample>();
    EXPECT_TRUE(Load(Bytes("00"), [&](CArchive& ar) { none = ar.ReadObject(); }));
    EXPECT_FALSE(none);

    CPtr<IObject> unregistered = MakeObject<CUnregistered>();
    EXPECT_THROW(Store([&](CArchive& ar) { ar.WriteObject(unregistered.Get()); }), CInternalError);
}

TEST_F(ArchiveObjects, DuplicateAndCompareBySerialization)
{
    CPtr<CSample> a = MakeObject<CSample>();
    a->number = 7;
    // The child makes the copy go more than one level deep.
    a->child = MakeObject<CSample>();
    a->child->text = u"inner";
    CPtr<CSample> copy = DynamicCast<CSample>(DuplicateObject(a.Get()));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), a.Get());
    ASSERT_TRUE(copy->child);
    EXPECT_EQ(copy->child->text, u"inner");
    EXPECT_TRUE(IsEqualBySerialization(a.Get(), copy.Get()));
    // Only the copy's child changes. Had the two objects shared one child, both would change and
    // still compare equal, so the next check covers the depth of the copy as well as of the
    // comparison.
    copy->child->text = u"other";
    EXPECT_FALSE(IsEqualBySerialization(a.Get(), copy.Get()));
    // An object against null is unequal, not an error.
    EXPECT_FALSE(IsEqualBySerialization(a.Get(), nullptr));
}

// Every damaged image raises ERR_BAD_ARCHIVE (or, past the end, the end-of-file file error).
TEST_F(ArchiveObjects, DamagedArchivesAreRefused)
{
    using Reader = std::function<void(CArchive&)>;
    struct Case
    {
        const char* what;
        const char* bytes;
        Reader read;
        // Running out of bytes inside a value gives the end-of-file error. A length, count,
        // version, name or bool that cannot be right gives ERR_BAD_ARCHIVE, even if the data is
        // also too short for it.
        bool endOfFile; // else ERR_BAD_ARCHIVE
    } cases[] = {
        {"truncated int32", "01 02",
         [](CArchive& ar)
         {
             std::int32_t v;
             ar >> v;
         },
         true},
        {"truncated compact integer", "FF 01", [](CArchive& ar) { ar.ReadSmallValue(); }, true},
        {"empty stream", "",
         [](CArchive& ar)
         {
             bool b;
             ar >> b;
         },
         true},
        {"string longer than the data", "05 41 00",
         [](CArchive& ar)
         {
             // The length claims 5 units, 10 bytes, but only 2 remain. The archive knows the
             // file's length here, so the claim is refused as damage and not read until the data
             // ends.
             CUnicodeString s;
             ar >> s;
         },
         false},
        {"negative string length", "FF FF FF FF FF",
         [](CArchive& ar)
         {
             // The escape FF followed by four FF bytes is the compact form of -1.
             CUnicodeString s;
             ar >> s;
         },
         false},
        {"byte string longer than the data", "09 61",
         [](CArchive& ar)
         {
             CString s;
             ar >> s;
         },
         false},
        {"negative array count", "FF FF FF FF",
         [](CArchive& ar)
         {
             // The count is a plain int32, so four FF bytes already make -1, without the escape a
             // string length needs.
             CArray<std::int32_t> a;
             ar >> a;
         },
         false},
        {"oversized array count", "10 00 00 00 01 00",
         [](CArchive& ar)
         {
             // Claims 16 one-byte elements with 2 bytes left.
             CArray<std::int8_t> a;
             ar >> a;
         },
         false},
        {"huge map count", "FF FF FF 7F",
         [](CArchive& ar)
         {
             // INT_MAX entries are claimed and no entry follows.
             CHashMap<std::int32_t, std::int32_t> m;
             ar >> m;
         },
         false},
        {"bool byte 2", "02",
         [](CArchive& ar)
         {
             // Only 00 and 01 are accepted, so a 02 is not quietly taken as true.
             bool b;
             ar >> b;
         },
         false},
        {"version too new", "02", [](CArchive& ar) { ar.SerializeVersion(1); }, false},
        {"negative version", "FF FF FF FF FF", [](CArchive& ar) { ar.SerializeVersion(1); }, false},
        {"unknown class name", "03 51 00 51 00 51 00", [](CArchive& ar) { ar.ReadObject(); }, false},
        {"object of another class", "01 41 00", [](CArchive& ar) { ar.ReadObject<CSample>(); }, false},
        {"class without an archive form", "01 4E 00", [](CArchive& ar) { ar.ReadObject(); }, false},
        {"class without an archive form, expected kind", "01 4E 00",
         [](CArchive& ar) { ar.ReadObject<CNoArchiveForm>(); }, false},
        {"counted object where a sample is expected", "01 43 00",
         [](CArchive& ar) { ar.ReadObject<CSample>(); }, false},
        {"object cut short", "08 54 00 2E 00 53 00 61 00 6D 00 70 00 6C 00 65 00 01 02",
         [](CArchive& ar) { ar.ReadObject(); }, true},
    };
    // The table's names rely on these: 41 00 is "A", 4E 00 is "N" and 43 00 is "C", while "QQQ"
    // stays unregistered. Without them the class mismatch cases would fail as unknown names and
    // test nothing new.
    RegisterClass<CUnregistered>(u"A");
    RegisterClass<CNoArchiveForm>(u"N");
    RegisterClass<CCountedLoads>(u"C");
    for (const Case& c : cases)
    {
        std::string bytes = Bytes(c.bytes);
        auto run = [&] { Load(bytes, c.read); };
        if (c.endOfFile)
        {
            // Caught by hand because the error's kind and file name are checked too. An exception
            // of another type escapes the handler and fails the test.
            try
            {
                run();
                ADD_FAILURE() << c.what << ": nothing raised";
            }
            catch (const CFileException& e)
            {
                EXPECT_EQ(e.Kind(), CFileException::endOfFile) << c.what;
                EXPECT_EQ(e.FileName(), u"test.bin") << c.what;
            }
        }
        else
        {
            try
            {
                run();
                ADD_FAILURE() << c.what << ": nothing raised";
            }
            catch (const CCheckException& e)
            {
                EXPECT_EQ(e.ErrorId(), u"ERR_BAD_ARCHIVE") << c.what;
                // The first parameter of the message names the archive's file.
                EXPECT_EQ(e.Param(0), u"test.bin") << c.what;
            }
        }
    }
    // The class named "C" was registered and could be loaded, but a sample was expected, so the
    // refusal has to come before Serialize is called.
    EXPECT_EQ(CCountedLoads::loads, 0);
    EXPECT_TRUE(IsRegisteredClassName(u"N"));
    // Being registered is not enough for loading: "N" can be created by name but has no archive
    // form, while "A" has one, though empty.
    EXPECT_FALSE(IsLoadableClassName(u"N"));
    EXPECT_TRUE(IsLoadableClassName(u"A"));
    // Storing a class that has no archive form stays our own mistake.
    CPtr<IObject> noForm = DoCreateObject(u"N");
    // The same lack is an internal error when storing and damaged data when loading, since the
    // class name then comes from the input.
    EXPECT_THROW(Store([&](CArchive& ar) { ar.WriteObject(noForm.Get()); }), CInternalError);
    // The default form refuses loading as damaged data even when reached directly.
    EXPECT_EQ(KorvTest::CheckId([&] { Load("", [&](CArchive& ar) { noForm->Serialize(ar); }); }),
              "ERR_BAD_ARCHIVE");
    // The registry outlives this test, and leftover names would change what other tests can load.
    UnregisterCreateObjectFunction(typeid(CUnregistered));
    UnregisterCreateObjectFunction(typeid(CNoArchiveForm));
    UnregisterCreateObjectFunction(typeid(CCountedLoads));
}

TEST(ArchiveLimits, LengthFromAStreamAllocatesOnlyWhatArrives)
{
    // A stream cannot say what remains: a claimed length of INT_MAX units must end at the data.
    std::string bytes = Bytes("FF FF FF FF 7F 41 00 42 00");
    // After the five length bytes only 4 bytes follow, two units. On a file of known length the
    // same claim would be ERR_BAD_ARCHIVE; here it can only show as end of file once the data has
    // run out.
    CStreamFile file(bytes.data(), static_cast<int>(bytes.size()));
    file.SetFileName(u"stream");
    CArchive ar(&file, CArchive::load);
    CUnicodeString s;
    try
    {
        ar >> s;
        FAIL() << "nothing raised";
    }
    catch (const CFileException& e)
    {
        EXPECT_EQ(e.Kind(), CFileException::endOfFile);
    }
}

TEST_F(ArchiveObjects, NestingDepthIsLimited)
{
    auto nested = [](int depth)
    {
        CPtr<CSample> root = MakeObject<CSample>();
        CSample* at = root.Get();
        // The root counts as the first level, so the loop starts at 1 and the chain has exactly
        // depth objects.
        for (int i = 1; i < depth; ++i)
        {
            at->child = MakeObject<CSample>();
            at = at->child.Get();
        }
        return Store([&](CArchive& ar) { ar.WriteObject(root.Get()); });
    };
    // 100 levels have to load, which keeps the limit from being set below that.
    std::string fine = nested(100);
    EXPECT_TRUE(Load(fine, [](CArchive& ar) { ar.ReadObject(); }));
    // Storing a chain one level beyond the limit is expected to work; it is the load that refuses
    // it.
    std::string deep = nested(CArchive::maxObjectDepth + 1);
    EXPECT_EQ(KorvTest::CheckId([&] { Load(deep, [](CArchive& ar) { ar.ReadObject(); }); }),
              "ERR_BAD_ARCHIVE");
}

// Patching a header after the body was written, on memory and on disk.
TEST(ArchiveSeek, SeekBackWhileStoringPatchesInPlace)
{
    auto write = [](CBaseFile& file)
    {
        // The archive is not closed explicitly, so its destructor writes out the rest when the
        // lambda returns, before check looks at the bytes.
        CArchive ar(&file, CArchive::store);
        ar << std::int32_t(0);
        std::string body(5000, 'b'); // more than one buffer
        ar.Write(body.data(), static_cast<int>(body.size()));
        EXPECT_EQ(ar.GetPosition(), 5004);
        // Part of the body may have left the buffer already, so the patch has to reach the file
        // itself and must not cut off what follows it.
        ar.Seek(0);
        ar << std::int32_t(0x01020304);
        EXPECT_EQ(ar.GetPosition(), 4);
        // The position is 4 now, so the end has to come from GetLength, which must count all 5004
        // bytes stored so far and not stop at the patch.
        ar.Seek(ar.GetLength());
        EXPECT_EQ(ar.GetPosition(), 5004);
        ar << std::uint8_t(0xEE);
        ar.Seek(5010); // past the end: the gap is zeros
        ar << std::uint8_t(0xDD);
    };
    auto check = [](const std::string& bytes)
    {
        // Four header bytes and 5000 of body end at 5004, where EE goes. Offsets 5005 to 5009 are
        // the gap and DD is at 5010, which makes 5011 bytes.
        ASSERT_EQ(bytes.size(), 5011u);
        EXPECT_EQ(Hex(bytes.substr(0, 5)), "04 03 02 01 62");
        EXPECT_EQ(Hex(bytes.substr(5003)), "62 EE 00 00 00 00 00 DD");
    };
    CMemoryFile memory;
    write(memory);
    check(memory.ToString().Std());

    CTemporaryFileName temp(u"bin");
    {
        // The block closes this file before it is opened again for reading.
        CFile disk(temp.Name(), CFile::modeCreateWrite);
        write(disk);
    }
    CFile disk(temp.Name(), CFile::modeRead);
    check(disk.ReadAll().Std());
}

TEST(ArchiveSeek, LoadingSeeksAndStepsBack)
{
    std::string bytes(6000, '\0');
    // 251 does not divide a power of two, so a read that is off by a whole buffer of 4096 bytes
    // meets a different value.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i % 251);
    Load(bytes,
         [&](CArchive& ar)
         {
             EXPECT_EQ(ar.GetLength(), 6000);
             std::uint8_t b;
             ar.Seek(5000);
             ar >> b;
             EXPECT_EQ(b, 5000 % 251);
             ar.Skip(-1); // push back one byte
             ar >> b;
             EXPECT_EQ(b, 5000 % 251);
             // Seeks backwards by far more than the single byte pushed back above.
             ar.Seek(10);
             ar >> b;
             EXPECT_EQ(b, 10);
             EXPECT_EQ(ar.GetPosition(), 11);
             // The byte at 10 has been read, so the position is 11 and 6000 - 11 bytes remain.
             EXPECT_EQ(ar.BytesRemaining(), 5989);
             ar.Seek(6000);
             EXPECT_TRUE(ar.IsEndOfFile());
             // Skipping past the end raises an error when loading, whereas a storing archive may
             // seek past its end.
             EXPECT_THROW(ar.Skip(1), CFileException);
         });
    // A read larger than the buffer bypasses it; stepping back afterwards gives the bytes just read,
    // not what the buffer held before.
    std::string big(20000, '\0');
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i % 251);
    Load(big,
         [&](CArchive& ar)
         {
             // The three reads take 10, 4086 and 10000 bytes, which brings the position to 14096.
             std::string head(CArchive::defaultBufferSize, '\0'), block(10000, '\0');
             ar.Read(head.data(), 10);                                 // fills the buffer
             ar.Read(head.data(), static_cast<int>(head.size()) - 10); // empties it
             ar.Read(block.data(), static_cast<int>(block.size()));    // past it
             EXPECT_EQ(ar.GetPosition(), 14096);
             ar.Skip(-100);
             std::uint8_t b;
             ar >> b;
             // The byte wanted is at 14096 - 100 = 13996, value 191. Stepping back in the old
             // buffer contents would give offset 3996 instead, value 231.
             EXPECT_EQ(b, 13996 % 251);
         });
}

TEST(ArchiveForms, UnicodeSetThroughTheArchive)
{
    CUnicodeSet set(u"A\u064B");
    std::string bytes = Store([&](CArchive& ar) { ar << set; });
    // Only the size is fixed here, 264 bytes; the content is covered by the comparison after
    // loading.
    EXPECT_EQ(bytes.size(), 8u + 2 * 128u);
    CUnicodeSet back;
    EXPECT_TRUE(Load(bytes, [&](CArchive& ar) { ar >> back; }));
    EXPECT_TRUE(back == set);
    // 100 bytes end inside the set's data, which has to be reported as end of file.
    EXPECT_EQ(KorvTest::FileErrorKind([&] { Load(bytes.substr(0, 100), [&](CArchive& ar) { ar >> back; }); }),
              CFileException::endOfFile);
}

// A storing archive that is destroyed without Close flushes then; what the flush raises cannot
// leave a destructor, so it goes to the warning hook, an unexpected kind as an internal error.
TEST(ArchiveDestruction, FlushErrorsGoToTheWarningHook)
{
    class CFailingFile : public CMemoryFile
    {
    public:
        explicit CFailingFile(bool ours) : m_ours(ours) {}
        void Write(const void*, int) override
        {
            // The flag picks between a library exception, which the hook should get as it is, and
            // a foreign one, which should arrive as an internal error.
            if (m_ours)
                ThrowFileException(CFileException::diskFull, u"full.bin");
            throw std::runtime_error("not one of ours");
        }

    private:
        bool m_ours;
    };
    for (bool ours : {true, false})
    {
        std::vector<std::string> warnings;
        // The hook is global and this one refers to the local warnings, so the previous hook has
        // to be back before the vector goes out of scope.
        WarningHook previous = SetWarningHook(
            [&](const CException& e)
            {
                if (dynamic_cast<const CFileException*>(&e))
                    warnings.push_back("file");
                else if (dynamic_cast<const CInternalError*>(&e))
                    warnings.push_back("internal");
                else
                    warnings.push_back("other");
            });
        {
            // Declared before the archive and therefore destroyed after it, since the archive's
            // destructor still writes to the file.
            CFailingFile file(ours);
            CArchive ar(&file, CArchive::store);
            // Four bytes stay in the buffer, so Write is first called, and throws, when the block
            // ends.
            ar << std::int32_t(1);
        }
        SetWarningHook(previous);
        // Comparing the whole vector also proves that the failure is reported exactly once.
        EXPECT_EQ(warnings, std::vector<std::string>{ours ? "file" : "internal"});
    }
}
