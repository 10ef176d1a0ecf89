// Opening and saving packages in both forms: round trips of real packages, untouched entries'
// compressed bytes, hostile archives and flat files.
#include "oxml/package.h"
#include "oxml/xmlpackage.h"

#include "frameworktestsupport.h"

#include <korv/tempfile.h>
#include <packwell/limits.h>
#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

#include <fstream>
#include <libxml/c14n.h>
#include <libxml/parser.h>
#include <sys/stat.h>
#include <zip.h>

#include <map>

namespace
{
using Korv::CUnicodeString;
using FrameworkTests::ExpectCheck;
namespace FS = Korv::FileSystem;

// Both forms are kept because equal data doesn't prove that an entry was copied: packing it again
// may give other compressed bytes for the same content.
struct CRawEntry
{
    std::string compressed; // the entry's bytes as stored
    std::string data;       // inflated
};

// Every file entry of a zip, read with libzip itself.
std::map<std::string, CRawEntry> ReadZip(const CUnicodeString& path)
{
    std::map<std::string, CRawEntry> entries;
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_RDONLY, &error);
    // EXPECT and a separate return, because an ASSERT can't be used in a function that returns a
    // value.
    EXPECT_NE(zip, nullptr);
    if (!zip)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i)
    {
        const std::string name = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        // Folder entries end in a slash and have no data to compare.
        if (name.ends_with("/"))
            continue;
        // Each entry is read twice: with ZIP_FL_COMPRESSED libzip hands out the bytes as stored,
        // with no flag it inflates them.
        for (zip_flags_t flags : {zip_flags_t{ZIP_FL_COMPRESSED}, zip_flags_t{0}})
        {
            zip_file_t* file = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), flags);
            std::string bytes;
            char buffer[8192];
            // zip_fread returns 0 at the end and -1 on failure, and both end the loop. If the
            // entry could not be opened, file is null, the loop body doesn't run and the bytes
            // stay empty.
            for (zip_int64_t n; file && (n = zip_fread(file, buffer, sizeof buffer)) > 0;)
                bytes.append(buffer, static_cast<size_t>(n));
            if (file)
                zip_fclose(file);
            (flags ? entries[name].compressed : entries[name].data) = bytes;
        }
    }
    // Closes the archive without writing anything, which suits one opened only for reading.
    zip_discard(zip);
    return entries;
}

// One entry for WriteZip. With link set, data is the path that the symbolic link points to.
struct CZipEntrySpec
{
    std::string name;
    std::string data;
    bool link = false;
};

