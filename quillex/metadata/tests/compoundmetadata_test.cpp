/*
 * Tests how the summary property sets of OLE compound files become metadata values. The helpers
 * build property-set streams, write them into a compound file in a temporary folder and read them
 * back as a map of keys to text, which the tests compare. The cases go from agreement with an
 * independent reader, through value conversion, merging and user-defined names, to damaged
 * streams, misuse by the caller and stored fuzz inputs.
 */
#include "metadatatestsupport.h"
#include "propertysetbuilder.h"

#include "general/metadatainfo.h"
#include "metadata/compoundmetadata.h"

#include <quillex/errors.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace OleTests;
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using MetadataFormats::documentSummaryInformationFormatId;
using MetadataFormats::summaryInformationFormatId;
using MetadataTests::CValues;
using MetadataTests::documentSummaryStream;
using MetadataTests::summaryStream;
using MetadataTests::Values;

namespace
{
// Reads into a fresh object, so nothing carries over from one call to the next and the map holds
// just what this file supplied.
CValues ReadSets(const Korv::CUnicodeString& path)
{
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    MetadataFormats::ReadSummaryPropertySets(file.Root(), info.Get());
    return Values(*info);
}

// The values of a compound file holding the two streams given (an empty one is left out).
CValues ReadStreams(const std::string& summary, const std::string& documentSummary)
{
    // Declared first so that the folder outlives the reading of the file written into it.
    const CTempFolder folder;
    // The extra stream gives the compound file some content even when both sets are left out.
    std::map<Korv::CUnicodeString, std::string> streams{{u"Other", "x"}};
    if (!summary.empty())
        streams[summaryStream] = summary;
    if (!documentSummary.empty())
        streams[documentSummaryStream] = documentSummary;
    return ReadSets(MetadataTests::WriteCompoundFile(folder.File(u"sets.bin"), streams));
}

// Property 1 is the code page by which the section's 8-bit strings are decoded. The builder is
// returned with this section still open, so a test can chain further properties onto it.
CPropertySetBuilder Summary(std::int16_t codePage = 1252)
{
    CPropertySetBuilder b;
    b.Section(summaryInformationFormatId).Add(1, I2(codePage));
    return b;
}

CPropertySetBuilder DocumentSummary(std::int16_t codePage = 1252)
{
    CPropertySetBuilder b;
    b.Section(documentSummaryInformationFormatId).Add(1, I2(codePage));
    return b;
}
} // namespace

// Every compound-file fixture reads as python3-olefile reads it (olefileexpected.py wrote the
// table), key by key.
TEST(CompoundMetadata, FixturesReadAsOlefileReadsThem)
{
    std::ifstream in(Fixture("metadata/olefile-expected.tsv").ToUtf8());
    ASSERT_TRUE(in);
    std::map<std::string, CValues> expected;
    for (std::string line; std::getline(in, line);)
    {
        // Each line holds a file, a key and a value separated by tabs. The last read has no tab as
        // its delimiter, so a value may itself contain tabs.
        std::istringstream fields(line);
        std::string file, key, value;
        std::getline(fields, file, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, value);
        // The entry is created before the key is looked at, so a line with an empty key still
        // lists its file, and that file is then expected to give no values.
        CValues& values = expected[file];
        if (!key.empty())
            values[key] = value;
    }
    // Without this an empty table would pass, as the loop below would compare nothing.
    ASSERT_FALSE(expected.empty());
    // olefile reads no user-defined section: those keys are compared where a test names them.
    for (const auto& [file, values] : expected)
    {
        CValues read = ReadSets(Fixture(("metadata/" + file).c_str()));
        std::erase_if(read, [](const auto& entry) { return entry.first.starts_with("user:"); });
        EXPECT_EQ(read, values) << file;
    }
}

