/*
 * Checks the Word field code functions, the storage classes that keep Word data in a document, and
 * the lookup of auxiliary bodies marked with such storages. The field code tests are tables of
 * input and expected output, and they also require that a built hyperlink code reads back to the
 * same target. The storage tests fix the exact archive bytes, then round trips, then the refusal
 * of damaged input. The lookup tests mark bodies of a real document and require that the direct
 * scan and the index give the same answer.
 */
#include "word/fieldcodes.h"
#include "word/wordforeignstories.h"
#include "word/wordstorages.h"

#include "wordtestsupport.h"

#include <text/body.h>
#include <text/document.h>

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

#include <korv/archive.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Korv::CUnicodeString;
using namespace Quillex;
using TestSupport::LoadObject;
using TestSupport::StoreObject;
using WordTests::RaisesCheck;
using WordTests::RaisesInternalError;

namespace
{
// Turns the array filled by SplitFieldCode into a vector of standard strings, so that the tables
// below can state the expected words as brace lists.
std::vector<std::u16string> Words(const CUnicodeString& code)
{
    Korv::CArray<CUnicodeString> words;
    SplitFieldCode(code, words);
    std::vector<std::u16string> out;
    for (const auto& w : words)
        out.push_back(w.Std());
    return out;
}
} // namespace

