/*
 * Checks how COpenOfficeMetadata reads the meta part of OpenDocument files into the same kind of
 * flat map, with user-defined fields under keys that begin with "user:". ReadMeta wraps child
 * elements in a valid part and reads it from a temporary file, so most cases state just the
 * elements in question. One test reads a whole package, and another calls the static conversion of
 * typed values directly. The last test separates the kinds of refusal: wrong root, bad XML,
 * missing file and missing part.
 */
#include "metadatatestsupport.h"

#include "metadata/openofficemetadata.h"

#include <quillex/errors.h>

#include <packwell/ziparchive.h>
#include <xmltools/xmlcommonimpl.h>

using Korv::CUnicodeString;
using FrameworkTests::CTempFolder;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using MetadataFormats::COpenOfficeMetadata;
using MetadataTests::CValues;
using MetadataTests::Values;

namespace
{
// The prefixes meta and m are bound to the same namespace, so a case can show that elements are
// matched by namespace. Two elements are left open here, and metaClose ends both.
const char* const metaOpen =
    R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" )"
    R"(xmlns:meta="urn:oasis:names:tc:opendocument:xmlns:meta:1.0" xmlns:dc="http://purl.org/dc/elements/1.1/" )"
    R"(xmlns:m="urn:oasis:names:tc:opendocument:xmlns:meta:1.0"><office:meta>)";
const char* const metaClose = "</office:meta></office:document-meta>";

// Each call has its own folder, removed after the values have been copied into the returned map,
// so no case sees the file of another.
CValues ReadMeta(const std::string& children)
{
    const CTempFolder folder;
    return Values(*COpenOfficeMetadata().ReadOdfMeta(folder.Write(u"meta.xml", Korv::CString(metaOpen + children + metaClose))));
}
} // namespace

// LibreOffice's meta part, made from fields.fodt; the times as /usr/bin/python3 counts them:
// ((datetime(2019,2,3,4,5,6) - datetime(1601,1,1)).total_seconds() * 10**7, and so on.
TEST(OpenOfficeMetadata, PackageWrittenByAnotherOfficeSuite)
{
    // The appname key must exist, but its text is not compared, as it depends on the program that
    // wrote the fixture. User fields are converted by their declared type: the date in Deadline
    // becomes ticks (2020-12-31) and the duration in Effort becomes 108000000000, three hours,
    // while the number and the boolean keep their text.
    CValues values = Values(*COpenOfficeMetadata().ReadOdfMetaFromPackage(Fixture("metadata/fields.odt")));
    EXPECT_TRUE(values.count("appname"));
    values.erase("appname");
    EXPECT_EQ(values, (CValues{
                          {"title", "Field Notes"},
                          {"subject", "Survey of the north shore"},
                          {"description", "Notes taken during the survey"},
                          {"keywords", "survey"},
                          {"creator", "Carla Author"},
                          {"lastauthor", "Dan Reviser"},
                          {"created", "131936403060000000"},
                          {"lastsaved", "132386730110000000"},
                          {"lastprinted", "132387696000000000"},
                          {"printedby", "Eve Printer"},
                          {"revisionnumber", "3"},
                          {"edittime", "81000000000"}, // 2 h 15 min after the zero time
                          {"user:Project", "Apollo"},
                          {"user:Budget", "1250.5"},
                          {"user:Deadline", "132538464000000000"},
                          {"user:Approved", "true"},
                          {"user:Effort", "108000000000"},
                      }));
}

// Dates and durations as the reader answers them; what does not parse is left out, and the rest
// of the part is still read.
TEST(OpenOfficeMetadata, DateAndDurationForms)
{
    // A date with a time but no zone is read as UTC, so the first and fourth cases agree; the
    // Office Open XML reader refuses that form. Offsets may cross midnight: 23:00-05:30 is 04:30
    // on the next day. P1DT1S is 86401 seconds, or 864010000000 ticks. Types other than date and
    // time are not parsed, so a float that is no number is stored as written.
    const struct
    {
        const char* type;
        const char16_t* value;
        const char16_t* answer; // null: not stored
    } cases[] = {
        {"date", u"2008-12-31T23:59:59.99", u"128752415999900000"},
        {"date", u"2008-12-31T10:00:00+02:00", u"128751840000000000"},
        {"date", u"2008-12-31T23:00:00-05:30", u"128752578000000000"},
        {"date", u"2008-12-31T23:59:59.99Z", u"128752415999900000"},
        {"date", u"2008-12-31", u"128751552000000000"},
        {"date", u" 2008-12-31 ", u"128751552000000000"},
        {"date", u"2008-12-31T23", nullptr},
        {"date", u"2008-12", nullptr},
        {"date", u"2008-02-30", nullptr},
        {"date", u"yesterday", nullptr},
        {"date", u"1600-12-31", nullptr}, // before the FILETIME origin
        {"time", u"PT1H30M", u"54000000000"},
        {"time", u"P1DT1S", u"864010000000"},
        {"time", u"PT1H30X", nullptr},
        {"time", u"90", nullptr},
        {"float", u"not a number", u"not a number"},
        {"string", u"2008-12-31", u"2008-12-31"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " " + CUnicodeString(c.value).ToUtf8());
        CUnicodeString value = c.value;
        const bool stored = COpenOfficeMetadata::ConvertOdfTypedValue(CUnicodeString::FromAscii(c.type), value);
        EXPECT_EQ(stored, c.answer != nullptr);
        // A refused value is dropped by the caller, so what the argument then holds is not
        // checked.
        if (c.answer)
        {
            EXPECT_EQ(value, c.answer);
        }
    }
    // A date and a duration that do not parse cost only their own keys; the title between them is
    // still read.
    EXPECT_EQ(ReadMeta("<meta:creation-date>2008-12-31T23</meta:creation-date><dc:title>T</dc:title>"
                       "<meta:editing-duration>soon</meta:editing-duration>"),
              (CValues{{"title", "T"}}));
}