// The ASSERTs here leave only this function; a caller goes on after a failure, though the test is
// already marked as failed.
void WriteZip(const CUnicodeString& path, const std::vector<CZipEntrySpec>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(path.ToUtf8().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const CZipEntrySpec& entry : entries)
    {
        // The final 0 keeps ownership of the buffer with the caller. libzip reads it only in
        // zip_close, so the entries must live and stay unchanged until then.
        zip_source_t* source = zip_source_buffer(zip, entry.data.data(), entry.data.size(), 0);
        // With ZIP_FL_OVERWRITE a repeated name replaces the earlier entry, so this function can't
        // produce two entries of one name; WriteZipWithTwins does that.
        const zip_int64_t index = zip_file_add(zip, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        ASSERT_GE(index, 0) << entry.name;
        // For entries marked as Unix, the file mode sits in the upper 16 bits of the external
        // attributes: S_IFLNK | 0777 is 0xA1FF, stored as 0xA1FF0000. The cast to unsigned comes
        // before the shift, which would overflow a signed int.
        if (entry.link)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    // The archive is written only now, so this result also covers errors in reading the sources.
    ASSERT_EQ(zip_close(zip), 0);
}

// The canonical form of an XML text, for comparing parts written by different writers.
std::string Canonical(const std::string& xml)
{
    // XML_PARSE_NONET keeps the parser from fetching anything over the network.
    xmlDocPtr doc = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
    EXPECT_NE(doc, nullptr);
    if (!doc)
        return {};
    xmlChar* out = nullptr;
    // Canonical XML settles attribute order, quotes and empty elements, so <a b='1'/> and <a
    // b="1"></a> come out the same. Text, including white space between elements, still counts.
    // The 0 before the last argument leaves comments out, and a negative result means failure.
    const int n = xmlC14NDocDumpMemory(doc, nullptr, XML_C14N_1_0, nullptr, 0, &out);
    std::string text = n >= 0 ? std::string(reinterpret_cast<const char*>(out), static_cast<size_t>(n)) : "";
    // The buffer was allocated by libxml2 and has to go back through its own free function.
    xmlFree(out);
    xmlFreeDoc(doc);
    return text;
}

// Paths below the fixtures folder. The tests that loop over this list skip a file that is not
// there, and open all of them as zip packages whatever the extension.
const char* const realPackages[] = {"oxml/text.docx", "oxml/sheet.xlsx", "oxml/slides.pptx", "oxml/python.docx",
                                    "oxml/python.xlsx"};

class Package : public ::testing::Test
{
protected:
    // Tests that delete or replace their source work on a copy, so the shared fixture stays as it
    // is.
    CUnicodeString Copy(const char* fixture, const char16_t* name)
    {
        const CUnicodeString path = folder.File(name);
        FS::Copy(FrameworkTests::Fixture(fixture), path);
        return path;
    }
    FrameworkTests::CTempFolder folder;
};

// Opens, saves and compares entry by entry. The source is deleted while the package is open, so
// what Save writes can't come from opening the path again.
TEST_F(Package, ZipRoundTripKeepsUntouchedEntries)
{
    for (const char* fixture : realPackages)
    {
        if (!OXml::PartFileExists(FrameworkTests::Fixture(fixture)))
            continue;
        const CUnicodeString source = Copy(fixture, u"source.zip");
        const CUnicodeString target = folder.File(u"out/saved.zip");
        FS::MakeDir(folder.File(u"out")); // Save never makes a missing folder
        {
            OXml::CPackage package(source, OXml::CPackage::zipKind);
            FS::Remove(source); // the package keeps reading its source archive
            package.SaveParts();
            package.Save(target, OXml::CPackage::zipKind);
        }
        // Taken from the fixture, as the working copy is gone by now.
        const auto before = ReadZip(FrameworkTests::Fixture(fixture));
        const auto after = ReadZip(target);
        // The same number of entries, together with each old name being found below, means the two
        // sets of names are equal.
        ASSERT_EQ(before.size(), after.size()) << fixture;
        for (const auto& [name, entry] : before)
        {
            ASSERT_TRUE(after.contains(name)) << fixture << " " << name;
            // SaveParts rewrites the content types; everything else is untouched.
            if (name == "[Content_Types].xml")
                continue;
            // EXPECT_TRUE on a comparison, not EXPECT_EQ, keeps a failure from printing whole
            // binary parts.
            EXPECT_TRUE(after.at(name).data == entry.data) << fixture << " " << name;
            // Equal compressed bytes show that the entry was carried over as stored and not packed
            // again.
            EXPECT_TRUE(after.at(name).compressed == entry.compressed) << fixture << " " << name;
        }
    }
}

// What an importer keeps for the writer: the source's bytes, read through the open package even when
// the file is gone, once; a package without a source keeps nothing.
TEST_F(Package, KeptSourceIsTheSourceBytesReadOnce)
{
    const CUnicodeString source = Copy("oxml/text.docx", u"source.zip");
    // Read before the source is deleted, to have something to compare the kept bytes with.
    const Korv::CString bytes = FrameworkTests::ReadFile(source);
    OXml::CPackage package(source, OXml::CPackage::zipKind);
    FS::Remove(source);
    const Korv::CPtr<Quillex::CFileStorage> kept = package.GetPartFiles().KeepSource();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept->bytes.Data()), static_cast<size_t>(kept->bytes.GetSize())),
              bytes.Std());
    // The same pointer, not just equal bytes: the second call returns the storage made by the
    // first, and GetSourceCopy hands out that one too.
    EXPECT_EQ(package.GetPartFiles().KeepSource().Get(), kept.Get());
    EXPECT_EQ(package.GetPartFiles().GetSourceCopy().Get(), kept.Get());
    // A package made from nothing has no source archive, so the answer is null and not an empty
    // storage.
    EXPECT_EQ(OXml::CPackage().GetPartFiles().KeepSource(), nullptr);
}

