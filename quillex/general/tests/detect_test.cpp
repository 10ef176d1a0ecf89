/*
 * Checks which format CFormatDetector recognises in a file and which step decided it: content,
 * extension, fallback or none. The filters come either from the Quillex.1 object or from
 * FallbackFilters, a small collection whose tests look only at the header or the extension. Input
 * is fixture files, copies of them under other names, and containers built on the spot with chosen
 * stream names or header fields. Encrypted documents, old workbooks and Office 2003 XML must end
 * in an error of their own instead of a result.
 */
#include "frameworktestsupport.h"

#include "general/fileprobes.h"
#include "general/filtercollections.h"
#include "general/formatdetector.h"

#include <ole/compoundfile.h>
#include <quillex/errors.h>

namespace
{
using FrameworkTests::CTempFolder;
using FrameworkTests::CTestFilter;
using FrameworkTests::ExpectCheck;
using FrameworkTests::Fixture;
using Korv::CString;
using Korv::CUnicodeString;
using Quillex::CDetection;

CString Bytes(const CUnicodeString& path)
{
    return FrameworkTests::ReadFile(path);
}

bool StartsWith(const CUnicodeString& path, const char* prefix)
{
    // Searching backwards from position 0 can match only at the start, so the rest of the file is
    // not scanned. A file shorter than the prefix gives false.
    return Bytes(path).Std().rfind(prefix, 0) == 0;
}

// The filters whose tests the detector relies on: RTF by its header, the others by extension.
Korv::CPtr<Quillex::CTextFormatFilterCollection> FallbackFilters()
{
    // The filter being asked is passed in, so one function serves three filters with different
    // extension lists.
    auto byExtension = [](const CUnicodeString& path, const CTestFilter& f) {
        return Quillex::CanReadFileByExtension(path, &f);
    };
    // The table pairs the names of HTML filters with functions that make them. HtmlFilter has no
    // function and is added ready-made below; the other one comes into play through
    // SelectHtmlFilter.
    Korv::CPtr<Quillex::CTextFormatFilterCollection> filters(new Quillex::CTextFormatFilterCollection(
        {{u"HtmlFilter", nullptr},
         {u"HtmlOnLibxmlFilter", [] {
              return Korv::CPtr<Quillex::ITextFormatFilter>(new CTestFilter(
                  u"HtmlOnLibxmlFilter", {u"html", u"htm"},
                  [](const CUnicodeString& p, const CTestFilter& f) { return Quillex::CanReadFileByExtension(p, &f); }));
          }}}));
    // The extension is ignored, which is why RTF text is still found under names such as page.htm
    // and notes.txt.
    filters->Add(new CTestFilter(u"RtfFilter", {u"rtf"}, [](const CUnicodeString& p, const CTestFilter&) {
        return StartsWith(p, "{\\rtf");
    }));
    // No test is passed: the detector names this format from the streams of the container and
    // needs the collection only to look the filter up. Formats that are not added here, such as
    // XlsFilter, are still named.
    filters->Add(new CTestFilter(u"WordDocFilter", {u"doc"}));
    filters->Add(new CTestFilter(u"PlainTextFilter", {u"txt"}, byExtension));
    filters->Add(new CTestFilter(u"MonolingualDocumentFilter", {u"mltd"}, byExtension));
    filters->Add(new CTestFilter(u"HtmlFilter", {u"html", u"htm"}, byExtension));
    return filters;
}

struct CExpected
{
    CDetection::TStep step;
    const char16_t* name;
};

// Files written by LibreOffice, with what detection recognises in each. Office Open XML packages
// are recognised by their main content type.
TEST(Detection, CorpusWrittenByAnotherOfficeSuite)
{
    const struct
    {
        const char* file;
        CExpected built;    // the entry object as built: the RTF, plain text and HTML filters exist
        CExpected fallback; // with the RTF, plain text and HTML filters' tests in the collection
        bool needsOoxmlProbe;
    } cases[] = {
        {"written.doc", {CDetection::content, u"WordDocFilter"}, {CDetection::content, u"WordDocFilter"}, false},
        {"written.xls", {CDetection::content, u"XlsFilter"}, {CDetection::content, u"XlsFilter"}, false},
        {"written.ppt", {CDetection::content, u"PptFilter"}, {CDetection::content, u"PptFilter"}, false},
        {"written.odt", {CDetection::content, u"OdtFilter"}, {CDetection::content, u"OdtFilter"}, false},
        {"written.ods", {CDetection::content, u"OdsFilter"}, {CDetection::content, u"OdsFilter"}, false},
        {"written.odp", {CDetection::content, u"OdpFilter"}, {CDetection::content, u"OdpFilter"}, false},
        {"written.docx", {CDetection::content, u"WordDocXFilter"}, {CDetection::content, u"WordDocXFilter"}, true},
        {"written.xlsx", {CDetection::content, u"XlsxFilter"}, {CDetection::content, u"XlsxFilter"}, true},
        {"written.pptx", {CDetection::content, u"PptxFilter"}, {CDetection::content, u"PptxFilter"}, true},
        {"written.rtf", {CDetection::fallback, u"RtfFilter"}, {CDetection::fallback, u"RtfFilter"}, false},
        {"written.html", {CDetection::fallback, u"HtmlFilter"}, {CDetection::fallback, u"HtmlFilter"}, false},
        {"written.txt", {CDetection::fallback, u"PlainTextFilter"}, {CDetection::fallback, u"PlainTextFilter"}, false},
    };
    auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    const auto fallbackFilters = FallbackFilters();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.file);
        const CUnicodeString path = Fixture((std::string("detect/") + c.file).c_str());
        const CDetection built = Quillex::CFormatDetector(quillex->GetTextFormatFilters()).Detect(path);
        EXPECT_EQ(built.step, c.built.step);
        EXPECT_EQ(built.name, c.built.name);
        // Compared by pointer: the detector must hand back the collection's own object.
        EXPECT_EQ(built.filter, quillex->GetTextFormatFilters()->FindFilter(c.built.name))
            << "a format whose filter is not built yields none";
        // The entry object must agree with a detector made separately over its filters.
        EXPECT_EQ(quillex->DetectFilter(path), built.filter);

