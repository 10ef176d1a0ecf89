/*
 * Checks how the .doc metadata reader merges two sources, the property sets and the strings named
 * by the file information block, and which files it refuses. Most test files are made from one
 * fixture: its streams go into a map, the information block in the main stream is changed, and the
 * map is written out as a new compound file in a temporary folder. Reading that file gives a plain
 * map of keys to text, which is compared with the expected one. The precedence rules are tested
 * one level lower, by handing an opened storage and a made-up string array straight to the reader.
 */
#include "metadatatestsupport.h"
#include "propertysetbuilder.h"

#include "doc/docfib.h"
#include "general/memoryfilebuffer.h"
#include "general/metadatainfo.h"
#include "metadata/compoundmetadata.h"
#include "doc/docmetadata.h"

#include <quillex/errors.h>

#include <korv/archive.h>

#include <functional>

using namespace OleTests;
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using MetadataTests::CValues;
using MetadataTests::Values;

namespace
{
using CStreams = std::map<Korv::CUnicodeString, std::string>;

// Only streams directly under the root are taken. Storages are skipped with all they hold, so a
// file rebuilt from this map has none of them.
CStreams ReadStreams(const Korv::CUnicodeString& path)
{
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    CStreams streams;
    for (const Ole::CStorageEntry& entry : file.Root().GetEntries())
        if (!entry.isStorage)
            streams[entry.name] = file.Root().ReadStream(entry.name, 1 << 24).Std();
    return streams;
}

// fields.doc with its file information block changed.
CStreams FieldsWithFib(const std::function<void(Doc::CFib&)>& change)
{
    CStreams streams = ReadStreams(Fixture("metadata/fields.doc"));
    // A reference into the map, so the patch further down changes the stream that is returned.
    std::string& main = streams[u"WordDocument"];
    Doc::CFib fib;
    {
        Quillex::CMemoryFileBuffer in(main.data(), static_cast<int>(main.size()));
        Korv::CArchive ar(&in, Korv::CArchive::load);
        fib.Read(ar);
    }
    change(fib);
    Korv::CMemoryFile out(4096);
    {
        // The inner scope ends the archive, after an explicit Close, before the bytes in out are
        // taken.
        Korv::CArchive ar(&out, Korv::CArchive::store);
        fib.Write(ar);
        ar.Close();
    }
    const std::string image = out.ToString().Std();
    // The block is overwritten in place from offset 0 with as many bytes as were written. The
    // stream keeps its length and everything after the block its offset.
    main.replace(0, image.size(), image);
    return streams;
}

// Each call fills a new info object, so no value carries over between files. Errors pass through
// to the caller, which the refusal tests rely on.
CValues ReadFile(const Korv::CUnicodeString& path)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    MetadataFormats::CDocMetadata().ReadFile(path, info.Get());
    return Values(*info);
}

CValues FieldsSets()
{
    return {{"title", "Field Notes"}, {"subject", "Survey of the north shore"}, {"creator", "Carla Author"},
            {"keywords", "survey"}, {"comments", "Notes taken during the survey"}, {"lastauthor", "Dan Reviser"},
            {"revisionnumber", "3"}, {"edittime", "81000000000"}, {"lastprinted", "132387696000000000"},
            {"created", "131936403060000000"}, {"lastsaved", "132386730110000000"},
            // The user fields of the types a text stands for: the float and the duration have none.
            {"user:Approved", "true"}, {"user:Deadline", "132538464000000000"}, {"user:Project", "Apollo"}};
}

// The array is first filled with count empty strings so that the indexes exist; an index in filled
// must therefore be below count. Setting index 19 needs a count of 20, not the default 18.
Doc::CStringArray Strings(std::initializer_list<std::pair<int, const char16_t*>> filled, int count = 18)
{
    Doc::CStringArray strings;
    for (int i = 0; i < count; ++i)
        strings.Add(Korv::CUnicodeString());
    for (const auto& [index, text] : filled)
        strings[index] = text;
    return strings;
}
} // namespace

// The file LibreOffice wrote: its property sets (as olefile reads them) over whatever its
// associated strings hold.
TEST(DocMetadata, FileWrittenByAnotherOfficeSuite)
{
    // Not const, because values[key] below adds an empty entry for a missing key, which then fails
    // the comparison.
    CValues values = ReadFile(Fixture("metadata/fields.doc"));
    for (const auto& [key, value] : FieldsSets())
        EXPECT_EQ(values[key], value) << key;
    // The other direction: no unexpected key may appear. The three path keys come from the
    // associated strings and may hold anything.
    for (const auto& [key, value] : values)
        EXPECT_TRUE(FieldsSets().count(key) || key == "pathtotemplate" || key == "pathmailmergedata" ||
                    key == "pathmailmergeheader")
            << key << " = " << value;
}