TEST(FieldCodes, SplitsWordsQuotesAndEscapes)
{
    // Quotes make a word even when nothing is between them, so A "" B gives three words. An
    // opening quote also ends the word before it, which splits ab"cd" in two, and a quote that is
    // never closed runs to the end of the code.
    struct Case
    {
        const char16_t* code;
        std::vector<std::u16string> words;
    };
    const Case cases[] = {
        {u"", {}},
        {u"  PAGE  ", {u"PAGE"}},
        {u"HYPERLINK \"a b\" \\l x", {u"HYPERLINK", u"a b", u"\\l", u"x"}},
        {u"A \"\" B", {u"A", u"", u"B"}},
        {u"ab\"cd\"", {u"ab", u"cd"}},
        {u"\"open", {u"open"}},
        {u"\"", {u""}},
        // An escaped quote stays in the word, as the pair; an escaped backslash before a quote
        // leaves that quote a real one.
        {u"\"say \\\"hi\\\"\"", {u"say \\\"hi\\\""}},
        {u"\"C:\\\\\" next", {u"C:\\\\", u"next"}},
        {u"\\l", {u"\\l"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Words(c.code), c.words) << CUnicodeString(c.code).ToUtf8();
}

TEST(FieldCodes, HyperlinkTargets)
{
    struct Case
    {
        const char16_t* code;
        const char16_t* target;
    };
    // The first word after the keyword wins, so an anchor that follows an address is dropped. With
    // \l first, the next word becomes the target behind a hash; with no word after it, \l itself
    // is the target. The keyword is matched by case, and other fields give an empty target.
    const Case cases[] = {
        {u"HYPERLINK \"http://x.org/a b\" \\l \"anchor\"", u"http://x.org/a b"},
        {u"HYPERLINK \\l \"two words\"", u"#two words"},
        {u"HYPERLINK \\l", u"\\l"},
        {u"hyperlink \"http://x.org\"", u""},
        {u"HYPERLINK", u""},
        {u"PAGE \\* MERGEFORMAT", u""},
        {u"HYPERLINK \"C:\\\\My Files\\\\a.doc\"", u"C:\\My Files\\a.doc"},
        {u"HYPERLINK \"say \\\"hi\\\"\"", u"say \"hi\""},
        // A lone backslash before another character is part of the target.
        {u"HYPERLINK C:\\dir\\f", u"C:\\dir\\f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HyperlinkTargetFromFieldCode(c.code), CUnicodeString(c.target)) << CUnicodeString(c.code).ToUtf8();
}

TEST(FieldCodes, BuiltCodesAndTheirTargetsReadBack)
{
    struct Case
    {
        const char16_t* target;
        const char16_t* code;
    };
    // Quotes appear only where the target needs them, for a blank, a quote or an empty anchor,
    // while backslashes are doubled in either case. The lone hash must give \l "" because a bare
    // \l would read back as the target \l.
    const Case cases[] = {
        {u"#top", u"HYPERLINK \\l top"},
        {u"http://x.org/", u"HYPERLINK http://x.org/"},
        {u"a\\b\"c", u"HYPERLINK \"a\\\\b\\\"c\""},
        {u"C:\\dir\\f", u"HYPERLINK C:\\\\dir\\\\f"},
        {u"/my files/a.doc", u"HYPERLINK \"/my files/a.doc\""},
        {u"#", u"HYPERLINK \\l \"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildHyperlinkFieldCode(c.target), CUnicodeString(c.code)) << CUnicodeString(c.target).ToUtf8();

    // Building then reading gives the target back, also after a second round.
    const char16_t* targets[] = {u"http://x.org/a b", u"a\\b", u"\\\\server\\share\\x y", u"\"quoted\"",
                                 u"#anchor two", u"#a\\\"b", u"end\\", u"\\l", u"##x", u"#", u" lead"};
    // These targets could be taken for field code syntax: one that equals the \l switch, one that
    // ends in a backslash, one with a leading blank, and one where only the first of two hashes
    // may count as the anchor sign.
    for (const char16_t* t : targets)
    {
        const CUnicodeString once = HyperlinkTargetFromFieldCode(BuildHyperlinkFieldCode(t));
        EXPECT_EQ(once, CUnicodeString(t)) << CUnicodeString(t).ToUtf8();
        EXPECT_EQ(HyperlinkTargetFromFieldCode(BuildHyperlinkFieldCode(once)), CUnicodeString(t));
    }
}

TEST(FieldCodes, ExportableLinkTargets)
{
    struct Case
    {
        const char16_t* target;
        bool exportable;
    };
    // Leading blanks and tabs are skipped and case is ignored before the javascript prefix is
    // compared. No colon is needed, so javascriptx is refused too, while the shorter java passes.
    // A target of nothing but blanks counts as empty.
    const Case cases[] = {
        {u"http://x.org", true}, {u"#top", true},          {u"  JavaScript:void(0)", false},
        {u"javascript", false},  {u"", false},             {u"   ", false},
        {u"java", true},         {u"\tjavascriptx", false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(IsExportableLinkTarget(c.target), c.exportable) << CUnicodeString(c.target).ToUtf8();
        // The two predicates have to agree on each of these targets.
        EXPECT_EQ(IsUsableLinkTarget(c.target), c.exportable);
    }
}

TEST(WordStorages, SortKeysAndNames)
{
    // A field made without a type has no sort key, and asking for one is a programming error, not
    // a damaged file.
    CFieldStorage unset;
    EXPECT_TRUE(RaisesInternalError([&] { unset.GetSortKey(); }));
    CFieldStorage hyperlink(88);
    EXPECT_EQ(hyperlink.GetSortKey(), 88);
    EXPECT_FALSE(hyperlink.IsNamed());
    // A bookmark is the reverse of a field here: it has a name, and its sort key is 0.
    CHiddenBookmark bookmark(u"_Toc1");
    EXPECT_EQ(bookmark.GetSortKey(), 0);
    EXPECT_TRUE(bookmark.IsNamed());
    EXPECT_EQ(bookmark.GetName(), CUnicodeString(u"_Toc1"));
    CAuxPartStorage marker(3, 7);
    EXPECT_EQ(marker.Duplicate().Get(), nullptr);

    // The number is the generator's format code: 0 selects the Doc names and 1 the Rtf names.
    // Other values raise an internal error, so a new format needs its own names first.
    EXPECT_EQ(GetStyleIdAttributeName(0), CUnicodeString(u"ZVK.Qlx.Doc.StyleID"));
    EXPECT_EQ(GetStyleIdAttributeName(1), CUnicodeString(u"ZVK.Qlx.Rtf.StyleID"));
    EXPECT_EQ(GetListIdAttributeName(0), CUnicodeString(u"ZVK.Qlx.Doc.ListID"));
    EXPECT_EQ(GetListIdAttributeName(1), CUnicodeString(u"ZVK.Qlx.Rtf.ListID"));
    EXPECT_TRUE(RaisesInternalError([] { GetListIdAttributeName(2); }));
    EXPECT_TRUE(RaisesInternalError([] { GetStyleIdAttributeName(-1); }));
}

TEST(WordStorages, ArchiveBytes)
{
    // Exact bytes are compared because a round trip would not notice a layout change made to the
    // writer and the reader alike, although archives stored earlier would no longer load.
    CHiddenBookmark bookmark(u"b");
    EXPECT_EQ(TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { bookmark.Serialize(ar); })), "01 62 00");
    // The kind comes before the index, each as four bytes with the low byte first: 300 is 0x012C
    // and so appears as 2C 01 00 00.
    CAuxPartStorage marker(300, 2);
    EXPECT_EQ(TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { marker.Serialize(ar); })),
              "FF 2C 01 00 00 02 00 00 00");
    // The type 37 appears as 25 00 00 00 after the code and the flags. The object count follows,
    // and the result comes last.
    CFieldStorage field(37);
    field.code = u"P";
    field.separated = true;
    field.result = u"r";
    EXPECT_EQ(TestSupport::Hex(TestSupport::Store([&](Korv::CArchive& ar) { field.Serialize(ar); })),
              "00 01 50 00 01 00 00 25 00 00 00 00 00 00 00 01 72 00");
}

TEST(WordStorages, ArchiveRoundTrips)
{
    Korv::CPtr<CFieldStorage> outer(new CFieldStorage(88));
    // Each U+FFFC stands for one nested field, in the order in which the objects are added, so two
    // of them go with the two AddObject calls below.
    outer->code = u"IF \uFFFC = 1 \uFFFC";
    outer->locked = true;
    outer->privateResult = true;
    outer->result = u"kept";
    Korv::CPtr<CFieldStorage> first(new CFieldStorage(3));
    first->code = u"REF a";
    Korv::CPtr<CFieldStorage> second(new CFieldStorage(4));
    second->code = u"REF b";
    second->separated = true;
    second->result = u"inner result";
    outer->AddObject(first.Get());
    outer->AddObject(second.Get());

    Korv::CPtr<Korv::IObject> loaded = LoadObject(StoreObject(outer.Get()));
    auto* field = dynamic_cast<CFieldStorage*>(loaded.Get());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->code, outer->code);
    EXPECT_EQ(field->result, CUnicodeString(u"kept"));
    EXPECT_TRUE(field->locked && field->privateResult && !field->separated);
    EXPECT_EQ(field->GetFieldType(), 88);
    ASSERT_EQ(field->GetObjects().GetSize(), 2);
    auto* a = dynamic_cast<CFieldStorage*>(field->GetObjects()[0].Get());
    auto* b = dynamic_cast<CFieldStorage*>(field->GetObjects()[1].Get());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->code, CUnicodeString(u"REF a"));
    EXPECT_EQ(b->result, CUnicodeString(u"inner result"));
    EXPECT_TRUE(b->separated);
    // Also catches a difference in a member that the checks above don't name.
    EXPECT_TRUE(Korv::IsEqualBySerialization(outer.Get(), field));

    Korv::CPtr<CHiddenBookmark> bookmark(new CHiddenBookmark(u"_Ref12"));
    Korv::CPtr<Korv::IObject> h = LoadObject(StoreObject(bookmark.Get()));
    auto* hidden = dynamic_cast<CHiddenBookmark*>(h.Get());
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(hidden->GetName(), CUnicodeString(u"_Ref12"));

    // 123456 doesn't fit in 16 bits, so an index cut to two bytes on the way would show.
    Korv::CPtr<CAuxPartStorage> marker(new CAuxPartStorage(5, 123456));
    Korv::CPtr<Korv::IObject> m = LoadObject(StoreObject(marker.Get()));
    auto* part = dynamic_cast<CAuxPartStorage*>(m.Get());
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->GetPartKind(), 5);
    EXPECT_EQ(part->GetIndex(), 123456);
}