        const CDetection withFallbacks = Quillex::CFormatDetector(fallbackFilters.Get()).Detect(path);
        EXPECT_EQ(withFallbacks.step, c.fallback.step);
        EXPECT_EQ(withFallbacks.name, c.fallback.name);
        // The collection has no XlsFilter, for example, so written.xls is expected with its name
        // but without a filter.
        EXPECT_EQ(withFallbacks.filter, fallbackFilters->FindFilter(c.fallback.name));
    }
}

TEST(Detection, ContentWinsOverARenamedExtension)
{
    CTempFolder folder;
    const auto filters = FallbackFilters();
    const Quillex::CFormatDetector detector(filters.Get());
    // Containers and RTF keep their format under a foreign name. HTML and plain text are known
    // here only by extension, so written.html as page.txt is plain text, and written.txt without
    // an extension is nothing. word2003.xml as page.htm passes for HTML, while under its .xml name
    // it raises an error.
    const struct
    {
        const char* file;
        const char16_t* renamed;
        CExpected expected;
    } cases[] = {
        {"written.doc", u"letter.txt", {CDetection::content, u"WordDocFilter"}},
        {"written.xls", u"sheet.rtf", {CDetection::content, u"XlsFilter"}},
        {"written.odt", u"text.html", {CDetection::content, u"OdtFilter"}},
        {"written.ods", u"noextension", {CDetection::content, u"OdsFilter"}},
        {"written.rtf", u"page.htm", {CDetection::fallback, u"RtfFilter"}},
        {"written.rtf", u"notes.txt", {CDetection::fallback, u"RtfFilter"}},
        {"written.html", u"page.txt", {CDetection::fallback, u"PlainTextFilter"}},
        {"written.txt", u"notes.mltd", {CDetection::extension, u"MonolingualDocumentFilter"}},
        {"written.txt", u"notes", {CDetection::none, u""}},
        {"word2003.xml", u"page.htm", {CDetection::fallback, u"HtmlFilter"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.file) + " as " + CUnicodeString(c.renamed).ToUtf8());
        // The bytes are copied unchanged, so only the name differs from the fixture.
        const CUnicodeString path =
            folder.Write(c.renamed, Bytes(Fixture((std::string("detect/") + c.file).c_str())));
        const CDetection d = detector.Detect(path);
        EXPECT_EQ(d.step, c.expected.step);
        EXPECT_EQ(d.name, c.expected.name);
    }
}