TEST(DocMetadata, AssociatedStringsUnderTheSets)
{
    const CTempFolder folder;
    const std::string summary = CPropertySetBuilder()
                                    .Section(MetadataFormats::summaryInformationFormatId)
                                    .Add(1, I2(1252))
                                    .Add(2, Lpstr("Set title"))
                                    .Build();
    const Ole::CCompoundReader withSets = Ole::CCompoundReader::OpenFile(
        MetadataTests::WriteCompoundFile(folder.File(u"sets.bin"), {{MetadataTests::summaryStream, summary}}));
    const Ole::CCompoundReader withoutSets =
        Ole::CCompoundReader::OpenFile(MetadataTests::WriteCompoundFile(folder.File(u"none.bin"), {{u"x", "x"}}));
    // The rows hold references to the two readers, which must outlive the table. In the first row
    // both sources give a title and the set's is kept, while index 3 still supplies the subject
    // the set lacks.
    const struct
    {
        const char* what;
        const Ole::CCompoundReader& storage;
        Doc::CStringArray strings;
        CValues values;
    } cases[] = {
        {"the set's title wins", withSets, Strings({{2, u"Assoc title"}, {3, u"Assoc subject"}}),
         {{"title", "Set title"}, {"subject", "Assoc subject"}}},
        {"keys by index", withoutSets,
         Strings({{0, u"next"}, {1, u"a.dot"}, {4, u"kw"}, {6, u"au"}, {7, u"last"}, {8, u"data"}, {9, u"hdr"}}),
         {{"pathtotemplate", "a.dot"}, {"keywords", "kw"}, {"creator", "au"}, {"lastauthor", "last"},
          {"pathmailmergedata", "data"}, {"pathmailmergeheader", "hdr"}}},
        {"comments at index 5 unused", withoutSets, Strings({{5, u"comment"}}), {}},
        {"empty title", withoutSets, Strings({{2, u""}, {3, u"s"}}), {{"subject", "s"}}},
        {"20 strings, the last two ignored", withoutSets, Strings({{2, u"t"}, {10, u"c1"}, {17, u"max"}, {18, u"x"}, {19, u"y"}}, 20),
         {{"title", "t"}}},
        {"fewer strings than keys", withoutSets, Strings({{2, u"t"}}, 3), {{"title", "t"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
        MetadataFormats::CDocMetadata().ReadFromStorage(c.storage.Root(), c.strings, info.Get());
        EXPECT_EQ(Values(*info), c.values);
    }
    EXPECT_THROW(MetadataFormats::CDocMetadata().ReadFromStorage(withSets.Root(), Strings({}), nullptr),
                 Korv::CInternalError);
}

// A file whose FIB names no associated strings still gives its property sets.
TEST(DocMetadata, NoAssociatedStrings)
{
    const CTempFolder folder;
    const auto path = MetadataTests::WriteCompoundFile(
        folder.File(u"noassoc.doc"), FieldsWithFib([](Doc::CFib& fib) { fib.SetPair(Doc::pairSttbfAssoc, 0, 0); }));
    // The whole map must match here, so even the path keys that the first test tolerates would
    // fail.
    EXPECT_EQ(ReadFile(path), FieldsSets());
}

TEST(DocMetadata, FilesThatAreRefused)
{
    const CTempFolder folder;
    auto fields = [&](const char16_t* name, const std::function<void(Doc::CFib&)>& change) {
        return MetadataTests::WriteCompoundFile(folder.File(name), FieldsWithFib(change));
    };
    // All the files are written while this table is built. The offset 0x7FFFFF00 plus the length
    // 0x100 ends at 0x80000000, one more than a signed 32-bit integer holds, so the range check is
    // tried at its overflow too. Flipping 0x0200 makes the block name a table stream that the file
    // does not have.
    const struct
    {
        const char* what;
        Korv::CUnicodeString path;
        Korv::CError error;
    } cases[] = {
        {"not a compound file", folder.Write(u"text.doc", Korv::CString("plain text, not a compound file")),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"no WordDocument stream", MetadataTests::WriteCompoundFile(folder.File(u"other.doc"), {{u"Workbook", "x"}}),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"encrypted", fields(u"encrypted.doc", [](Doc::CFib& fib) { fib.SetWord(10, fib.GetFlags() | 0x0100); }),
         Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED},
        {"template", fields(u"template.doc", [](Doc::CFib& fib) { fib.SetWord(10, fib.GetFlags() | 0x0001); }),
         Doc::ERR_QLX_DOC_TEMPLATES_NOT_SUPPORTED},
        {"associated strings past the table stream",
         fields(u"pastend.doc", [](Doc::CFib& fib) { fib.SetPair(Doc::pairSttbfAssoc, 0x7FFFFF00, 0x100); }),
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"no table stream", fields(u"table1.doc", [](Doc::CFib& fib) { fib.SetWord(10, fib.GetFlags() ^ 0x0200); }),
         Quillex::ERR_QLX_FILE_CORRUPT},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectCheck([&] { ReadFile(c.path); }, c.error);
    }
    // The path is never written to, and a missing file gives a file exception instead of one of
    // the error codes above.
    EXPECT_THROW(ReadFile(folder.File(u"missing.doc")), Korv::CFileException);
}
