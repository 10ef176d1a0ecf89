/*
 * Checks how COfficeXMetadata turns the core and extended property parts of an Office Open XML
 * package into a flat map of keys and values. The helpers wrap child elements in a part, zip parts
 * into a package and read them back, either through the package's relationships or from two loose
 * files. Values gives a std::map, so a test that compares it whole fails on an unexpected key as
 * well as on a missing one. The value conversion is also tested alone, through a static call that
 * rewrites its argument. Other tests cover name matching, broken parts and relationships that do
 * not lead to both parts.
 */
#include "metadatatestsupport.h"
#include "metadata/officexmetadata.h"

#include <quillex/errors.h>

#include <packwell/ziparchive.h>
#include <xmltools/xmlcommonimpl.h>

#include <map>

using Korv::CUnicodeString;
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using MetadataFormats::COfficeXMetadata;
using MetadataTests::Values;

namespace
{
// The reader finds the parts by relationship type and takes their place from Target, which is
// relative to the package root. Tests that need a faulty or unusual package edit a copy of this
// text, so its exact spelling matters to their find calls.
const char* const packageRels =
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

// Only the start tag of the root, left open on purpose: Core closes it, while the broken-part test
// uses it alone to make a part that ends too early.
const char* const coreOpen =
    R"(<cp:coreProperties xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
    R"(xmlns:dc="http://purl.org/dc/elements/1.1/" xmlns:dcterms="http://purl.org/dc/terms/">)";
const char* const appOpen =
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties" )"
    R"(xmlns:vt="http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes">)";

// The children must use the prefixes cp, dc or dcterms, since no others are bound in the start
// tag.
std::string Core(const std::string& children)
{
    return coreOpen + children + "</cp:coreProperties>";
}

// Children without a prefix fall into the extended-properties namespace, which is the default
// here; only the vt types need a prefix.
std::string App(const std::string& children)
{
    return appOpen + children + "</Properties>";
}

// Writes the entries as a package in the folder and returns its path. The file name is fixed, so a
// second call with the same folder uses the same path. The folder must outlive the use of the
// path.
CUnicodeString MakePackage(const CTempFolder& folder, const std::map<std::string, std::string>& entries)
{
    const CUnicodeString path = folder.File(u"package.docx");
    Zlib::CZipArchive zip;
    zip.Create(path);
    // A std::map iterates in key order, so "_rels/.rels" is stored before the "docProps/" entries
    // whatever order a test lists them in.
    for (const auto& [name, data] : entries)
        zip.AddData(CUnicodeString::FromUtf8(name), Korv::CString(data));
    // The ZIP directory stands at the end of the archive, so the package is complete only once it
    // is closed; reading the path earlier would meet an unfinished file.
    zip.Close();
    return path;
}

std::map<std::string, std::string> ReadPackage(const CUnicodeString& path)
{
    COfficeXMetadata reader;
    return Values(*reader.ReadOfficeXPropertiesFromPackage(path));
}

// Reads the two parts from loose files, with no package or relationships between. The extended
// properties come first and the core properties second; the reader checks each root, so swapped
// arguments fail.
std::map<std::string, std::string> ReadParts(const std::string& app, const std::string& core)
{
    CTempFolder folder;
    COfficeXMetadata reader;
    return Values(*reader.ReadOfficeXProperties(folder.Write(u"app.xml", Korv::CString(app)),
                                                folder.Write(u"core.xml", Korv::CString(core))));
}
} // namespace

