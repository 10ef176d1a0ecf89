// The package layer: kinds and media types, the cheap probe, the manifest read and written back,
// the filters' file test and export question, and the package the import keeps in the document.
#include "odftestsupport.h"

#include "docxtestsupport.h"
#include "general/storage.h"
#include "odf/odfpackage.h"
#include "oxml/packagefiles.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <gtest/gtest.h>

namespace
{
using namespace OdfTests;

// The fragment uses the manifest prefix without declaring it, so it parses only inside the text
// that Manifest() builds, which binds the prefix on the root element.
const std::string encryptionData =
    "<manifest:encryption-data manifest:checksum='AAAA'><manifest:algorithm manifest:algorithm-name='x'/>"
    "</manifest:encryption-data>";

TEST(OdfPackage, KindsHaveTheirExtensionsAndMediaTypes)
{
    EXPECT_EQ(Odf::GetFileExtension(0), u"odt");
    EXPECT_EQ(Odf::GetFileExtension(1), u"odp");
    EXPECT_EQ(Odf::GetFileExtension(2), u"ods");
    EXPECT_EQ(Odf::GetMimeType(0).Std(), "application/vnd.oasis.opendocument.text");
    EXPECT_EQ(Odf::GetMimeType(1).Std(), "application/vnd.oasis.opendocument.presentation");
    EXPECT_EQ(Odf::GetMimeType(2).Std(), "application/vnd.oasis.opendocument.spreadsheet");
    // The kinds run from 0 to 2. An index past them has to throw rather than yield some default
    // type.
    EXPECT_THROW(Odf::GetMimeType(3), Korv::CInternalError);
}

// The probe answers with an empty string wherever it finds no usable type, and it does not throw:
// a broken manifest, a file that is no zip and a missing file all end the same way. The package
// constructor is stricter, as ManifestErrors shows.
TEST(OdfPackage, ProbeReadsTheStoredMimetypeOrTheManifest)
{
    CTempFolder folder;
    const std::string presentation = "application/vnd.oasis.opendocument.presentation";
    struct
    {
        const char* what;
        std::vector<CEntry> entries;
        // An empty string here means that the probe finds no type. The two cases with a file
        // listed twice belong together: the duplicate spoils a manifest that has to be parsed for
        // the answer, but does no harm when the mimetype entry already gives it.
        std::string expected;
    } const cases[] = {
        {"stored mimetype first", {{"mimetype", textMimeType, true}, {"content.xml", "<x/>"}}, textMimeType},
        {"manifest only", {{"META-INF/manifest.xml", Manifest(FileEntry("/", presentation))}}, presentation},
        {"neither", {{"content.xml", "<x/>"}}, ""},
        {"manifest without a root entry", {{"META-INF/manifest.xml", Manifest(FileEntry("content.xml", "text/xml"))}}, ""},
        {"manifest listing a file twice",
         {{"META-INF/manifest.xml", Manifest(FileEntry("/", presentation) + FileEntry("a", "x") + FileEntry("a", "x"))}},
         ""},
        {"twice, but the mimetype says it",
         {{"mimetype", presentation, true},
          {"META-INF/manifest.xml", Manifest(FileEntry("a", "x") + FileEntry("a", "x"))}},
         presentation},
        {"manifest of another root", {{"META-INF/manifest.xml", "<other/>"}}, ""},
        {"malformed manifest", {{"META-INF/manifest.xml", "<manifest:manifest"}}, ""},
    };
    for (const auto& c : cases)
    {
        // All cases reuse one path. WriteZip opens it with ZIP_TRUNCATE, so no entry of an earlier
        // case is left behind; otherwise "neither" would still find the manifest written just
        // before it.
        const CUnicodeString path = WriteZip(folder, u"p.zip", c.entries);
        EXPECT_EQ(Odf::ReadPackageMimeType(path).Std(), c.expected) << c.what;
    }
    EXPECT_TRUE(Odf::ReadPackageMimeType(folder.Write(u"plain.txt", "hello world")).IsEmpty());
    EXPECT_TRUE(Odf::ReadPackageMimeType(folder.File(u"missing.odt")).IsEmpty());
}

// Opening the package is what reads the manifest, so the constructor itself must raise the error.
// Wrong structure (another root, a path listed twice) is reported as a corrupt file, while a
// missing attribute is reported as an XML error.
TEST(OdfPackage, ManifestErrors)
{
    CTempFolder folder;
    struct
    {
        const char* what;
        std::string manifest;
        // A pointer lets each row name one of the global error objects without copying it; it is
        // dereferenced for the check.
        const Korv::CError* error;
    } const cases[] = {
        {"another root", "<manifest xmlns='urn:other'/>", &Quillex::ERR_QLX_FILE_CORRUPT},
        {"a full path twice", Manifest(FileEntry("content.xml", "text/xml") + FileEntry("content.xml", "text/xml")),
         &Quillex::ERR_QLX_FILE_CORRUPT},
        {"an entry without full path", Manifest("<manifest:file-entry manifest:media-type='x'/>"), &ERR_XML_ERROR},
        {"an encrypted entry without size",
         Manifest("<manifest:file-entry manifest:full-path='a' manifest:media-type='x'>" + encryptionData +
                  "</manifest:file-entry>"),
         &ERR_XML_ERROR},
    };
    for (const auto& c : cases)
    {
        const CUnicodeString path = WriteZip(folder, u"p.odt", {{"META-INF/manifest.xml", c.manifest}});
        SCOPED_TRACE(c.what);
        FrameworkTests::ExpectCheck([&] { Odf::COdfPackage package(path); }, *c.error);
    }
}

// Follows one manifest from reading through a change to writing. Entries are held sorted by full
// path whatever their order in the file, an entry added later takes its sorted place, and the
// encryption data of an entry comes back as it was read.
TEST(OdfPackage, ManifestComesBackSortedWithEncryptionKept)
{
    CTempFolder folder;
    // The entries stand in the order styles.xml, Pictures/a.png, content.xml, "/", so the order
    // checked below cannot simply be that of the input.
    const std::string manifest = Manifest(
        FileEntry("styles.xml", "text/xml") +
        "<manifest:file-entry manifest:full-path='Pictures/a.png' manifest:media-type='image/png' "
        "manifest:size='12' manifest:version='1.2'>" + encryptionData + "</manifest:file-entry>" +
        "<manifest:file-entry manifest:full-path='content.xml' manifest:media-type='text/xml' manifest:size='99'/>" +
        FileEntry("/", textMimeType));
    // The zip holds no styles.xml and no picture although the manifest lists both. Neither opening
    // nor saving objects to that, and both entries are still expected in the written manifest.
    const CUnicodeString source = WriteZip(folder, u"in.odt",
                                           {{"META-INF/manifest.xml", manifest}, {"content.xml", "<c/>"}});
    Odf::COdfPackage package(source);
    // This has to stop the test on a mismatch, since the lines below index entries 0 to 3.
    ASSERT_EQ(package.Manifest->Entries.GetSize(), 4);
    // The order goes by character code, not by alphabet: "/" comes before "P", and capitals come
    // before small letters, so Pictures/a.png precedes content.xml.
    EXPECT_EQ(package.Manifest->Entries[0].FullPath, u"/");
    EXPECT_EQ(package.Manifest->Entries[1].FullPath, u"Pictures/a.png");
    EXPECT_EQ(package.Manifest->Entries[2].FullPath, u"content.xml");
    EXPECT_EQ(package.Manifest->Entries[3].FullPath, u"styles.xml");
    EXPECT_TRUE(package.Manifest->IsEncrypted(u"Pictures/a.png"));
    // The source gives size 99 for content.xml, which is not encrypted, so 0 is held and no size
    // is written for it. The picture keeps its 12, which it needs: an encrypted entry without a
    // size is refused on reading.
    EXPECT_EQ(package.Manifest->Entries[2].Size, 0) << "a size is read for encrypted entries only";
    package.Manifest->SetMediaType(u"Object 1/content.xml", u"text/xml");
    package.MimeType = Korv::CString(textMimeType);
    package.Save(folder.File(u"out.odt"));

    const auto entries = DocxTests::ZipEntries(folder.File(u"out.odt"), false);
    const std::string written = DocxTests::Canonical(entries.at("META-INF/manifest.xml"));
    // The leading space matters, as this is appended directly to the element name.
    const std::string m = " xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"";
    // Object 1/content.xml was not in the source: SetMediaType added it, and "O" sorts between "/"
    // and "P". Both texts pass through the same Canonical call before they are compared.
    EXPECT_EQ(written,
              DocxTests::Canonical(
                  "<manifest:manifest" + m + ">" +
                  "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"" + textMimeType + "\"/>" +
                  "<manifest:file-entry manifest:full-path=\"Object 1/content.xml\" manifest:media-type=\"text/xml\"/>" +
                  "<manifest:file-entry manifest:full-path=\"Pictures/a.png\" manifest:media-type=\"image/png\" "
                  "manifest:size=\"12\"><manifest:encryption-data manifest:checksum=\"AAAA\"><manifest:algorithm "
                  "manifest:algorithm-name=\"x\"/></manifest:encryption-data></manifest:file-entry>" +
                  "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>" +
                  "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>" +
                  "</manifest:manifest>"));
}

// A package without a manifest opens normally, unlike one whose manifest is malformed. Its entry
// list is then empty, and saving writes no manifest at all instead of one without entries.
TEST(OdfPackage, SavedPackageStartsWithItsStoredMimetypeAndDropsAnEmptyManifest)
{
    CTempFolder folder;
    const CUnicodeString source = WriteZip(folder, u"in.zip", {{"content.xml", "<c/>"}, {"Pictures/p.png", "png"}});
    Odf::COdfPackage package(source);
    EXPECT_TRUE(package.Manifest->Entries.IsEmpty());
    EXPECT_TRUE(package.MimeType.IsEmpty());
    package.MimeType = Korv::CString(textMimeType);
    const CUnicodeString target = folder.File(u"out.odt");
    package.Save(target);
    zip_t* zip = zip_open(target.ToUtf8().c_str(), ZIP_RDONLY, nullptr);
    ASSERT_NE(zip, nullptr);
    zip_stat_t stat;
    // Index 0 is the first entry of the archive, so this checks the position of the mimetype and
    // not just its presence.
    ASSERT_EQ(zip_stat_index(zip, 0, 0, &stat), 0);
    EXPECT_STREQ(stat.name, "mimetype");
    EXPECT_EQ(stat.comp_method, ZIP_CM_STORE);
    // zip_name_locate returns -1 for a name it cannot find and an index from 0 up otherwise, so a
    // negative result means absent, and 0 would still be a hit.
    EXPECT_LT(zip_name_locate(zip, "META-INF/manifest.xml", 0), 0);
    EXPECT_GE(zip_name_locate(zip, "Pictures/p.png", 0), 0);
    zip_close(zip);
}

TEST(OdfFilters, FileTestReadsTheContentNotTheName)
{
    const CUnicodeString odt = FrameworkTests::Fixture("odf/sample.odt");
    CTempFolder folder;
    // The same bytes under another extension: the odt filter must accept them just as it accepts
    // the original.
    const CUnicodeString renamed = folder.Write(u"sample.zip", FrameworkTests::ReadFile(odt));
    auto odtFilter = Quillex::CreateOdtFilter();
    auto odsFilter = Quillex::CreateOdsFilter();
    EXPECT_TRUE(odtFilter->CanReadFile(odt));
    EXPECT_TRUE(odtFilter->CanReadFile(renamed));
    EXPECT_FALSE(odsFilter->CanReadFile(odt));
    EXPECT_TRUE(odsFilter->CanReadFile(FrameworkTests::Fixture("odf/sheets.ods")));
    EXPECT_TRUE(Quillex::CreateOdpFilter()->CanReadFile(FrameworkTests::Fixture("odf/slides.odp")));
    EXPECT_FALSE(odtFilter->CanReadFile(FrameworkTests::Fixture("odf/sample.fodt.in")));
}

TEST(OdfFilters, ExportQuestionAndExtensions)
{
    auto odt = Quillex::CreateOdtFilter();
    auto odp = Quillex::CreateOdpFilter();
    auto ods = Quillex::CreateOdsFilter();
    // Each row gives the name of the filter a document came from and which of the three filters
    // agree to export it. The odt filter takes any name tried here except exactly OdpFilter and
    // OdsFilter. The comparison is case-sensitive: "odpfilter" counts as an unknown name, so odt
    // accepts it and odp refuses it.
    struct
    {
        const char16_t* from;
        bool odt, odp, ods;
    } const cases[] = {
        {u"RtfFilter", true, false, false},  {u"HtmlFilter", true, false, false},
        {u"OdtFilter", true, false, false},  {u"OdpFilter", false, true, false},
        {u"OdsFilter", false, false, true},  {u"odpfilter", true, false, false},
        {u"odsfilter", true, false, false},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(odt->CanExportDocumentFrom(c.from), c.odt) << CUnicodeString(c.from).ToUtf8();
        EXPECT_EQ(odp->CanExportDocumentFrom(c.from), c.odp) << CUnicodeString(c.from).ToUtf8();
        EXPECT_EQ(ods->CanExportDocumentFrom(c.from), c.ods) << CUnicodeString(c.from).ToUtf8();
    }
    // GetExtensions appends to the caller's array. The "txt" put in beforehand must survive, which
    // places "odt" at index 1 and makes the size 2.
    Korv::CArray<CUnicodeString> extensions;
    extensions.Add(u"txt");
    odt->GetExtensions(extensions);
    ASSERT_EQ(extensions.GetSize(), 2);
    EXPECT_EQ(extensions[1], u"odt");
    EXPECT_EQ(ods->GetDefaultExtension(), u"ods");
    EXPECT_EQ(odt->GetDisplayName(), u"OpenDocument text");
}

// The import keeps the source's bytes as they are; the writer reopens them and writes the two
// streams anew. Documents archived by earlier versions keep a package re-zipped without those
// streams: it writes the same package.
TEST(OdfImport, KeepsTheSourceBytesAndTheWriterRewritesItsStreams)
{
    const CUnicodeString source = FrameworkTests::Fixture("odf/sample.odt");
    auto document = ImportOdt(source);
    // The cast gives null both when the attribute is missing and when it holds another type. The
    // pointer takes no reference of its own, so it is read here, before the attribute is replaced
    // further down.
    auto* kept = dynamic_cast<Quillex::CFileStorage*>(document->GetAttribute(Odf::packageAttributeName));
    ASSERT_NE(kept, nullptr);
    const Korv::CString sourceBytes = FrameworkTests::ReadFile(source);
    // The explicit lengths make this compare whole buffers, including the zero bytes that a zip
    // file contains.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(kept->bytes.Data()), static_cast<size_t>(kept->bytes.GetSize())),
              sourceBytes.Std());