// A comment's range keeps whose comment it covers; a family no importer has, or bytes cut short,
// are a damaged archive.
TEST(WordStorages, CommentRangeArchives)
{
    // Both families are tried, and 70000 is above 65535, so a shortened index would be noticed.
    for (const CWordStoryMark mark : {CWordStoryMark{wordMarksWord, wordStoryComment, 3},
                                      CWordStoryMark{wordMarksDocx, wordStoryComment, 70000}})
    {
        Korv::CPtr<CCommentRange> range(new CCommentRange(mark));
        Korv::CPtr<Korv::IObject> loaded = LoadObject(StoreObject(range.Get()));
        // The mark is read through the interface, the way code that doesn't know the concrete
        // class gets at it.
        auto* back = dynamic_cast<ICommentRange*>(loaded.Get());
        ASSERT_NE(back, nullptr);
        CWordStoryMark read;
        ASSERT_TRUE(back->GetCommentMark(read));
        EXPECT_EQ(read.family, mark.family);
        EXPECT_EQ(read.kind, wordStoryComment);
        EXPECT_EQ(read.index, mark.index);
    }
    // The second string has seven bytes where the others have nine. The third has the full length
    // but starts with 01 instead of 00.
    for (const char* bytes : {"00 02 00 00 00 01 00 00 00", "00 00 00 00 00 01 00", "01 00 00 00 00 01 00 00 00"})
    {
        CCommentRange range;
        // The error is named because the helper otherwise expects the damaged-file error, and a
        // bad archive raises a different one.
        EXPECT_TRUE(RaisesCheck(
            [&] { TestSupport::Load(TestSupport::Bytes(bytes), [&](Korv::CArchive& ar) { range.Serialize(ar); }); },
            Korv::ERR_BAD_ARCHIVE))
            << bytes;
    }
}