// Covers the three ways in which a saved package can differ from its source: a rewritten
// relationships part, an added image and a removed part.
TEST_F(Package, ChangedNewAndVanishedFiles)
{
    const CUnicodeString source = Copy("oxml/text.docx", u"source.docx");
    const CUnicodeString target = folder.File(u"saved.docx");
    {
        OXml::CPackage package(source, OXml::CPackage::zipKind);
        const CUnicodeString folderPath = package.GetFolder();
        // The relationships that belong to word/document.xml. Targets are relative to that part's
        // folder, so "media/image1.png" becomes word/media/image1.png in the package.
        OXml::CRelationships document(FS::MergePath(folderPath, u"word/document.xml"), OXml::CRelationships::partLevel,
                                      folderPath);
        const CUnicodeString image = package.CreatePart(document, u"media/image1.png",
                                                        u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image",
                                                        u"image/png");
        EXPECT_EQ(image, FS::MergePath(folderPath, u"word/media/image1.png"));
        OXml::WritePartFile(image, "PNG");
        // CreatePart refuses a name that is already taken, here by the image written just above.
        EXPECT_THROW(package.CreatePart(document, u"media/image1.png", u"t", u"image/png"), Korv::CFileException);
        // Has to come before the package is saved: the new relationship is looked for in
        // word/_rels/document.xml.rels of the result.
        document.Save();
        OXml::RemovePartFile(FS::MergePath(folderPath, u"docProps/app.xml"));
        package.SaveParts();
        package.Save(target, OXml::CPackage::zipKind);
    }
    const auto after = ReadZip(target);
    EXPECT_FALSE(after.contains("docProps/app.xml"));
    EXPECT_EQ(after.at("word/media/image1.png").data, "PNG");
    EXPECT_NE(after.at("word/_rels/document.xml.rels").data.find("media/image1.png"), std::string::npos);
    // Opening the result again shows that the image's content type was saved with it. The part's
    // path is built from the new package's GetFolder, since content types are asked for by full
    // path.
    OXml::CPackage again(target, OXml::CPackage::zipKind);
    EXPECT_EQ(again.GetContentTypes().GetPartContentType(FS::MergePath(again.GetFolder(), u"word/media/image1.png")),
              u"image/png");
}

// Sends each package from zip to flat and back to zip, then compares names, content types and data
// with the fixture. Unlike the plain zip round trip, every part is unpacked and written anew here,
// so compressed bytes are not compared.
TEST_F(Package, ZipFlatZipKeepsPartsAndTypes)
{
    for (const char* fixture : realPackages)
    {
        if (!OXml::PartFileExists(FrameworkTests::Fixture(fixture)))
            continue;
        // Both names are used again for each fixture, so Save replaces the files of the round
        // before.
        const CUnicodeString flat = folder.File(u"package.xml");
        const CUnicodeString zip = folder.File(u"again.zip");
        std::map<std::string, std::string> types;
        {
            OXml::CPackage package(FrameworkTests::Fixture(fixture), OXml::CPackage::zipKind);
            package.Save(flat, OXml::CPackage::flatKind);
        }
        {
            OXml::CPackage package(flat, OXml::CPackage::flatKind);
            package.Save(zip, OXml::CPackage::zipKind);
        }
        OXml::CPackage original(FrameworkTests::Fixture(fixture), OXml::CPackage::zipKind);
        OXml::CPackage again(zip, OXml::CPackage::zipKind);
        const auto before = ReadZip(FrameworkTests::Fixture(fixture));
        const auto after = ReadZip(zip);
        ASSERT_EQ(before.size(), after.size()) << fixture;
        for (const auto& [name, entry] : before)
        {
            ASSERT_TRUE(after.contains(name)) << fixture << " " << name;
            if (name == "[Content_Types].xml")
                continue;
            const CUnicodeString part = CUnicodeString::FromUtf8(name);
            // The two packages have different folders; the same part name must be joined to the
            // folder of the package that is asked.
            const CUnicodeString type =
                original.GetContentTypes().GetPartContentType(FS::MergePath(original.GetFolder(), part));
            EXPECT_EQ(again.GetContentTypes().GetPartContentType(FS::MergePath(again.GetFolder(), part)), type)
                << fixture << " " << name;
            // XML parts are embedded in the flat file as elements and written out again, so only
            // their canonical form has to survive. Other parts travel as Base64 and must return
            // byte for byte.
            if (type.Find(u"xml") >= 0)
                EXPECT_EQ(Canonical(after.at(name).data), Canonical(entry.data)) << fixture << " " << name;
            else
                EXPECT_TRUE(after.at(name).data == entry.data) << fixture << " " << name;
        }
    }
}

// The flat files that the fixture script wrote unpack to the same parts as their zip packages.
TEST_F(Package, ScriptFlatFilesUnpackLikeTheirZips)
{
    for (const char* name : {"text"})
    {
        const std::string base = std::string("oxml/") + name;
        const CUnicodeString flatPath = FrameworkTests::Fixture((base + ".flat.xml").c_str());
        // This fixture is required, so a missing file fails the test here and is not skipped.
        ASSERT_TRUE(OXml::PartFileExists(flatPath)) << base;
        OXml::CPackage flat(flatPath, OXml::CPackage::flatKind);
        const auto zip = ReadZip(FrameworkTests::Fixture((base + (name == std::string("text") ? ".docx" : ".pptx")).c_str()));
        // Starts from the zip's entries: each must exist in the unpacked flat package, but extra
        // parts there would go unnoticed.
        for (const auto& [entry, raw] : zip)
        {
            if (entry == "[Content_Types].xml")
                continue;
            const CUnicodeString path = FS::MergePath(flat.GetFolder(), CUnicodeString::FromUtf8(entry));
            ASSERT_TRUE(OXml::PartFileExists(path)) << entry;
            const std::string bytes = OXml::ReadPartFile(path).Std();
            // XML is compared in canonical form because the script and the packer may write the
            // same element differently.
            if (flat.GetContentTypes().GetPartContentType(path).Find(u"xml") >= 0)
                EXPECT_EQ(Canonical(bytes), Canonical(raw.data)) << entry;
            else
                EXPECT_TRUE(bytes == raw.data) << entry;
        }
    }
}