TEST(Detection, EmptyAndUnreadableFiles)
{
    CTempFolder folder;
    const auto filters = FallbackFilters();
    const Quillex::CFormatDetector detector(filters.Get());
    for (const char16_t* name : {u"empty.doc", u"empty.txt", u"empty"})
    {
        const CDetection d = detector.Detect(folder.Write(name, ""));
        // An empty file has no content to recognise. Only the plain text filter takes it, by its
        // extension; .doc has no such test, and the third name has no extension.
        EXPECT_EQ(CUnicodeString(name) == u"empty.txt" ? CDetection::fallback : CDetection::none, d.step)
            << CUnicodeString(name).ToUtf8();
    }
    // The four bytes of the signature alone are too short for a zip, and the extension .odt does
    // not make up for it.
    EXPECT_EQ(detector.Detect(folder.Write(u"zip4.odt", "PK\x03\x04")).step, CDetection::none);
    EXPECT_FALSE(Quillex::IsZipFile(folder.Write(u"zip4.zip", "PK\x03\x04")));
    // The fifth byte is a zero, so the length is given explicitly; a plain C string would end
    // before it and be the four-byte case again.
    EXPECT_TRUE(Quillex::IsZipFile(folder.Write(u"zip5.zip", CString(std::string("PK\x03\x04\x00", 5)))));
    try
    {
        // A missing file is an exception, unlike an unrecognised one, which gives the step none.
        detector.Detect(folder.File(u"missing.doc"));
        ADD_FAILURE();
    }
    catch (const Korv::CFileException& e)
    {
        EXPECT_EQ(e.Kind(), Korv::CFileException::fileNotFound);
    }
    // A null collection is refused at construction, not at the first Detect.
    EXPECT_THROW(Quillex::CFormatDetector(nullptr), Korv::CInternalError);
}