TEST(WordStorages, DamagedFieldArchives)
{
    // Fixed part of a field of type 1 with an empty code, up to the object count.
    const std::string head = TestSupport::Bytes("00 00 00 00 00 01 00 00 00");
    Korv::CPtr<CHiddenBookmark> foreign(new CHiddenBookmark(u"x"));
    Korv::CPtr<CFieldStorage> inner(new CFieldStorage(2));
    // Each case has one defect only. The count 00 00 00 40 is 1073741824, which must end in the
    // archive error and not in an attempt to make room for that many objects. In the last case
    // just the first byte of the head is replaced, and a zero count and an empty result complete
    // it.
    const std::string cases[] = {
        // A negative count.
        head + TestSupport::Bytes("FF FF FF FF 00"),
        // A count far beyond the bytes that follow.
        head + TestSupport::Bytes("00 00 00 40 00"),
        // An object of another class.
        head + TestSupport::Bytes("01 00 00 00") + StoreObject(foreign.Get()) + TestSupport::Bytes("00"),
        // A null object.
        head + TestSupport::Bytes("01 00 00 00 00 00"),
        // Cut inside the second of two objects.
        head + TestSupport::Bytes("02 00 00 00") + StoreObject(inner.Get()) + StoreObject(inner.Get()).substr(0, 10),
        // A newer version.
        TestSupport::Bytes("01") + head.substr(1) + TestSupport::Bytes("00 00 00 00 00"),
    };
    for (const std::string& bytes : cases)
    {
        // The field starts with a code and a type that differ from those in the head. A loader
        // that filled the members while reading would leave an empty code and type 1 behind, so
        // the values have to be taken over only after the whole field has been read.
        CFieldStorage field(9);
        field.code = u"before";
        EXPECT_TRUE(RaisesCheck([&] { TestSupport::Load(bytes, [&](Korv::CArchive& ar) { field.Serialize(ar); }); },
                                Korv::ERR_BAD_ARCHIVE))
            << TestSupport::Hex(bytes);
        // Nothing half-read is taken over.
        EXPECT_EQ(field.code, CUnicodeString(u"before"));
        EXPECT_EQ(field.GetFieldType(), 9);
    }
    // The well-formed neighbour loads.
    CFieldStorage field;
    // Uses the same head as the damaged cases, which shows that they fail because of what follows
    // it and not because of the head itself.
    EXPECT_TRUE(TestSupport::Load(head + TestSupport::Bytes("01 00 00 00") + StoreObject(inner.Get()) +
                                      TestSupport::Bytes("00"),
                                  [&](Korv::CArchive& ar) { field.Serialize(ar); }));
    EXPECT_EQ(field.GetObjects().GetSize(), 1);
}