// Base64 is broken into lines of 76 characters, which hold 57 bytes. So 57 bytes fill exactly one
// line, 58 need 80 characters and thus a second line, and an empty part has no line at all.
TEST_F(Package, BinaryPartLines)
{
    struct Case
    {
        size_t size;
        size_t lines;
    } cases[] = {{0, 0}, {57, 1}, {58, 2}};
    for (const Case& c : cases)
    {
        // Built from nothing, without a source file; the part is written into the package's folder
        // and then given its type.
        OXml::CPackage package;
        const CUnicodeString part = FS::MergePath(package.GetFolder(), u"media/blob.bin");
        const std::string bytes(c.size, 'x');
        OXml::WritePartFile(part, bytes);
        package.GetContentTypes().SetPartContentType(part, u"application/octet-stream");
        package.SaveParts();
        const CUnicodeString flat = folder.File(u"flat.xml");
        package.Save(flat, OXml::CPackage::flatKind);
        const std::string text = OXml::ReadPartFile(flat).Std();
        const size_t open = text.find("<pkg:binaryData>");
        const size_t close = text.find("</pkg:binaryData>");
        // An empty part may be written as a self-closing element. The opening tag is not found
        // then, so substr must not be reached with that position.
        const bool empty = text.find("<pkg:binaryData/>") != std::string::npos;
        // 16 is the length of "<pkg:binaryData>", so the body begins right behind the tag.
        const std::string body = empty ? "" : text.substr(open + 16, close - open - 16);
        size_t breaks = 0;
        // A carriage return in XML text can be written as a character reference or raw. The two
        // loops count one spelling each, and no break matches both.
        for (size_t at = body.find("&#13;\n"); at != std::string::npos; at = body.find("&#13;\n", at + 1))
            ++breaks;
        for (size_t at = body.find("\r\n"); at != std::string::npos; at = body.find("\r\n", at + 1))
            ++breaks;
        // Breaks stand between lines, so there is one line more than breaks: no break for 57
        // bytes, one for 58. An empty body counts as no lines.
        EXPECT_EQ(body.empty() ? 0 : breaks + 1, c.lines) << c.size << ": " << body;
        EXPECT_NE(text.find("pkg:compression=\"store\""), std::string::npos);
        // And back, byte for byte.
        OXml::CPackage again(flat, OXml::CPackage::flatKind);
        const CUnicodeString back = FS::MergePath(again.GetFolder(), u"media/blob.bin");
        EXPECT_TRUE(OXml::ReadPartFile(back).Std() == bytes) << c.size;
    }
}