// FILETIME values from /usr/bin/python3:
//   (datetime(Y, M, D, h, m, s, tzinfo=timezone.utc) - datetime(1601, 1, 1, tzinfo=timezone.utc))
//   // timedelta(microseconds=1) * 10
TEST(OfficeXMetadata, ReadsThePropertiesOfOfficeSuitePackages)
{
    // Dates are decimal counts of 100-nanosecond ticks since 1601, and the editing time uses the
    // same unit: 90 minutes are 5400 seconds, times 10000000 gives 54000000000.
    const std::map<std::string, std::string> expected = {
        {"title", "Quarterly Report"},
        {"subject", "Sales figures"},
        {"description", "Figures of the third quarter"},
        {"keywords", "sales"},
        {"creator", "Ada Writer"},
        {"lastauthor", "Bob Editor"},
        {"revisionnumber", "7"},
        {"created", "132647584890000000"},   // 2021-05-06 07:08:09
        {"lastsaved", "133127324550000000"}, // 2022-11-12 13:14:15
        {"edittime", "54000000000"},         // 90 minutes after the zero time
        {"appversion", "15.0000"},
    };
    std::map<std::string, std::string> values = ReadPackage(Fixture("metadata/properties.docx"));
    ASSERT_TRUE(values.count("appname"));
    // rfind with position 0 can match only at the start, so this is a prefix test; the rest of the
    // name may vary. The key is then erased to let the remaining map be compared exactly.
    EXPECT_EQ(values["appname"].rfind("LibreOffice", 0), 0u) << values["appname"];
    values.erase("appname");
    // The empty Template element gives no key; dc:language is not an Office Open XML property.
    EXPECT_EQ(values, expected);

    const std::map<std::string, std::string> printed = ReadPackage(Fixture("metadata/printed.docx"));
    // at throws on a missing key, which fails the test instead of inserting an empty value. Only
    // the keys named here are checked for this fixture.
    EXPECT_EQ(printed.at("title"), "Printed Notes");
    EXPECT_EQ(printed.at("created"), "132224078450000000");     // 2020-01-02 03:04:05
    EXPECT_EQ(printed.at("lastsaved"), "132251763060000000");   // 2020-02-03 04:05:06
    EXPECT_EQ(printed.at("lastprinted"), "132277719670000000"); // 2020-03-04 05:06:07
}

// Each text is converted under each of the three date keys, which must all follow the same rules.
// A text that does not parse makes the conversion return false, and the property is then left out
// of the map.
TEST(OfficeXMetadata, PropertyDatesAcceptTheW3cForms)
{
    struct Case
    {
        const char16_t* text;
        const char16_t* value; // null: skipped
    };
    // An offset is taken off to reach UTC: 05:06:07+01:30 lies 5400 seconds, or 54000000000 ticks,
    // before the first case. Missing parts fall to their start: 2010-03 is three days before
    // 2010-03-04, and 2010 is 59 days before 2010-03. A fraction is cut after seven digits, not
    // rounded: .123456789 adds 1234567 ticks. Spaces and line ends around the text are allowed,
    // full-width digits are not.
    const Case cases[] = {
        {u"2010-03-04T05:06:07Z", u"129121527670000000"},
        {u"2010-03-04T05:06:07.5Z", u"129121527675000000"},
        {u"2010-03-04T05:06:07.123456789Z", u"129121527671234567"}, // past the tick's precision
        {u"2010-03-04T05:06:07+01:30", u"129121473670000000"},      // 03:36:07 UTC
        {u"2010-03-04T05:06:07-05:00", u"129121707670000000"},      // 10:06:07 UTC
        {u"2010-03-04T05:06Z", u"129121527600000000"},
        {u"2010-03-04", u"129121344000000000"},
        {u"2010-03", u"129118752000000000"},
        {u"2010", u"129067776000000000"},
        {u"2000-02-29", u"125962560000000000"},
        {u" 2010-03-04T05:06:07Z\n", u"129121527670000000"},
        {u"1601-01-01T00:00:00Z", u"0"},
        {u"1600-12-31T23:59:59Z", nullptr}, // before the origin
        {u"2010-03-04T05:06:07", nullptr},  // a time needs its zone
        {u"2010-02-30", nullptr},
        {u"2001-02-29", nullptr},
        {u"2010-13-01", nullptr},
        {u"2010-03-04T24:00:00Z", nullptr},
        {u"2010-03-04T05:60:00Z", nullptr},
        {u"2010-03-04T05:06:07.Z", nullptr},
        {u"2010-03-04T05:06:07+0100", nullptr},
        {u"2010-03-04T05:06:07Zjunk", nullptr},
        {u"2010-03-04 05:06:07Z", nullptr},
        {u"10-03-04", nullptr},
        {u"２０１０", nullptr},
        {u"yesterday", nullptr},
    };
    for (const char16_t* key : {u"created", u"lastsaved", u"lastprinted"})
        for (const Case& c : cases)
        {
            // The conversion overwrites its argument, so every round needs a fresh copy of the
            // text.
            CUnicodeString value = c.text;
            const bool stored = COfficeXMetadata::ConvertOfficeXPropertyValue(key, value);
            // The word "skipped" stands for a refusal on both sides, so one comparison covers the
            // returned flag and the value, and a failure prints which of the two differs.
            EXPECT_EQ(stored ? value.ToUtf8() : "skipped", c.value ? CUnicodeString(c.value).ToUtf8() : "skipped")
                << CUnicodeString(c.text).ToUtf8();
        }
}