TEST(WordStorages, FindAuxPartByKindAndIndex)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IBody* body = document->GetBody();
    ASSERT_NE(body, nullptr);
    Text::IAuxBody* plain = body->CreateAuxBody();
    Text::IAuxBody* a = body->CreateAuxBody();
    Text::IAuxBody* b = body->CreateAuxBody();
    Text::IAuxBody* c = body->CreateAuxBody();
    Korv::CPtr<CAuxPartStorage> ma(new CAuxPartStorage(1, 0));
    Korv::CPtr<CAuxPartStorage> mb(new CAuxPartStorage(1, 1));
    Korv::CPtr<CAuxPartStorage> mc(new CAuxPartStorage(2, 1));
    a->SetAttribute(auxPartStorageClassName, ma.Get());
    b->SetAttribute(auxPartStorageClassName, mb.Get());
    c->SetAttribute(auxPartStorageClassName, mc.Get());
    // A storage of another class under the attribute's name must be passed over. This body is
    // created first, so a lookup that didn't check the class would meet it before the others.
    Korv::CPtr<CHiddenBookmark> other(new CHiddenBookmark(u"x"));
    plain->SetAttribute(auxPartStorageClassName, other.Get());

    // The lookup takes the index first and the kind second, the reverse of the CAuxPartStorage
    // constructor: c is marked with kind 2 and index 1 and is found with 1, 2.
    EXPECT_EQ(FindAuxPart(body, auxPartStorageClassName, 0, 1), a);
    EXPECT_EQ(FindAuxPart(body, auxPartStorageClassName, 1, 1), b);
    EXPECT_EQ(FindAuxPart(body, auxPartStorageClassName, 1, 2), c);
    // Index 0 exists, but only with kind 1. Both numbers have to match on the same body.
    EXPECT_EQ(FindAuxPart(body, auxPartStorageClassName, 0, 2), nullptr);
    EXPECT_EQ(FindAuxPart(body, u"ZVK.Qlx.Other", 0, 1), nullptr);
}

// The index answers what the scan answers, the first of two matching bodies included.
TEST(WordStorages, AuxPartIndexAnswersAsTheScan)
{
    auto document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Text::IBody* body = document->GetBody();
    ASSERT_NE(body, nullptr);
    Text::IAuxBody* a = body->CreateAuxBody();
    Text::IAuxBody* b = body->CreateAuxBody();
    Text::IAuxBody* again = body->CreateAuxBody();
    body->CreateAuxBody(); // unmarked
    Korv::CPtr<CAuxPartStorage> ma(new CAuxPartStorage(1, 0));
    Korv::CPtr<CAuxPartStorage> mb(new CAuxPartStorage(2, 7));
    // Same kind and index as the marker on b, which was created earlier, so b is the expected
    // answer for 7, 2.
    Korv::CPtr<CAuxPartStorage> mAgain(new CAuxPartStorage(2, 7));
    a->SetAttribute(auxPartStorageClassName, ma.Get());
    b->SetAttribute(auxPartStorageClassName, mb.Get());
    again->SetAttribute(auxPartStorageClassName, mAgain.Get());

    // Built only after the bodies carry their markers, since it is made from what the attributes
    // hold.
    const CAuxPartIndex index(body, auxPartStorageClassName);
    const struct
    {
        int index, kind;
        Text::IAuxBody* expected;
    } cases[] = {{0, 1, a}, {7, 2, b}, {0, 2, nullptr}, {7, 1, nullptr}, {-1, 1, nullptr}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(index.Find(c.index, c.kind), c.expected) << c.index << " " << c.kind;
        EXPECT_EQ(FindAuxPart(body, auxPartStorageClassName, c.index, c.kind), c.expected);
    }
    EXPECT_EQ(CAuxPartIndex(body, u"ZVK.Qlx.Other").Find(0, 1), nullptr);
}

TEST(WordStorages, RegisteredByName)
{
    for (const char16_t* name : {fieldStorageClassName, hiddenBookmarkClassName, auxPartStorageClassName})
        EXPECT_TRUE(Korv::IsLoadableClassName(name)) << CUnicodeString(name).ToUtf8();
    // The created object lives only as long as this expression, so the cast is tested for null and
    // not kept.
    EXPECT_NE(dynamic_cast<CFieldStorage*>(Korv::DoCreateObject(fieldStorageClassName).Get()), nullptr);
    // A known id resolves to its text, an unknown one to itself.
    EXPECT_NE(Korv::CMessage(ERR_QLX_DOC_LIST_LEVELS_EXCEEDED.Id()).UnicodeStr(),
              CUnicodeString(ERR_QLX_DOC_LIST_LEVELS_EXCEEDED.Id()));
}