TEST(OpenOfficeMetadata, ElementsAndUserFields)
{
    // The creator key comes from meta:initial-creator, while dc:creator names the last author.
    // Element names are case-sensitive here, unlike in the Office Open XML reader. A user field
    // without a type is taken as text, and one with an empty name or no text gives no key.
    const struct
    {
        const char* what;
        std::string children;
        CValues values;
    } cases[] = {
        {"initial creator and creator", "<meta:initial-creator>A</meta:initial-creator><dc:creator>B</dc:creator>",
         {{"creator", "A"}, {"lastauthor", "B"}}},
        {"names through the namespace, not the prefix", "<m:keyword>k</m:keyword>", {{"keywords", "k"}}},
        {"the last keyword wins", "<meta:keyword>a</meta:keyword><meta:keyword>b</meta:keyword>", {{"keywords", "b"}}},
        {"wrong case has no key", "<meta:Keyword>k</meta:Keyword>", {}},
        {"empty value", "<dc:title></dc:title>", {}},
        {"grandchildren are not visited", "<meta:x><dc:title>T</dc:title></meta:x>", {}},
        {"field without a type", R"(<meta:user-defined meta:name="Project">Apollo</meta:user-defined>)",
         {{"user:Project", "Apollo"}}},
        {"date field", R"(<meta:user-defined meta:name="Due" meta:value-type="date">2008-12-31</meta:user-defined>)",
         {{"user:Due", "128751552000000000"}}},
        {"bad date field skipped", R"(<meta:user-defined meta:name="Due" meta:value-type="date">soon</meta:user-defined>)", {}},
        {"boolean field", R"(<meta:user-defined meta:name="Ok" meta:value-type="boolean">false</meta:user-defined>)",
         {{"user:Ok", "false"}}},
        {"empty name", R"(<meta:user-defined meta:name="">x</meta:user-defined>)", {}},
        {"empty text", R"(<meta:user-defined meta:name="Empty"/>)", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ReadMeta(c.children), c.values);
    }
    // An absent meta:name attribute fails the whole read, whereas an empty one only drops the
    // field.
    ExpectCheck([] { ReadMeta("<meta:user-defined>x</meta:user-defined>"); }, ERR_XML_ERROR);
}

TEST(OpenOfficeMetadata, PartsThatAreRefused)
{
    const CTempFolder folder;
    // A wrong root, by name or by namespace, means a corrupt file. A right root without its
    // office:meta child is an XML error, the same answer as for markup that breaks off.
    const struct
    {
        const char* what;
        std::string xml;
        Korv::CError error;
    } cases[] = {
        {"content root", R"(<office:document-content xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>)",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"root in another namespace", R"(<office:document-meta xmlns:office="urn:example:other"><office:meta/></office:document-meta>)",
         Quillex::ERR_QLX_FILE_CORRUPT},
        {"no office:meta", R"(<office:document-meta xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"/>)",
         ERR_XML_ERROR},
        {"malformed", "<office:document-meta", ERR_XML_ERROR},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ExpectCheck([&] { COpenOfficeMetadata().ReadOdfMeta(folder.Write(u"meta.xml", Korv::CString(c.xml))); }, c.error);
    }
    EXPECT_THROW(COpenOfficeMetadata().ReadOdfMeta(folder.File(u"missing.xml")), Korv::CFileException);

    // A sound ZIP archive that has content but no meta.xml: the package opens, and the absent part
    // is reported as a corrupt file.
    const CUnicodeString package = folder.File(u"nometa.odt");
    Zlib::CZipArchive zip;
    zip.Create(package);
    zip.AddData(u"mimetype", Korv::CString("application/vnd.oasis.opendocument.text"));
    zip.AddData(u"content.xml", Korv::CString("<x/>"));
    // The archive has to be closed before it is read, since its directory is written at the end.
    zip.Close();
    ExpectCheck([&] { COpenOfficeMetadata().ReadOdfMetaFromPackage(package); }, Quillex::ERR_QLX_FILE_CORRUPT);
}