// Feeds small flat files to the content type probe and to the package itself. The two may
// disagree: a file without an officeDocument relationship opens normally, though the probe finds
// no main part.
TEST_F(Package, FlatStructure)
{
    const std::string head = "<pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>";
    const std::string rels =
        "<pkg:part pkg:name='/_rels/.rels' pkg:contentType='application/vnd.openxmlformats-package.relationships+xml'>"
        "<pkg:xmlData><Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
        "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'"
        " Target='word/document.xml'/></Relationships></pkg:xmlData></pkg:part>";
    // The space and the processing instruction before the root are deliberate input: unpacking has
    // to keep the instruction and drop the space.
    const std::string main = "<pkg:part pkg:name='/word/document.xml' pkg:contentType='x/main+xml'><pkg:xmlData>"
                             " <?keep me?> <w:document xmlns:w='urn:w'/></pkg:xmlData></pkg:part>";
    struct Case
    {
        const char* what;
        std::string xml;
        const char16_t* error; // null: opens
        // Empty when the probe must return false. When it is set, the case also has a
        // word/document.xml whose content is checked.
        const char16_t* detected;
    } cases[] = {
        {"main part after the relationships", head + rels + main + "</pkg:package>", nullptr, u"x/main+xml"},
        {"main part before the relationships", head + main + rels + "</pkg:package>", nullptr, u"x/main+xml"},
        {"no officeDocument relationship", head + main + "</pkg:package>", nullptr, u""},
        {"two elements in xmlData",
         head + "<pkg:part pkg:name='/a.xml' pkg:contentType='application/xml'><pkg:xmlData><a/><b/></pkg:xmlData>"
                "</pkg:part></pkg:package>",
         u"ERR_QLX_FILE_CORRUPT", u""},
        {"two data elements",
         head + "<pkg:part pkg:name='/a.bin' pkg:contentType='x/y'><pkg:binaryData>AAAA</pkg:binaryData>"
                "<pkg:binaryData>AAAA</pkg:binaryData></pkg:part></pkg:package>",
         u"ERR_QLX_FILE_CORRUPT", u""},
        {"bad Base64",
         head + "<pkg:part pkg:name='/a.bin' pkg:contentType='x/y'><pkg:binaryData>AAA</pkg:binaryData></pkg:part>"
                "</pkg:package>",
         u"ERR_QLX_FILE_CORRUPT", u""},
        {"Base64 lines in one text run",
         head + "<pkg:part pkg:name='a.bin' pkg:contentType='x/y'><pkg:binaryData>AA\r\n  AA\nAAAA</pkg:binaryData>"
                "</pkg:part></pkg:package>",
         nullptr, u""},
        {"part outside a package", "<pkg:part xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'/>",
         u"ERR_QLX_FILE_CORRUPT", u""},
        {"unknown element", head + "<foo/></pkg:package>", u"ERR_QLX_FILE_CORRUPT", u""},
        {"missing content type", head + "<pkg:part pkg:name='/a.xml'/></pkg:package>", u"ERR_XML_ERROR", u""},
        {"malformed", head + "<pkg:part", u"ERR_XML_ERROR", u""},
    };
    for (const Case& c : cases)
    {
        const CUnicodeString path = folder.Write(u"flat.xml", Korv::CString(c.xml));
        CUnicodeString type;
        // The probe runs on the damaged files too and must answer false there without raising,
        // since this call stands outside the try.
        EXPECT_EQ(GetFlatPackageMainContentType(path, type), !CUnicodeString(c.detected).IsEmpty()) << c.what;
        EXPECT_EQ(type, c.detected) << c.what;
        try
        {
            OXml::CPackage package(path, OXml::CPackage::flatKind);
            // Reached only if the package opened, so a case that expects an error fails here.
            EXPECT_EQ(c.error, nullptr) << c.what;
            if (c.detected[0])
            {
                const std::string part =
                    OXml::ReadPartFile(FS::MergePath(package.GetFolder(), u"word/document.xml")).Std();
                // The instruction and w:document stand side by side, without the space that
                // separated them in the input.
                EXPECT_NE(part.find("<?keep me?><w:document"), std::string::npos) << part;
                EXPECT_EQ(package.GetContentTypes().GetPartContentType(
                              FS::MergePath(package.GetFolder(), u"word/document.xml")),
                          u"x/main+xml");
                // The flat file has no such part; its content types are written on each pkg:part.
                // The package makes the file from them when it opens.
                EXPECT_TRUE(OXml::PartFileExists(FS::MergePath(package.GetFolder(), u"[Content_Types].xml")));
            }
        }
        catch (const Korv::CCheckException& e)
        {
            // When no error was expected, the id is compared with an empty string, so the failure
            // message shows which error came.
            EXPECT_EQ(e.ErrorId(), c.error ? c.error : u"") << c.what;
        }
    }
}