    CTempFolder folder;
    const CUnicodeString fromSource = folder.File(u"from-source.odt");
    Quillex::CreateOdtFilter()->Export(document.Get(), fromSource, nullptr, nullptr);
    const std::vector<CZipEntry> original = ReadZip(source);
    const std::vector<CZipEntry> written = ReadZip(fromSource);
    ExpectSourceEntriesKept(original, written);
    for (const char* stream : {"styles.xml", "content.xml"})
        EXPECT_NE(EntryData(written, stream), EntryData(original, stream)) << stream;
    Odf::COdfPackage reopened(fromSource);
    // Comparing neighbours with a strict "less than" checks the order and also rules out a path
    // listed twice.
    for (int i = 1; i < reopened.Manifest->Entries.GetSize(); ++i)
        EXPECT_LT(reopened.Manifest->Entries[i - 1].FullPath.Std(), reopened.Manifest->Entries[i].FullPath.Std());
    EXPECT_EQ(reopened.MimeType.Std(), textMimeType);

    // Builds the older form of the kept package by removing the two streams from the source and
    // saving under a new name.
    const CUnicodeString oldForm = folder.File(u"old-form.zip");
    {
        Odf::COdfPackage package(source);
        package.RemoveFile(u"styles.xml");
        package.RemoveFile(u"content.xml");
        package.Save(oldForm);
    }
    // Only the kept package changes; the document is the one exported above. Any difference
    // between the two exports therefore comes from the form of that package.
    document->SetAttribute(Odf::packageAttributeName, Korv::CPtr<Quillex::CFileStorage>(new Quillex::CFileStorage(oldForm)).Get());
    const CUnicodeString fromOldForm = folder.File(u"from-old-form.odt");
    Quillex::CreateOdtFilter()->Export(document.Get(), fromOldForm, nullptr, nullptr);
    const std::vector<CZipEntry> again = ReadZip(fromOldForm);
    // The loop indexes both lists with the same i, so unequal sizes must end the test here. Names
    // are compared by position, which makes the order of the entries part of the check.
    ASSERT_EQ(again.size(), written.size());
    for (size_t i = 0; i < written.size(); ++i)
    {
        EXPECT_EQ(again[i].name, written[i].name);
        EXPECT_EQ(again[i].data, written[i].data) << written[i].name;
    }
}