// Compound files written here with the streams that name (or refuse) a format.
TEST(Detection, CompoundFilesByTheirStreams)
{
    CTempFolder folder;
    const auto filters = FallbackFilters();
    const Quillex::CFormatDetector detector(filters.Get());
    // Builds a container with the given streams. They all hold the same dummy bytes, so the cases
    // differ only in stream names and file name.
    auto make = [&](const char16_t* name, std::vector<const char16_t*> streams) {
        const CUnicodeString path = folder.File(name);
        Ole::CCompoundWriter writer(path);
        for (const char16_t* s : streams)
            writer.Root().WriteStream(s, "data");
        writer.Commit();
        return path;
    };
    // Book alone is refused further down; beside WordDocument it does not matter, even when
    // written first.
    const CDetection word = detector.Detect(make(u"both.doc", {u"Book", u"WordDocument"}));
    EXPECT_EQ(word.name, u"WordDocFilter");
    EXPECT_NE(word.filter, nullptr);
    // By its extension nothing.txt would suit the plain text filter, so an empty name shows that
    // the later steps were not tried.
    for (const char16_t* name : {u"nothing.txt", u"nothing.rtf"})
    {
        const CDetection none = detector.Detect(make(name, {u"Other"}));
        EXPECT_EQ(none.step, CDetection::content) << "a recognised container is final";
        EXPECT_EQ(none.name, u"");
        EXPECT_EQ(none.filter, nullptr);
    }
    // A workbook of Excel 5.0/95 is refused in words of its own.
    ExpectCheck([&] { detector.Detect(make(u"excel5.xls", {u"Book"})); },
                Korv::CError{u"ERR_QLX_XLS_OLD_VERSION_NOT_SUPPORTED"});
    // What Office writes for a password-protected Office Open XML document: encrypted, whatever the
    // name and whatever other stream the container holds.
    for (const char16_t* name : {u"secret.docx", u"secret.doc", u"secret.pptx", u"secret.bin"})
        ExpectCheck([&] { detector.Detect(make(name, {u"EncryptionInfo", u"EncryptedPackage"})); },
                    Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    // Encryption is judged before the workbook's age: Book alone would give the old version error.
    ExpectCheck([&] { detector.Detect(make(u"secret.xlsx", {u"EncryptedPackage", u"Book"})); },
                Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    // A WordDocument stream does not turn an encrypted package into a Word file either.
    ExpectCheck([&] { detector.Detect(make(u"secret2.doc", {u"EncryptionInfo", u"EncryptedPackage", u"WordDocument"})); },
                Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    // Either stream of an encrypted package says so alone, and an encrypted presentation's summary.
    for (const char16_t* stream : {u"EncryptionInfo", u"EncryptedPackage"})
        ExpectCheck([&] { detector.Detect(make(u"secret3.xlsx", {stream, u"Workbook"})); },
                    Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
    ExpectCheck([&] { detector.Detect(make(u"secret.ppt", {u"EncryptedSummary", u"PowerPoint Document"})); },
                Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
}

TEST(Detection, Office2003XmlHasItsOwnError)
{
    auto quillex = Korv::CreateObject<Quillex::IQuillex>(u"Quillex.1");
    const auto filters = FallbackFilters();
    for (const char* file : {"detect/word2003.xml", "detect/excel2003.xml"})
    {
        SCOPED_TRACE(file);
        ExpectCheck([&] { quillex->DetectFilter(Fixture(file)); }, Quillex::ERR_QLX_XML_OFFICE_2003_UNSUPPORTED);
        ExpectCheck([&] { Quillex::CFormatDetector(filters.Get()).Detect(Fixture(file)); },
                    Quillex::ERR_QLX_XML_OFFICE_2003_UNSUPPORTED);
    }
    CTempFolder folder;
    // Well-formed XML of an unknown namespace is simply not recognised; the error is kept for the
    // Office 2003 formats.
    const CDetection other = Quillex::CFormatDetector(filters.Get())
                                 .Detect(folder.Write(u"other.xml", "<a><b xmlns='urn:other'/></a>"));
    EXPECT_EQ(other.step, CDetection::none);
    // Broken XML gives none as well, without an error from the parser.
    EXPECT_EQ(Quillex::CFormatDetector(filters.Get()).Detect(folder.Write(u"bad.xml", "<a><b")).step, CDetection::none);
}

TEST(Detection, TheSelectedHtmlFilterIsFoundByExtension)
{
    const auto filters = FallbackFilters();
    // Asserted because the rest means nothing while HtmlFilter is still in place: with that one
    // the same file is found in the fallback step.
    ASSERT_TRUE(filters->SelectHtmlFilter(u"HtmlOnLibxmlFilter"));
    const CDetection d = Quillex::CFormatDetector(filters.Get()).Detect(Fixture("detect/written.html"));
    EXPECT_EQ(d.step, CDetection::extension);
    EXPECT_EQ(d.name, u"HtmlOnLibxmlFilter");
}

// A zip whose first entry is "mimetype", stored: the local header is 30 bytes, then the name.
CString StoredFirstEntry(const std::string& name, const std::string& data, std::uint16_t claimedSize)
{
    // Low byte first, as zip headers require: 513 is 0x0201 and becomes 01 02.
    auto u16 = [](std::uint16_t v) { return std::string{char(v & 0xFF), char(v >> 8)}; };
    // Signature, version, flags, method 0 for stored, time, date and a zero checksum: 4 + 5 * 2 +
    // 4 = 18 bytes. The two sizes add 8 and the two name lengths 4, which makes 30.
    std::string header = "PK\x03\x04" + u16(10) + u16(0) + u16(0) + u16(0) + u16(0) + std::string(4, '\0');
    // Both sizes are 32-bit fields, written as a low half and a zero high half. The claimed size
    // is independent of the data, so a case can state a wrong one.
    header += u16(claimedSize) + u16(0) + u16(claimedSize) + u16(0);
    header += u16(static_cast<std::uint16_t>(name.size())) + u16(0);
    // No central directory follows, so the type has to be read from the local header alone.
    return CString(header + name + data);
}

TEST(Detection, OdfMediaTypeStoredAtTheStartOfTheZip)
{
    CTempFolder folder;
    // The first case keeps a pointer into this string, so it must stay unchanged until the loop is
    // done. It has 39 characters.
    const std::string text = "application/vnd.oasis.opendocument.text";
    // Each refused case breaks one condition: a name of the same length with another last letter,
    // a size one above the limit, a size of 200 where 39 bytes follow, and a header of 30 + 8
    // bytes with no data. All of them give an empty type, not an error.
    const struct
    {
        const char* what;
        CString bytes;
        const char* mimeType;
    } cases[] = {
        {"stored first", StoredFirstEntry("mimetype", text, static_cast<std::uint16_t>(text.size())), text.c_str()},
        {"another first entry", StoredFirstEntry("mimetypX", text, static_cast<std::uint16_t>(text.size())), ""},
        {"size above 512", StoredFirstEntry("mimetype", text, 513), ""},
        {"size past the end", StoredFirstEntry("mimetype", text, 200), ""},
        {"38 bytes only", StoredFirstEntry("mimetype", "", 0), ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Quillex::ReadOdfMimetype(folder.Write(u"case.odt", c.bytes)), CString(c.mimeType));
    }
    const auto filters = FallbackFilters();
    // 43 is the true length of this media type, so the entry itself is valid.
    const CDetection drawing = Quillex::CFormatDetector(filters.Get())
                                   .Detect(folder.Write(u"drawing.odg", StoredFirstEntry("mimetype", "application/vnd.oasis.opendocument.graphics", 43)));
    // A valid type without a known format is final, like a compound file with unknown streams:
    // decided by content, with an empty name.
    EXPECT_EQ(drawing.step, CDetection::content);
    EXPECT_EQ(drawing.name, u"");
}
} // namespace