// Tries names, links, sizes and relationship targets that reach beyond the package. Three things
// are checked throughout: nothing appears outside the package's folder, a refused entry is missing
// for readers, and it isn't saved either.
TEST_F(Package, HostileInput)
{
    // The folder that the climbing names aim at. It starts empty and must still be empty after
    // each case.
    const CUnicodeString canary = folder.File(u"canary");
    FS::MakeDir(canary);
    // The archive lies next to the canary folder, not in it, so it isn't counted among the files
    // found there.
    const CUnicodeString zipPath = FS::CombinePath(canary, u"../hostile.zip");
    // Declares a main part that no case supplies, so the probe must return false whatever the
    // relationships say.
    const std::string types =
        "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'>"
        "<Default Extension='xml' ContentType='application/xml'/>"
        "<Override PartName='/word/document.xml' ContentType='x/main+xml'/></Types>";
    // The mode is pasted straight behind the closing quote of Target, so it must begin with a
    // space.
    auto rels = [](const std::string& target, const char* mode = "")
    {
        return std::string("<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'>"
                           "<Relationship Id='rId1' Type='http://schemas.openxmlformats.org/officeDocument/2006/"
                           "relationships/officeDocument' Target='") +
               target + "'" + mode + "/></Relationships>";
    };
    std::vector<CZipEntrySpec> many;
    // Empty entries with names that all differ, p0 to p10000, so their number is the only thing
    // wrong with the archive.
    for (int i = 0; i < 10001; ++i)
        many.push_back({"p" + std::to_string(i), ""});
    struct Case
    {
        const char* what;
        std::vector<CZipEntrySpec> entries;
        const char16_t* openError; // null: opens
        // Null where no entry is expected to be refused.
        const char* missing;       // an entry that must not be in the folder
    } cases[] = {
        {"zip-slip names",
         {{"[Content_Types].xml", types}, {"../canary/evil.txt", "x"}, {"/abs/evil.txt", "x"},
          {"word/../../canary/evil2.txt", "x"}, {"a\\..\\..\\evil3.txt", "x"}},
         nullptr, "evil.txt"},
        {"a link entry", {{"[Content_Types].xml", types}, {"word/link", "../../canary", true}}, nullptr, "word/link"},
        {"a ratio bomb",
         {{"[Content_Types].xml", types},
          {"word/bomb.bin", std::string(static_cast<size_t>(Zlib::Limits::zipEntryRatioCheckSize) + (1 << 20), '\0')}},
         nullptr, "word/bomb.bin"},
        {"10,001 entries", many, u"ERR_QLX_FILE_CORRUPT", nullptr},
        {"a target climbing out", {{"[Content_Types].xml", types}, {"_rels/.rels", rels("../../x")}}, nullptr, nullptr},
        {"an absolute target", {{"[Content_Types].xml", types}, {"_rels/.rels", rels("/etc/passwd")}}, nullptr, nullptr},
        {"an external file target",
         {{"[Content_Types].xml", types}, {"_rels/.rels", rels("file:///etc/passwd", " TargetMode='External'")}},
         nullptr, nullptr},
    };
    // The bomb case holds 1 MiB of zeros more than the size from which the ratio is checked. Zeros
    // shrink to almost nothing, so the entry exceeds any ordinary ratio.
    for (const Case& c : cases)
    {
        WriteZip(zipPath, c.entries);
        try
        {
            OXml::CPackage package(zipPath, OXml::CPackage::zipKind);
            EXPECT_EQ(c.openError, nullptr) << c.what;
            // The main part is missing whatever the target says, and no outside file is named.
            CUnicodeString type;
            EXPECT_FALSE(GetZipPackageMainContentType(zipPath, type)) << c.what;
            // Empty if there is no such relationship or the target was not accepted; otherwise it
            // has to lie inside the package's folder, even for "../../x" or "/etc/passwd".
            const CUnicodeString target = package.GetPackageRelationships().FindTargetByType(
                u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument");
            EXPECT_TRUE(target.IsEmpty() || FS::IsInsideFolder(package.GetFolder(), target)) << c.what;
            if (!target.IsEmpty())
            {
                EXPECT_FALSE(OXml::PartFileExists(target)) << c.what;
            }
            if (c.missing)
            {
                // Found damaged when read, then missing for every reader.
                EXPECT_THROW(OXml::ReadPartFile(FS::MergePath(package.GetFolder(), CUnicodeString::FromUtf8(c.missing))),
                             Korv::CFileException)
                    << c.what;
                // Comes after the failed read on purpose: the bomb is recognised only when its
                // data is asked for, and from then on the part counts as missing.
                EXPECT_FALSE(OXml::PartFileExists(FS::MergePath(package.GetFolder(), CUnicodeString::FromUtf8(c.missing))))
                    << c.what;
            }
            // The zip form carries a bomb through untouched; refused entries stay out.
            package.Save(folder.File(u"saved.zip"), OXml::CPackage::zipKind);
            const auto saved = ReadZip(folder.File(u"saved.zip"));
            EXPECT_FALSE(saved.contains("../canary/evil.txt")) << c.what;
            EXPECT_FALSE(saved.contains("word/link")) << c.what;
            if (std::string(c.what) == "a ratio bomb")
            {
                EXPECT_TRUE(saved.contains("word/bomb.bin"));
                // The flat form needs the inflated bytes for its Base64, so here the bomb can't
                // simply be copied along and saving raises.
                ExpectCheck([&] { package.Save(folder.File(u"saved.xml"), OXml::CPackage::flatKind); },
                            Quillex::ERR_QLX_FILE_CORRUPT);
            }
        }
        catch (const Korv::CCheckException& e)
        {
            EXPECT_EQ(e.ErrorId(), c.openError ? c.openError : u"") << c.what;
        }
        // Searches recursively and for folders too, so a stray empty directory is noticed as well.
        EXPECT_TRUE(FS::GetFilesInDirEx(canary, u"*", FS::filesFlag | FS::foldersFlag | FS::recursiveFlag).GetSize() == 0)
            << c.what;
        EXPECT_FALSE(OXml::PartFileExists(folder.File(u"evil.txt"))) << c.what;
    }
    // Flat part names are checked like zip entry names.
    for (const char* name : {"/../canary/x.bin", "a/../../canary/x.bin", "\\x.bin", "C:/x.bin", "/", "word/"})
    {
        // AAAA is valid Base64, so the name is the only reason for refusal: climbing paths, a
        // backslash, a drive letter, no name at all, or a folder.
        const std::string xml = std::string("<pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>"
                                            "<pkg:part pkg:name='") +
                                name + "' pkg:contentType='x/y'><pkg:binaryData>AAAA</pkg:binaryData></pkg:part></pkg:package>";
        // The same file as the one folder.Write makes on the next line, reached by way of the
        // canary folder.
        const CUnicodeString path = FS::CombinePath(canary, u"../flat.xml");
        folder.Write(u"flat.xml", Korv::CString(xml));
        ExpectCheck([&] { OXml::CPackage package(path, OXml::CPackage::flatKind); }, Quillex::ERR_QLX_FILE_CORRUPT);
        EXPECT_EQ(FS::GetFilesInDirEx(canary).GetSize(), 0) << name;
    }
}

// The probe reports the main part's content type, and false with an empty type if there is none.
// The flat ODF text is not a zip at all and gives false, not an error.
TEST_F(Package, ZipProbe)
{
    struct Case
    {
        const char* fixture;
        const char16_t* type;
    } cases[] = {
        {"oxml/text.docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"},
        {"oxml/sheet.xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"},
        {"oxml/slides.pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml"},
        {"oxml/text.fodt", u""},
    };
    for (const Case& c : cases)
    {
        CUnicodeString type;
        EXPECT_EQ(GetZipPackageMainContentType(FrameworkTests::Fixture(c.fixture), type), c.type[0] != 0) << c.fixture;
        EXPECT_EQ(type, c.type) << c.fixture;
    }
    const CUnicodeString noTypes = folder.File(u"notypes.zip");
    // A readable zip with an empty relationships part and no [Content_Types].xml, so there is
    // nothing from which to find a main part.
    WriteZip(noTypes, {{"_rels/.rels", "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/>"}});
    CUnicodeString type;
    EXPECT_FALSE(GetZipPackageMainContentType(noTypes, type));
    // It still opens: the content types start anew.
    OXml::CPackage package(noTypes, OXml::CPackage::zipKind);
    // Content types started anew already give application/xml for the xml extension, without any
    // entry in the file.
    EXPECT_EQ(package.GetContentTypes().GetPartContentType(FS::MergePath(package.GetFolder(), u"a.xml")),
              u"application/xml");
}

// A zip whose entries named "twin" become the same name, which libzip itself would not write:
// the names are patched in the file's bytes, local headers and central directory alike.
void WriteZipWithTwins(const CUnicodeString& path, const std::string& name, std::vector<CZipEntrySpec> entries)
{
    // The placeholders are as long as the real name, so every offset and length in the archive
    // stays right after the patch. For "word/document.xml" they are "word/document.xm#" and
    // "word/document.xm%".
    const std::string first = name.substr(0, name.size() - 1) + "#";
    const std::string second = name.substr(0, name.size() - 1) + "%";
    // The data tells the twins apart: "first" gets the first placeholder, anything else the
    // second.
    for (CZipEntrySpec& entry : entries)
        if (entry.name == "twin")
            entry.name = entry.data == "first" ? first : second;
    WriteZip(path, entries);
    std::string bytes = OXml::ReadPartFile(path).Std();
    // Each name stands twice in the file, in its local header and in the central directory. The
    // checksums cover the data and not the names, so they remain valid.
    for (const std::string& placeholder : {first, second})
        for (size_t at = bytes.find(placeholder); at != std::string::npos; at = bytes.find(placeholder, at + 1))
            bytes.replace(at, placeholder.size(), name);
    // The temporary stream is closed at the end of this statement, so the file is complete when
    // the function returns.
    std::ofstream(path.ToUtf8(), std::ios::binary | std::ios::trunc) << bytes;
}

// Part names are one name whatever their case: a second part of a name, or one that differs from
// another only in case, is damage in both forms. Names that differ otherwise stay apart.
TEST_F(Package, PartNamesDifferingOnlyInCaseAreDamage)
{
    const std::string types = "<Types xmlns='http://schemas.openxmlformats.org/package/2006/content-types'/>";
    const CUnicodeString zipPath = folder.File(u"case.zip");
    // Here the names differ in case, so libzip writes them as two entries and no patching is
    // needed.
    WriteZip(zipPath, {{"[Content_Types].xml", types}, {"word/document.xml", "<a/>"}, {"WORD/DOCUMENT.XML", "<b/>"}});
    ExpectCheck([&] { OXml::CPackage package(zipPath, OXml::CPackage::zipKind); }, Quillex::ERR_QLX_FILE_CORRUPT);
    for (const char* name : {"word/document.xml", "[Content_Types].xml"})
    {
        // For "[Content_Types].xml" the archive ends up with three entries of that name, as the
        // ordinary one is there too.
        WriteZipWithTwins(zipPath, name, {{"[Content_Types].xml", types}, {"twin", "first"}, {"twin", "second"}});
        ExpectCheck([&] { OXml::CPackage package(zipPath, OXml::CPackage::zipKind); }, Quillex::ERR_QLX_FILE_CORRUPT);
    }
    // The folders differ only in case but the full names also differ in a and b, so the archive
    // must open.
    WriteZip(zipPath, {{"[Content_Types].xml", types}, {"word/a.xml", "<a/>"}, {"Word/b.xml", "<b/>"}});
    {
        OXml::CPackage package(zipPath, OXml::CPackage::zipKind);
        EXPECT_TRUE(OXml::PartFileExists(FS::MergePath(package.GetFolder(), u"Word/b.xml")));
    }
    // The first part is fixed as /word/document.xml; the argument names the second one.
    auto flat = [](const char* second)
    {
        return std::string("<pkg:package xmlns:pkg='http://schemas.microsoft.com/office/2006/xmlPackage'>"
                           "<pkg:part pkg:name='/word/document.xml' pkg:contentType='x/y'><pkg:xmlData><a/>"
                           "</pkg:xmlData></pkg:part><pkg:part pkg:name='") +
               second + "' pkg:contentType='x/y'><pkg:xmlData><b/></pkg:xmlData></pkg:part></pkg:package>";
    };
    folder.Write(u"case.xml", Korv::CString(flat("/Word/Document.XML")));
    ExpectCheck([&] { OXml::CPackage package(folder.File(u"case.xml"), OXml::CPackage::flatKind); },
                Quillex::ERR_QLX_FILE_CORRUPT);
    folder.Write(u"case.xml", Korv::CString(flat("/word/other.xml")));
    // Opening is the whole check: an exception from the constructor would fail the test.
    OXml::CPackage package(folder.File(u"case.xml"), OXml::CPackage::flatKind);
}

// A zip archive over the entry limit is refused, not "no package": the probe raises. One that
// cannot be listed at all may be a zip that needs no directory, and is no package.
TEST_F(Package, ProbeOfAnArchiveThatCannotBeListedRaises)
{
    // One long list of empty entries with different names, so only their number can be the reason
    // for refusal.
    std::vector<CZipEntrySpec> many;
    for (int i = 0; i < 10001; ++i)
        many.push_back({"p" + std::to_string(i), ""});
    const CUnicodeString zipPath = folder.File(u"many.docx");
    WriteZip(zipPath, many);
    CUnicodeString type;
    ExpectCheck([&] { GetZipPackageMainContentType(zipPath, type); }, Quillex::ERR_QLX_FILE_CORRUPT);
    // The signature of a local file header and four more bytes, then the end: it looks like a zip
    // but has no central directory. The length is given because the zero bytes would otherwise end
    // the string.
    folder.Write(u"cut.docx", Korv::CString(std::string("PK\x03\x04\x14\x00\x00\x00", 8)));
    EXPECT_FALSE(GetZipPackageMainContentType(folder.File(u"cut.docx"), type));
    // Two content types or two package relationships leave the main part in doubt.
    const std::string rels = "<Relationships xmlns='http://schemas.openxmlformats.org/package/2006/relationships'/>";
    // Replaces the large archive under the same path. The relationships are in order here, so the
    // doubled content types alone cause the error.
    WriteZipWithTwins(zipPath, "[Content_Types].xml",
                      {{"_rels/.rels", rels}, {"twin", "first"}, {"twin", "second"}});
    ExpectCheck([&] { GetZipPackageMainContentType(zipPath, type); }, Quillex::ERR_QLX_FILE_CORRUPT);
    folder.Write(u"text.docx", Korv::CString("no zip at all"));
    // A file without any zip signature is an ordinary "no", whatever its extension says.
    EXPECT_FALSE(GetZipPackageMainContentType(folder.File(u"text.docx"), type));
}
} // namespace