// Keeping the package inflates nothing: the entries the document does not use are not read.
TEST(OdfImport, KeepingThePackageReadsNoUnusedEntry)
{
    CTempFolder folder;
    const CUnicodeString path =
        WritePackage(folder, Content("<text:p>x</text:p>"),
                     {{"settings.xml", "<office:document-settings" + namespaces + "/>"},
                      {"Thumbnails/thumbnail.png", "\x89PNG"}, {"Pictures/unused.png", "\x89PNG"}});
    std::vector<CUnicodeString> inflated;
    // The hook is a static member, so it applies beyond this test, and it captures a local vector
    // by reference. It has to be cleared before that vector goes out of scope, or a later import
    // would write through a dangling reference.
    OXml::CPackageFiles::inflationHook = [&](const CUnicodeString& entry) { inflated.push_back(entry); };
    auto document = ImportOdt(path);
    OXml::CPackageFiles::inflationHook = nullptr;
    EXPECT_EQ(BodyText(*document), "x\n");
    for (const CUnicodeString& entry : inflated)
        EXPECT_TRUE(entry != u"settings.xml" && !entry.StartsWith(u"Thumbnails/") && !entry.StartsWith(u"Pictures/"))
            << entry.ToUtf8();
}

// An entry that no import step reads is not checked at import; when the writer cannot read it back,
// the export says the source's kept package is damaged and leaves the target alone.
TEST(OdfExport, AKeptEntryThatCannotBeReadIsDamage)
{
    CTempFolder folder;
    const std::string settings = "<office:document-settings" + namespaces + "/>";
    // The settings entry is stored, not deflated, so its text appears literally in the file and
    // can be searched for below.
    const CUnicodeString path = WritePackage(folder, Content("<text:p>fine</text:p>"), {{"settings.xml", settings, true}});
    // The stored entry's bytes no longer match its checksum.
    std::string bytes = ReadText(path);
    const size_t at = bytes.find(settings);
    ASSERT_NE(at, std::string::npos);
    // The text ends in a quote, "/" and ">", so size - 3 is the closing quote. Replacing one byte
    // by another keeps every length and offset in the zip valid; only the entry's checksum stops
    // matching.
    bytes[at + settings.size() - 3] = 'X';
    const CUnicodeString damaged = folder.Write(u"damaged.odt", Korv::CString(bytes));
    auto document = ImportOdt(damaged);
    EXPECT_EQ(BodyText(*document), "fine\n");
    // The target exists beforehand with known bytes, so a failed export that had already truncated
    // or replaced it would show up in the last check.
    const CUnicodeString target = folder.Write(u"out.odt", Korv::CString("old bytes"));
    FrameworkTests::ExpectCheck([&] { Quillex::CreateOdtFilter()->Export(document.Get(), target, nullptr, nullptr); },
                                Quillex::ERR_QLX_KEPT_PACKAGE_CORRUPT);
    EXPECT_EQ(ReadText(target), "old bytes");
}

TEST(OdfImport, EncryptedContentIsRefused)
{
    FrameworkTests::ExpectCheck([] { ImportOdt(FrameworkTests::Fixture("odf/encrypted.odt")); },
                                Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    // An encrypted picture alone does not stop the import.
    CTempFolder folder;
    // Only the picture carries encryption data. Its size is stated because the manifest reader
    // requires one for encrypted entries; 3 is the length of "xyz".
    const std::string manifest = Manifest(FileEntry("/", textMimeType) +
                                          "<manifest:file-entry manifest:full-path='Pictures/a.png' "
                                          "manifest:media-type='image/png' manifest:size='3'>" + encryptionData +
                                          "</manifest:file-entry>");
    const CUnicodeString path = WriteZip(folder, u"p.odt",
                                         {{"mimetype", textMimeType, true},
                                          {"META-INF/manifest.xml", manifest},
                                          {"content.xml", Content("<text:p>fine</text:p>")},
                                          {"Pictures/a.png", "xyz"}});
    EXPECT_EQ(BodyText(*ImportOdt(path)), "fine\n");
}
} // namespace