TEST(CompoundMetadata, ValuesBecomeText)
{
    // An empty expected text marks a value that is not converted: an unknown code page, a negative
    // FILETIME or a type such as clipboard data. In the case with the embedded zero the declared
    // length is 8, yet the text ends after "ab".
    const struct
    {
        const char* what;
        std::string value;
        int codePage;
        const char16_t* text;
    } cases[] = {
        {"negative 16-bit", I2(-12), 1252, u"-12"},
        {"32-bit", I4(-70000), 1252, u"-70000"},
        {"true", Bool(true), 1252, u"true"},
        {"false", Bool(false), 1252, u"false"},
        {"ANSI string", Lpstr("caf\xE9"), 1252, u"caf\u00E9"},
        {"Cyrillic string", Lpstr("\xCF\xF0\xE8"), 1251, u"\u041F\u0440\u0438"},
        {"UTF-8 string", Lpstr("caf\xC3\xA9"), 65001, u"caf\u00E9"},
        {"string in an unknown page", Lpstr("abc"), 12345, u""},
        {"string ends at its first zero", Value(Ole::vtLpstr, U32(8) + std::string("ab\0cdefg", 8)), 1252, u"ab"},
        {"UTF-16 string", Lpwstr("wide"), 1252, u"wide"},
        {"FILETIME count", Filetime(132387696000000000), 1252, u"132387696000000000"},
        {"negative FILETIME", Filetime(-1), 1252, u""},
        {"unsigned 32-bit", Value(Ole::vtUI4, U32(5)), 1252, u""},
        {"clipboard data", Value(Ole::vtClipboard, U32(4) + "abcd"), 1252, u""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The value is stored as property 2 of the builder's first section. The code page is
        // passed to the conversion directly, so these sets need no property 1.
        const Ole::CPropertySet set = Ole::ParsePropertySet(Korv::CString(CPropertySetBuilder().Add(2, c.value).Build()));
        EXPECT_EQ(MetadataFormats::PropertyValueToText(*set.sections.at(0).Find(2), c.codePage), c.text);
    }
}

// Both sets land in one object; the later set's keys replace earlier values.
TEST(CompoundMetadata, BothSetsInOneObject)
{
    // The same id has a different meaning in each set: 12 is the creation time in the first and
    // the heading pairs in the second, which are not expected in the result. This is why each set
    // is read with its own table.
    const CValues values = ReadStreams(Summary().Add(2, Lpstr("A title")).Add(14, I2(-3)).Add(12, Filetime(1000)).Build(),
                                       DocumentSummary().Add(15, Lpstr("Acme")).Add(11, Bool(true)).Add(16, Bool(false))
                                           .Add(12, Lpstr("heading pairs are not read")).Build());
    EXPECT_EQ(values, (CValues{{"title", "A title"}, {"pagecount", "-3"}, {"created", "1000"}, {"company", "Acme"},
                               {"scale", "true"}, {"linksdirty", "false"}}));

    // The object starts with two values. The set carries a company, so that one is replaced; the
    // title has no counterpart in the set and stays. The empty string at id 2 adds no key.
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    info->SetValue(u"title", u"kept");
    info->SetValue(u"company", u"replaced");
    const Korv::CString bytes(DocumentSummary().Add(15, Lpstr("Acme")).Add(2, Lpstr("")).Build());
    MetadataFormats::ReadPropertySetStream(bytes, documentSummaryInformationFormatId,
                                           MetadataFormats::DocumentSummaryInformationKeys, info.Get());
    EXPECT_EQ(Values(*info), (CValues{{"title", "kept"}, {"company", "Acme"}}));
}

// The user-defined section after the document summary's: each named property under "user:" and
// its name, in an 8-bit section and in a UTF-16 one; an unnamed property and a name without a
// value are left out.
TEST(CompoundMetadata, UserDefinedPropertiesAreReadUnderTheirNames)
{
    // The dictionary is a count followed by an id, a length and a name for each entry. The length
    // includes the closing zero, so "Client" is stored with 7. Id 9 has a name here but gets no
    // value below.
    const std::string narrow = U32(3) + U32(2) + U32(7) + "Client" + '\0' + U32(3) + U32(6) + "Count" + '\0' +
                               U32(9) + U32(5) + "None" + '\0';
    // In the UTF-16 form the length counts characters: 7 of them take 14 bytes, and two zero bytes
    // pad the name to 16, a multiple of four. "Count" with its zero takes 12 bytes and needs no
    // padding. The explicit sizes keep the string constructor from stopping at the first zero.
    const std::string wide = U32(2) + U32(2) + U32(7) + std::string("C\0l\0i\0e\0n\0t\0\0\0", 14) +
                             std::string(2, '\0') + U32(3) + U32(6) + std::string("C\0o\0u\0n\0t\0\0\0", 12);
    // Code page 1200 is UTF-16, so it goes with the wide dictionary and the wide string value.
    for (const auto& [codePage, dictionary] : {std::pair<std::int16_t, std::string>{1252, narrow}, {1200, wide}})
    {
        SCOPED_TRACE(codePage);
        CPropertySetBuilder set = DocumentSummary().Add(15, Lpstr("Acme"));
        // Property 0 holds the dictionary that names the others. Id 4 has a value but no entry in
        // it, so its text must not appear in the result.
        set.Section(MetadataFormats::userDefinedPropertiesFormatId)
            .Add(1, I2(codePage))
            .Add(0, dictionary)
            .Add(2, codePage == 1200 ? Lpwstr("Firm") : Lpstr("Firm"))
            .Add(3, I4(7))
            .Add(4, Lpstr("no name"));
        EXPECT_EQ(ReadStreams("", set.Build()),
                  (CValues{{"company", "Acme"}, {"user:Client", "Firm"}, {"user:Count", "7"}}));
    }
}

// What reads nothing of a set: no stream, no section of its format, no code page, or an empty value.
TEST(CompoundMetadata, SetsThatContributeNothing)
{
    // The code page is a signed 16-bit property, so 65001 for UTF-8 is stored as 65001 - 65536 =
    // -535 and has to be read back as unsigned. The expected values are UTF-8 whatever page the
    // set uses.
    const struct
    {
        const char* what;
        std::string summary;
        CValues values;
    } cases[] = {
        {"no stream", "", {}},
        {"section of another format", CPropertySetBuilder().Add(1, I2(1252)).Add(2, Lpstr("t")).Build(), {}},
        // Without a code page (or with 0) the strings are in the system's ANSI page.
        {"no code page", CPropertySetBuilder().Section(summaryInformationFormatId).Add(2, Lpstr("t")).Build(),
         {{"title", "t"}}},
        {"code page 0", Summary(0).Add(2, Lpstr("t")).Build(), {{"title", "t"}}},
        {"empty title", Summary().Add(2, Lpstr("")).Add(3, Lpstr("s")).Build(), {{"subject", "s"}}},
        {"empty section", CPropertySetBuilder().Section(summaryInformationFormatId).Build(), {}},
        {"thumbnail", Summary().Add(17, Value(Ole::vtClipboard, U32(4) + "abcd")).Build(), {}},
        {"UTF-8 page stored as a negative number", Summary(-535).Add(2, Lpstr("\xC3\xA9t\xC3\xA9")).Build(),
         {{"title", "\xC3\xA9t\xC3\xA9"}}},
        {"Mac Roman page", Summary(10000).Add(2, Lpstr("caf\x8E")).Build(), {{"title", "caf\xC3\xA9"}}},
        {"the set's section after another", CPropertySetBuilder().Add(2, Lpstr("no")).Section(summaryInformationFormatId)
                                                .Add(1, I2(1252)).Add(2, Lpstr("yes")).Build(), {{"title", "yes"}}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The document summary stays empty and is therefore not written, so the values can come
        // from the summary stream alone.
        EXPECT_EQ(ReadStreams(c.summary, ""), c.values);
    }
}

// Damaged sets: the vocabulary's answer or "ERR_QLX_FILE_CORRUPT", never a crash or an allocation
// the stream does not hold. What the first set stored before the second fails stays.
TEST(CompoundMetadata, HostileSets)
{
    // A well-formed stream that the cases below damage one field at a time.
    const std::string good = Summary().Add(2, Lpstr("A title")).Build();
    // Overwrites bytes in a copy without changing its length. The section count lies at 24 and the
    // section's offset at 44; the section starts at 48 with its size, followed by the property
    // count at 52 and the first property's id at 56 and offset at 60.
    auto patched = [&](size_t at, const std::string& bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    // The flag tells damage that must be refused from oddities that must be tolerated: a stream
    // one byte short is corrupt, while one with an extra byte at its end is still read.
    const struct
    {
        const char* what;
        std::string summary;
        bool corrupt;
    } cases[] = {
        {"section offset past the stream", patched(44, U32(0x7FFFFFF0u)), true},
        {"section count 2^31", patched(24, U32(0x80000000u)), true},
        {"property count 2^31", patched(52, U32(0x80000000u)), true},
        {"section size past the stream", patched(48, U32(0xFFFFFFFFu)), true},
        {"property offset past its section", patched(60, U32(0x10000)), true},
        {"string past its section", Summary().Add(2, Value(Ole::vtLpstr, U32(0x7FFFFFFF) + "abcd")).Build(), true},
        {"wide string past its section", Summary().Add(2, Value(Ole::vtLpwstr, U32(0x40000000) + "ab")).Build(), true},
        {"odd string length", Summary().Add(2, Value(Ole::vtLpstr, U32(3) + "abc")).Build(), false},
        {"section a byte past the stream", good.substr(0, good.size() - 1), true},
        {"odd stream length", good + "x", false},
        {"negative FILETIME", Summary().Add(12, Filetime(-5)).Build(), false},
        {"empty stream", std::string(1, '\0'), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A damaged set has to raise exactly this error. For the tolerated ones the test asks only
        // that nothing is thrown and leaves their values unchecked.
        if (c.corrupt)
            ExpectCheck([&] { ReadStreams(c.summary, ""); }, Quillex::ERR_QLX_FILE_CORRUPT);
        else
            EXPECT_NO_THROW(ReadStreams(c.summary, ""));
    }
    // Created outside the call that fails, so its contents can be examined after the exception.
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    const CTempFolder folder;
    // The first stream is intact and the second is not, so the failure comes after the title has
    // been stored.
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(MetadataTests::WriteCompoundFile(
        folder.File(u"half.bin"), {{summaryStream, good}, {documentSummaryStream, "damaged"}}));
    ExpectCheck([&] { MetadataFormats::ReadSummaryPropertySets(file.Root(), info.Get()); }, Quillex::ERR_QLX_FILE_CORRUPT);
    EXPECT_EQ(Values(*info), (CValues{{"title", "A title"}}));
}

// Mistakes in the calling code are reported as internal errors, distinct from the corrupt-file
// error that bad data raises.
TEST(CompoundMetadata, CallersErrors)
{
    const CTempFolder folder;
    const Ole::CCompoundReader file =
        Ole::CCompoundReader::OpenFile(MetadataTests::WriteCompoundFile(folder.File(u"none.bin"), {{u"x", "x"}}));
    EXPECT_THROW(MetadataFormats::ReadSummaryPropertySets(file.Root(), nullptr), Korv::CInternalError);
    // A table with nothing but its end marker, an empty key with id 0, so there is no property to
    // look for.
    const MetadataFormats::CPropertyIdKey empty[] = {{{}, 0}};
    Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
    EXPECT_THROW(MetadataFormats::ReadPropertySet(file.Root(), summaryInformationFormatId, empty, info.Get()),
                 Korv::CInternalError);
}

// The fuzz target's kept inputs, read as either set: refused as damaged at worst.
TEST(CompoundMetadata, FuzzInputsAreReadOrRefused)
{
    // Counts the inputs so that an empty folder fails the test at the end and does not pass
    // unnoticed.
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FrameworkTests::FuzzFixture("propertyset").ToUtf8()))
    {
        // The folder's description is not an input.
        if (entry.path().filename() == "README.md")
            continue;
        ++count;
        SCOPED_TRACE(entry.path().string());
        const Korv::CString bytes = FrameworkTests::ReadFile(Korv::CUnicodeString::FromUtf8(entry.path().string()));
        // Each input is read once with each set's format id and key table, into a new object each
        // time, so one pass cannot influence the other.
        for (const auto& [format, table] : {std::pair{summaryInformationFormatId, MetadataFormats::SummaryInformationKeys},
                                            std::pair{documentSummaryInformationFormatId,
                                                      MetadataFormats::DocumentSummaryInformationKeys}})
        {
            Korv::CPtr<Quillex::CMetadataInfo> info(new Quillex::CMetadataInfo);
            // Reading without an exception is as acceptable as a refusal. Only check exceptions
            // are caught, so any other kind leaves the loop and fails the test.
            try
            {
                MetadataFormats::ReadPropertySetStream(bytes, format, table, info.Get());
            }
            catch (const Korv::CCheckException& e)
            {
                // A refusal must name the corrupt-file error; a different check failing would mean
                // that the damage was noticed in the wrong place.
                EXPECT_TRUE(e.Is(Quillex::ERR_QLX_FILE_CORRUPT)) << e.ErrorId().ToUtf8();
            }
        }
    }
    EXPECT_GT(count, 0);
}