TEST(OfficeXMetadata, TotalTimeIsMinutesAfterTheZeroTimeAndOtherValuesStayAsWritten)
{
    // Text that is no number counts as zero minutes and is still stored. So does 99999999999: at
    // 600000000 ticks a minute it would need about 6e19, more than 64 bits hold.
    const std::pair<const char16_t*, const char16_t*> totals[] = {
        {u"90", u"54000000000"}, {u"0", u"0"}, {u"soon", u"0"}, {u"99999999999", u"0"}};
    for (const auto& [text, expected] : totals)
    {
        CUnicodeString value = text;
        EXPECT_TRUE(COfficeXMetadata::ConvertOfficeXPropertyValue(u"edittime", value));
        EXPECT_EQ(value, expected) << CUnicodeString(text).ToUtf8();
    }
    // A negative count is refused outright, unlike unreadable text, so no edittime key would be
    // stored.
    CUnicodeString negative = u"-5";
    EXPECT_FALSE(COfficeXMetadata::ConvertOfficeXPropertyValue(u"edittime", negative));
    // The key decides on conversion, not the look of the value: a title that reads like a date
    // keeps its text and even its outer spaces.
    CUnicodeString title = u" 2010-03-04 ";
    EXPECT_TRUE(COfficeXMetadata::ConvertOfficeXPropertyValue(u"title", title));
    EXPECT_EQ(title, u" 2010-03-04 ");
}

TEST(OfficeXMetadata, PartsAreMatchedByNamespaceAndLowerCasedNames)
{
    // HeadingPairs holds only nested elements and must add no key. In the core part the root is
    // written in capitals and still accepted, since names are compared in lower case.
    const auto values = ReadParts(
        App("<TotalTime>0</TotalTime><Company>ACME</Company>"
            "<HeadingPairs><vt:vector size='2' baseType='variant'><vt:variant><vt:lpstr>Title</vt:lpstr></vt:variant>"
            "<vt:variant><vt:i4>1</vt:i4></vt:variant></vt:vector></HeadingPairs>"),
        // Other prefixes than the map's, an empty title, a date that does not parse, an element of
        // another namespace and a nested property that is not a child of the root.
        R"(<p:COREPROPERTIES xmlns:p="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
        R"(xmlns:d="http://purl.org/dc/elements/1.1/" xmlns:t="http://purl.org/dc/terms/" xmlns:x="urn:other">)"
        "<d:title></d:title><d:creator>Ann</d:creator><p:lastModifiedBy>Ben</p:lastModifiedBy>"
        "<d:description>About</d:description><t:created>last week</t:created><t:modified>2010-03-04Z</t:modified>"
        "<x:title>Other</x:title><p:category><d:subject>Nested</d:subject></p:category>"
        "<p:revision>3</p:revision><p:revision>4</p:revision></p:COREPROPERTIES>");
    // The second revision replaces the first, so 4 remains. The modified date has a zone but no
    // time of day, which does not parse, so lastsaved is absent as created is.
    const std::map<std::string, std::string> expected = {
        {"edittime", "0"}, {"company", "ACME"}, {"creator", "Ann"}, {"lastauthor", "Ben"},
        {"description", "About"}, {"revisionnumber", "4"}};
    EXPECT_EQ(values, expected);
}

