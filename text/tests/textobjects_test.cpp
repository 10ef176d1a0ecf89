// Text objects and serialized objects: their values, exact archive bytes, round trips, the older
// document layouts, and damaged archives and images.
#include "archive_helpers.h"

#include "engine/repeatobjectcollection.h"
#include "engine/serializedobject.h"
#include "engine/textobject.h"

#include <text/textpositionsindex.h>

#include <korv/exception.h>

#include <gtest/gtest.h>

#include <functional>

namespace TextTests
{
namespace
{
using Text::CRepeatObjectCollection;
using Text::CSerializedObject;
using Text::CTextObject;

// Stores or loads inside a repeat-object operation of the given document archive version.
std::string StoreIn(int version, const std::function<void(Korv::CArchive&)>& write)
{
    return Store(
        [&](Korv::CArchive& ar)
        {
            CRepeatObjectCollection repeat;
            repeat.SetArchiveVersion(version);
            write(ar);
        });
}
bool LoadIn(int version, const std::string& bytes, const std::function<void(Korv::CArchive&)>& read)
{
    return Load(bytes,
                [&](Korv::CArchive& ar)
                {
                    CRepeatObjectCollection repeat;
                    repeat.SetArchiveVersion(version);
                    read(ar);
                });
}
std::string Bytes(Korv::IObject& object, int version = 0)
{
    return StoreIn(version, [&](Korv::CArchive& ar) { object.Serialize(ar); });
}

std::string ImageOf(const CSerializedObject& holder)
{
    const Korv::CMemoryFile& image = holder.GetImage();
    return std::string(reinterpret_cast<const char*>(image.Data()), static_cast<size_t>(image.Size()));
}

void ExpectBadArchive(const std::function<void()>& f)
{
    try
    {
        f();
        ADD_FAILURE() << "no error";
    }
    catch (const Korv::CCheckException& e)
    {
        EXPECT_EQ(e.ErrorId(), Korv::CUnicodeString(u"ERR_BAD_ARCHIVE"));
    }
}

Korv::CPtr<CTextObject> Filled()
{
    Korv::CPtr<CTextObject> o(new CTextObject());
    o->SetInt(u"a", 7);
    o->SetInt(u"b", -1);
    o->SetString(u"a", u"text");
    o->SetData(u"d", Korv::CArray<int>{1, 2, 3});
    Korv::CPtr<CTextObject> inner(new CTextObject());
    inner->SetInt(u"inner", 5);
    o->SetObject(u"one", inner);
    o->SetObject(u"none", nullptr);
    o->SetArray(u"twice", Korv::CArray<Korv::CPtr<Korv::IObject>>{inner, inner, nullptr});
    return o;
}

TEST(TextObject, KindsAreIndependentAndValuesAreCopies)
{
    CTextObject o;
    o.SetInt(u"a", 1);
    o.SetInt(u"a", 2);
    o.SetString(u"a", u"s");
    EXPECT_EQ(o.GetInt(u"a"), 2);
    EXPECT_EQ(o.GetString(u"a"), Korv::CUnicodeString(u"s"));
    Korv::CArray<int> values{4, 5};
    o.SetData(u"d", values);
    values[0] = 9;
    EXPECT_EQ(o.GetData(u"d")[0], 4);
    o.SetData(u"e", {});
    EXPECT_EQ(o.GetData(u"e").GetSize(), 0);
    Korv::CArray<Korv::CPtr<Korv::IObject>> objects{Korv::CPtr<Korv::IObject>(new CTextObject())};
    o.SetArray(u"x", objects);
    objects.RemoveAll();
    EXPECT_EQ(o.GetArray(u"x").GetSize(), 1);
    o.SetObject(u"n", nullptr);
    EXPECT_EQ(o.GetObject(u"n"), nullptr);
    // The int map holds one entry: a count of 1 opens the archive.
    EXPECT_EQ(Bytes(o).substr(0, 4), std::string("\x01\x00\x00\x00", 4));
    // Every getter needs its name in its own map.
    EXPECT_THROW(o.GetInt(u"s"), Korv::CInternalError);
    EXPECT_THROW(o.GetString(u"d"), Korv::CInternalError);
    EXPECT_THROW(o.GetData(u"a"), Korv::CInternalError);
    EXPECT_THROW(o.GetObject(u"a"), Korv::CInternalError);
    EXPECT_THROW(o.GetArray(u"a"), Korv::CInternalError);
}

TEST(TextObject, ArchiveBytesAndRoundTrip)
{
    CTextObject small;
    small.SetInt(u"a", 1);
    small.SetString(u"s", u"b");
    small.SetData(u"e", {});
    // ints {a: 1}, strings {s: "b"}, no objects, data {e: []}, no arrays.
    EXPECT_EQ(Hex(Bytes(small)), "01 00 00 00 01 61 00 01 00 00 00 "
                                 "01 00 00 00 01 73 00 01 62 00 "
                                 "00 00 00 00 "
                                 "01 00 00 00 01 65 00 00 00 00 00 "
                                 "00 00 00 00");

    Korv::CPtr<CTextObject> o = Filled();
    const std::string stored = Bytes(*o);
    CTextObject loaded;
    ASSERT_TRUE(LoadIn(0, stored, [&](Korv::CArchive& ar) { loaded.Serialize(ar); }));
    EXPECT_EQ(Bytes(loaded), stored);
    EXPECT_EQ(loaded.GetInt(u"b"), -1);
    EXPECT_EQ(loaded.GetObject(u"none"), nullptr);
    // Objects are written at every place, so they come back as new objects, one per place.
    const auto& twice = loaded.GetArray(u"twice");
    ASSERT_EQ(twice.GetSize(), 3);
    EXPECT_NE(twice[0].Get(), twice[1].Get());
    EXPECT_NE(twice[0].Get(), loaded.GetObject(u"one"));
    EXPECT_EQ(dynamic_cast<CTextObject&>(*twice[1]).GetInt(u"inner"), 5);
    EXPECT_EQ(twice[2].Get(), nullptr);
}

TEST(TextObject, OldDocumentLayoutsKeepOnlyIntsAndStrings)
{
    Korv::CPtr<CTextObject> o = Filled();
    const std::string old = Bytes(*o, 23);
    EXPECT_EQ(old, Bytes(*o, 0).substr(0, old.size()));
    CTextObject target;
    target.SetData(u"kept", {8});
    target.SetInt(u"gone", 1);
    ASSERT_TRUE(LoadIn(23, old, [&](Korv::CArchive& ar) { target.Serialize(ar); }));
    EXPECT_EQ(target.GetInt(u"a"), 7);
    EXPECT_THROW(target.GetInt(u"gone"), Korv::CInternalError);
    EXPECT_EQ(target.GetData(u"kept")[0], 8);
    EXPECT_THROW(target.GetObject(u"one"), Korv::CInternalError);
    // Version 24 has them all again.
    EXPECT_EQ(Bytes(*o, 24), Bytes(*o, 0));
}

TEST(TextObject, DamagedArchivesChangeNothing)
{
    const std::string stored = Bytes(*Filled());
    CTextObject target;
    target.SetInt(u"mine", 3);
    const std::string before = Bytes(target);
    for (size_t cut = 0; cut < stored.size(); ++cut)
        ExpectBadArchive(
            [&] { LoadIn(0, stored.substr(0, cut), [&](Korv::CArchive& ar) { target.Serialize(ar); }); });
    for (const std::string& damaged : {std::string("\xFF\xFF\xFF\xFF", 4), std::string("\x00\x00\x00\x7F", 4),
                                       std::string(8, '\0') + std::string("\xFF\xFF\xFF\xFF", 4)})
        ExpectBadArchive([&] { LoadIn(0, damaged, [&](Korv::CArchive& ar) { target.Serialize(ar); }); });
    EXPECT_EQ(Bytes(target), before);
    // Archiving needs a repeat-object operation.
    EXPECT_THROW(Store([&](Korv::CArchive& ar) { target.Serialize(ar); }), Korv::CInternalError);
}

TEST(SerializedObject, StoresAndLoadsNewObjects)
{
    CSerializedObject holder;
    EXPECT_EQ(holder.Load(), nullptr);
    EXPECT_THROW(holder.Store(nullptr, 0, u"x"), Korv::CInternalError);
    Korv::CPtr<CTextObject> o = Filled();
    const std::string expected = Bytes(*o);
    for (int flags : {0, 1, 3, 6})
    {
        holder.Store(o.Get(), flags, u"name");
        EXPECT_EQ(holder.GetName(), Korv::CUnicodeString(u"name"));
        const std::string image = ImageOf(holder);
        EXPECT_EQ(image.substr(0, 4), std::string(1, static_cast<char>(flags)) + std::string(3, '\0'));
        // A compressed body is a zlib stream.
        EXPECT_EQ(flags & 1 ? image[4] == '\x78' : image[4] != '\x78', true) << flags;
        Korv::CPtr<Korv::IObject> first = holder.Load(), second = holder.Load();
        ASSERT_TRUE(first && second);
        EXPECT_NE(first.Get(), o.Get());
        EXPECT_NE(first.Get(), second.Get());
        EXPECT_EQ(Bytes(*first), expected);
    }
    // A later, smaller object replaces the whole image.
    CTextObject small;
    holder.Store(&small, 0, u"small");
    Korv::CPtr<Korv::IObject> back = holder.Load();
    EXPECT_EQ(Bytes(*back), Bytes(small));
}

TEST(SerializedObject, ArchivesItsImageByteForByte)
{
    CSerializedObject holder;
    holder.Store(Filled().Get(), 1, u"kept");
    const std::string stored = Bytes(holder);
    CSerializedObject copy;
    ASSERT_TRUE(LoadIn(0, stored, [&](Korv::CArchive& ar) { copy.Serialize(ar); }));
    EXPECT_EQ(copy.GetName(), Korv::CUnicodeString(u"kept"));
    EXPECT_EQ(ImageOf(copy), ImageOf(holder));
    EXPECT_EQ(Bytes(*copy.Load()), Bytes(*holder.Load()));
    EXPECT_EQ(Bytes(copy), stored);
    // Documents of version 24 or below carry no name, and reading one keeps the holder's own.
    const std::string old = Bytes(holder, 24);
    EXPECT_EQ(old, stored.substr(Bytes(holder).size() - old.size()));
    CSerializedObject named;
    named.Store(&*Korv::CPtr<CTextObject>(new CTextObject()), 0, u"own");
    ASSERT_TRUE(LoadIn(24, old, [&](Korv::CArchive& ar) { named.Serialize(ar); }));
    EXPECT_EQ(named.GetName(), Korv::CUnicodeString(u"own"));
    EXPECT_EQ(ImageOf(named), ImageOf(holder));
    // An empty holder archives an empty image.
    CSerializedObject empty;
    EXPECT_EQ(Hex(Bytes(empty)), "00 00 00 00 00");
}

TEST(SerializedObject, DamagedArchivesAndImagesAreRefused)
{
    CSerializedObject holder;
    holder.Store(Filled().Get(), 1, u"n");
    const std::string stored = Bytes(holder);
    CSerializedObject target;
    for (size_t cut = 0; cut < stored.size(); ++cut)
        ExpectBadArchive(
            [&] { LoadIn(0, stored.substr(0, cut), [&](Korv::CArchive& ar) { target.Serialize(ar); }); });
    // Negative and overlong image lengths are refused before anything is allocated.
    for (const char* length :
         {"\xFF\xFF\xFF\xFF", "\xFF\xFF\xFF\x7F", "\x05\x00\x00\x00", "\x02\x00\x00\x00"})
        ExpectBadArchive(
            [&]
            {
                LoadIn(0, std::string("\x00", 1) + std::string(length, 4) + "abc",
                       [&](Korv::CArchive& ar) { target.Serialize(ar); });
            });
    EXPECT_EQ(target.GetImage().Size(), 0);
    EXPECT_EQ(target.Load(), nullptr);

    // An uncompressed body cut short is a damaged archive.
    CSerializedObject plain;
    plain.Store(Filled().Get(), 0, u"p");
    const std::string whole = ImageOf(plain);
    const std::string cut = StoreIn(0,
                                    [&](Korv::CArchive& ar)
                                    {
                                        ar << Korv::CUnicodeString(u"p");
                                        ar << static_cast<std::int32_t>(whole.size() - 3);
                                        ar.Write(whole.data(), static_cast<int>(whole.size() - 3));
                                    });
    ASSERT_TRUE(LoadIn(0, cut, [&](Korv::CArchive& ar) { target.Serialize(ar); }));
    ExpectBadArchive([&] { target.Load(); });

    // A damaged compressed body fails to load and leaves the image as it was.
    std::string image = ImageOf(holder);
    image[image.size() / 2] ^= 0x5A;
    const std::string damaged = StoreIn(0,
                                        [&](Korv::CArchive& ar)
                                        {
                                            ar << Korv::CUnicodeString(u"n");
                                            ar << static_cast<std::int32_t>(image.size());
                                            ar.Write(image.data(), static_cast<int>(image.size()));
                                        });
    ASSERT_TRUE(LoadIn(0, damaged, [&](Korv::CArchive& ar) { target.Serialize(ar); }));
    EXPECT_THROW(target.Load(), Korv::CException);
    EXPECT_EQ(ImageOf(target), image);
}

TEST(SerializedObject, ACompressedBodyInflatesWithinACap)
{
    // 4 MiB of zeros deflate to a few KiB, far beyond the ratio an image may inflate by.
    CTextObject big;
    Korv::CArray<int> zeros;
    zeros.SetSize(1 << 20);
    big.SetData(u"zeros", zeros);
    CSerializedObject holder;
    holder.Store(&big, 1, u"big");
    EXPECT_LT(holder.GetImage().Size(), 40 * 1024);
    EXPECT_THROW(holder.Load(), Korv::CFileException);
    // Uncompressed it loads.
    holder.Store(&big, 0, u"big");
    EXPECT_EQ(dynamic_cast<CTextObject&>(*holder.Load()).GetData(u"zeros").GetSize(), 1 << 20);
}

TEST(TextObjects, CreatedByTheirRegisteredNames)
{
    EXPECT_TRUE(Korv::DynamicCast<Text::ITextObject>(Korv::DoCreateObject(Text::textObjectClassName)));
    EXPECT_TRUE(
        Korv::DynamicCast<Text::ISerializedObject>(Korv::DoCreateObject(Text::serializedObjectClassName)));
    Korv::CPtr<Text::ITextPositionsIndex> index =
        Korv::DynamicCast<Text::ITextPositionsIndex>(Korv::DoCreateObject(Text::textPositionsIndexClassName));
    ASSERT_TRUE(index);
    // The index has no archive form.
    EXPECT_THROW(Store([&](Korv::CArchive& ar) { ar.WriteObject(index.Get()); }), Korv::CInternalError);
}
} // namespace
} // namespace TextTests