TEST(OfficeXMetadata, BrokenPartsFailTheRead)
{
    const std::string app = App("<Pages>2</Pages>");
    const std::string core = Core("<dc:title>T</dc:title>");
    // The root has the right name in a foreign namespace. The XML itself is well formed, so the
    // file counts as corrupt and not as an XML error.
    ExpectCheck([&] { ReadParts(app, "<cp:coreProperties xmlns:cp='urn:elsewhere'/>"); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // A core part in the place of the extended one is refused by its root element.
    ExpectCheck([&] { ReadParts(core, core); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // The next three are not well-formed XML: a declaration without a root, an end tag that does
    // not match, and a part that stops inside an element.
    ExpectCheck([&] { ReadParts(app, "<?xml version='1.0'?>"); }, ERR_XML_ERROR);
    ExpectCheck([&] { ReadParts(app, Core("<dc:title>T</dc:creator>")); }, ERR_XML_ERROR);
    ExpectCheck([&] { ReadParts(app, std::string(coreOpen) + "<dc:title>T"); }, ERR_XML_ERROR);

    CTempFolder folder;
    COfficeXMetadata reader;
    try
    {
        // folder.File only forms a path and creates nothing, so the second part is really absent.
        // The file exception must come through as it is, not turned into the corrupt-file check.
        reader.ReadOfficeXProperties(folder.Write(u"app.xml", Korv::CString(app)), folder.File(u"missing.xml"));
        ADD_FAILURE() << "a missing part was read";
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
    }
}

TEST(OfficeXMetadata, PackagesLackingAPropertyPartAreRejected)
{
    const std::string app = App("<Pages>2</Pages>");
    const std::string core = Core("<dc:title>T</dc:title>");
    const std::string onlyCore =
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" Target="docProps/core.xml"/>)"
        R"(</Relationships>)";
    // find must succeed for these edits: replace throws std::out_of_range on npos, so a changed
    // packageRels stops the test instead of leaving the text unedited. The lengths 16 and 25 are
    // those of the replaced texts.
    std::string escaping = packageRels;
    escaping.replace(escaping.find("docProps/app.xml"), 16, "../app.xml");
    std::string external = packageRels;
    external.replace(external.find("Target=\"docProps/app.xml\""), 25, "Target=\"file:///etc/passwd\" TargetMode=\"External\"");
    // In order: no relationships at all, none for the extended properties, one whose target is not
    // in the package, one whose target climbs above the package root, and one whose target is
    // marked as external. The last two carry a valid docProps/app.xml, which must not be picked up
    // by its usual name.
    const std::map<std::string, std::string> packages[] = {
        {{"docProps/app.xml", app}, {"docProps/core.xml", core}},
        {{"_rels/.rels", onlyCore}, {"docProps/app.xml", app}, {"docProps/core.xml", core}},
        {{"_rels/.rels", packageRels}, {"docProps/core.xml", core}},
        {{"_rels/.rels", escaping}, {"docProps/app.xml", app}, {"docProps/core.xml", core}},
        {{"_rels/.rels", external}, {"docProps/app.xml", app}, {"docProps/core.xml", core}},
    };
    for (const auto& entries : packages)
    {
        CTempFolder folder;
        ExpectCheck([&] { ReadPackage(MakePackage(folder, entries)); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }

    CTempFolder folder;
    const auto values =
        ReadPackage(MakePackage(folder, {{"_rels/.rels", packageRels}, {"docProps/app.xml", app}, {"docProps/core.xml", core}}));
    // The same parts with intact relationships are read, which shows that the five failures above
    // come from the relationships or the absent entry and not from the parts.
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"pagecount", "2"}, {"title", "T"}}));
    // Once a part is found, a fault inside it is reported as an XML error, not as a corrupt
    // package.
    ExpectCheck([&] { ReadPackage(MakePackage(folder, {{"_rels/.rels", packageRels}, {"docProps/app.xml", "<Properties"},
                                                       {"docProps/core.xml", core}})); },
                ERR_XML_ERROR);
}

// Presentations written by pandoc name their extended properties with the package's metadata path,
// as the core properties' relationship is named.
TEST(OfficeXMetadata, ExtendedPropertiesUnderThePackagesMetadataTypeAreRead)
{
    // Only the type of the extended relationship changes; its target stays, so the slide count can
    // appear only if the reader accepts this second type.
    std::string rels = packageRels;
    const std::string official = "officeDocument/2006/relationships/extended-properties";
    rels.replace(rels.find(official), official.size(), "package/2006/relationships/metadata/extended-properties");
    CTempFolder folder;
    const auto values = ReadPackage(MakePackage(folder, {{"_rels/.rels", rels},
                                                         {"docProps/app.xml", App("<Slides>3</Slides>")},
                                                         {"docProps/core.xml", Core("<dc:title>Deck</dc:title>")}}));
    EXPECT_EQ(values, (std::map<std::string, std::string>{{"slidecount", "3"}, {"title", "Deck"}}));
}
