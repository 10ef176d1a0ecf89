// The built host run as a user runs it: exit status, and what goes to standard output and what to
// standard error.
#include "hostrun.h"

#include <packwell/ziparchive.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using HostTests::CRun;
using HostTests::Fixture;
using HostTests::HostTest;
using HostTests::PrintsProperty;
using HostTests::Quote;

// The file is read as raw bytes, so CR LF pairs and UTF-16 units compare exactly as written. A
// file that cannot be opened gives an empty string, which then fails the caller's comparison. On a
// FIFO the call blocks until a writer has opened it, and returns when the last writer closes.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Usage errors have a status of their own, 2, so a script can tell them from a failed conversion,
// which ends with 1.
TEST_F(HostTest, WrongArgumentsAreUsageErrorsOnStandardError)
{
    const std::string txt = Quote(Fixture("text/sample.txt"));
    // The list covers an absent or unknown command, too few or too many operands, an option
    // without its value, and values that are unknown or out of range. "plaintextfilter" differs
    // only in case from the PlainTextFilter named in other tests, and it must be refused.
    for (const std::string& arguments : std::vector<std::string>{
             "", std::string("frobnicate"), "convert " + txt, "convert " + txt + " a.txt b.txt",
          "convert " + txt + " out.txt --to", "convert " + txt + " out.txt --to NoSuchFilter",
          "convert " + txt + " out.txt --filter plaintextfilter", "convert " + txt + " out.txt --color red",
          "preview " + txt + " --max many", "preview " + txt + " --max -3", "preview", "metadata",
             "detect a b"})
    {
        SCOPED_TRACE(arguments);
        const CRun run = Run(arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        // Only the program's name is looked for, so the wording of the usage text may change
        // without breaking the test.
        EXPECT_NE(run.err.find("quillex"), std::string::npos);
    }
    const CRun help = Run("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("convert IN OUT"), std::string::npos) << "asked-for help goes to standard output";
}

TEST_F(HostTest, FailuresNameTheFileAndExitWithOne)
{
    const struct
    {
        std::string arguments;
        // The path as the message shows it. It is kept apart from the arguments because those hold
        // it in its shell-quoted form.
        std::string file;
        const char* message;
    } cases[] = {
        {"convert " + Quote(File("missing.txt")) + " " + Quote(File("out.txt")), File("missing.txt"), "not found"},
        {"convert " + Quote(Fixture("detect/word2003.xml")) + " -", Fixture("detect/word2003.xml"), "not supported"},
        {"preview " + Quote(File("missing.txt")), File("missing.txt"), "not found"},
        {"preview " + Quote(Fixture("detect/word2003.xml")), Fixture("detect/word2003.xml"), "not supported"},
        {"metadata " + Quote(Fixture("text/sample.txt")), Fixture("text/sample.txt"), "has no metadata filter"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        const CRun run = Run(c.arguments);
        EXPECT_EQ(run.status, 1);
        // One case converts to "-", where the text itself would go to standard output, so this
        // also shows that nothing was printed there before the failure.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.file), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

// A package whose kept entry cannot be read back when the document is written: the damage is told
// against the source, IN, and the target stays as it was.
TEST_F(HostTest, AnUnreadableKeptEntryIsTheSourcesDamage)
{
    // This text is also the key by which the entry is found in the package's raw bytes, so it must
    // occur nowhere else before that place.
    const std::string unread = "<unread>kept as it came, never read by the import</unread>";
    const struct
    {
        const char* fixture;
        const char16_t* entry; // one that no import step reads
    } cases[] = {
        {"odf/sample.odt", u"extra/unread.xml"}, {"odf/peers.ods", u"extra/unread.xml"},
        {"pptx/sample.pptx", u"customXml/unread.xml"}, {"xlsx/sample.xlsx", u"customXml/unread.xml"},
        // The document writer leaves out an XML part it cannot read: a picture it copies instead.
        {"docx/sample.docx", u"word/media/unread.png"},
    };
    for (const auto& [fixture, entry] : cases)
    {
        SCOPED_TRACE(fixture);
        // The extension keeps its dot, as in ".odt", and is given to all three files, so that the
        // source and the target have the same format.
        const std::string extension = std::string(fixture).substr(std::string(fixture).rfind('.'));
        const std::string sound = File("sound" + extension), in = File("damaged" + extension), out = File("out" + extension);
        Zlib::CZipChanges changes;
        // The entry must be stored: deflated, its text would not appear literally in the package
        // and the search below would find nothing.
        changes.Put(entry, Korv::CString(unread), Zlib::CZipChanges::stored);
        Zlib::CZipArchive::CopyWithChanges(Korv::CUnicodeString::FromUtf8(Fixture(fixture)),
                                           Korv::CUnicodeString::FromUtf8(sound), changes);
        // The stored bytes no longer match their checksum.
        std::string bytes = ReadAll(sound);
        const size_t at = bytes.find(unread);
        ASSERT_NE(at, std::string::npos);
        // Offset 10 is the "p" of "kept", since "<unread>" takes offsets 0 to 7. One byte is
        // exchanged for another, so sizes and offsets in the package stay right and only this
        // entry's checksum fails.
        bytes[at + 10] = 'X';
        // The temporary stream is closed at the end of the statement, so the bytes are in the file
        // before the host starts. The same holds for the old target on the next line.
        std::ofstream(in, std::ios::binary) << bytes;
        std::ofstream(out, std::ios::binary) << "old bytes";
        const CRun run = Run("convert " + Quote(in) + " " + Quote(out));
        EXPECT_EQ(run.status, 1);
        // The whole of standard error is compared, so a second message, or one that names the
        // target, would fail here.
        EXPECT_EQ(run.err, "quillex: The source's kept package is damaged: a part of it cannot be read again. (" + in + ")\n");
        EXPECT_EQ(ReadAll(out), "old bytes");
    }
}

TEST_F(HostTest, PreviewPrintsOnlyTheTextWithTerminalLineEnds)
{
    // One CR LF and one lone CR: both must come out as a single LF, and a final LF is added
    // although the text has none.
    std::ofstream(File("letters.txt"), std::ios::binary) << "abc\r\ndef\rghi";
    const CRun all = Run("preview " + Quote(File("letters.txt")));
    EXPECT_EQ(all.status, 0);
    EXPECT_EQ(all.out, "abc\ndef\nghi\n");
    EXPECT_EQ(all.err, "") << "no progress or build output when standard error is no terminal";
    // The limit counts the source's line end as two characters: a, b, c, CR, LF and d make 6. The
    // LF at the end comes on top of that.
    EXPECT_EQ(Run("preview " + Quote(File("letters.txt")) + " --max 6").out, "abc\nd\n");
}
} // namespace

namespace
{
TEST_F(HostTest, ConvertsThroughTheOwnFormatAndBack)
{
    const std::string sample = Fixture("text/sample.txt");
    const CRun save = Run("convert " + Quote(sample) + " " + Quote(File("sample.mltd")));
    EXPECT_EQ(save.status, 0) << save.err;
    EXPECT_EQ(save.out, "");
    EXPECT_EQ(save.err, "");
    EXPECT_EQ(ReadAll(File("sample.mltd")).substr(0, 4), "MLTD");

    // The own format is read back here, so a loss in either writing or reading it shows as a
    // difference from the sample's bytes.
    const CRun text = Run("convert " + Quote(File("sample.mltd")) + " -");
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out, ReadAll(sample)) << "standard output carries only the converted text";

    // Both filters are given by name, so neither side depends on what the extensions .mltd and
    // .dat would select.
    const CRun named = Run("convert " + Quote(File("sample.mltd")) + " " + Quote(File("copy.dat")) +
                           " --filter MonolingualDocumentFilter --to PlainTextFilter");
    EXPECT_EQ(named.status, 0) << named.err;
    // FF FE is the byte order mark of little-endian UTF-16: text written to a file is UTF-16,
    // while the text on standard output above equals the sample byte for byte.
    EXPECT_EQ(ReadAll(File("copy.dat")).substr(0, 2), "\xFF\xFE");
}
// RTF in and out through the host; the program also has to shut down cleanly after writing RTF.
TEST_F(HostTest, ConvertsRtfToRtfAndText)
{
    const CRun rtf = Run("convert " + Quote(Fixture("rtf/sample.rtf")) + " " + Quote(File("out.rtf")));
    EXPECT_EQ(rtf.status, 0) << rtf.err;
    EXPECT_EQ(rtf.err, "");
    EXPECT_EQ(ReadAll(File("out.rtf")).substr(0, 6), "{\\rtf1");
    // The written file is read by the host again, so a correct signature over broken content does
    // not pass.
    const CRun back = Run("convert " + Quote(File("out.rtf")) + " -");
    EXPECT_EQ(back.status, 0) << back.err;
    EXPECT_NE(back.out.find("The first paragraph has bold words and plain ones."), std::string::npos) << back.out;
}
// A plain-text file becomes an RTF or a .doc file that reads back as the same text.
TEST_F(HostTest, ConvertsPlainTextToRtfAndDoc)
{
    const std::string sample = Fixture("text/sample.txt");
    const struct
    {
        const char* name;
        // The leading bytes of the format; their length sets how many are compared, 6 for RTF and
        // 8 for the compound file signature of a .doc. A signature with a zero byte would be cut
        // short when made from a plain literal like these.
        std::string start;
    } formats[] = {{"out.rtf", "{\\rtf1"}, {"out.doc", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"}};
    for (const auto& format : formats)
    {
        SCOPED_TRACE(format.name);
        const CRun converted = Run("convert " + Quote(sample) + " " + Quote(File(format.name)));
        EXPECT_EQ(converted.status, 0) << converted.err;
        EXPECT_EQ(converted.out, "");
        EXPECT_EQ(converted.err, "");
        EXPECT_EQ(ReadAll(File(format.name)).substr(0, format.start.size()), format.start);
        const CRun back = Run("convert " + Quote(File(format.name)) + " -");
        EXPECT_EQ(back.status, 0) << back.err;
        EXPECT_EQ(back.out, ReadAll(sample));
    }
}
// DOCX in and out through the host, and an RTF document into a new package.
TEST_F(HostTest, ConvertsDocxToDocxAndText)
{
    const CRun docx = Run("convert " + Quote(Fixture("docx/sample.docx")) + " " + Quote(File("out.docx")));
    EXPECT_EQ(docx.status, 0) << docx.err;
    // A ZIP package begins with "PK", the start of its first local file header.
    EXPECT_EQ(ReadAll(File("out.docx")).substr(0, 2), "PK");
    const CRun back = Run("convert " + Quote(File("out.docx")) + " -");
    EXPECT_EQ(back.status, 0) << back.err;
    // With 0 as its start position, rfind can match only at the very beginning, so this is a test
    // for a prefix.
    EXPECT_EQ(back.out.rfind("A sample heading\n", 0), 0u) << back.out;
    const CRun fromRtf = Run("convert " + Quote(Fixture("rtf/sample.rtf")) + " " + Quote(File("rtf.docx")));
    EXPECT_EQ(fromRtf.status, 0) << fromRtf.err;
    const CRun rtfText = Run("convert " + Quote(File("rtf.docx")) + " -");
    EXPECT_NE(rtfText.out.find("The first paragraph has bold words and plain ones."), std::string::npos) << rtfText.out;
}
} // namespace

namespace
{
// What becomes of each kind of output path; all are made in the test's folder. A FIFO stands in for
// a device: it is written through, not replaced.
TEST_F(HostTest, OutputPathsAreWrittenOrRefusedByWhatTheyAre)
{
    const std::string sample = Quote(Fixture("text/sample.txt"));
    // The read-only case therefore expects success under root and a refusal otherwise.
    const bool root = ::geteuid() == 0; // root may write a read-only file
    const struct
    {
        const char* name;
        std::string setup; // shell commands run in the folder first
        std::string out;
        int status;
        std::string message; // part of the failure message, with the path it names
    } cases[] = {
        {"symbolic link: its target is replaced, the link stays",
         "printf old > real.txt && ln -s real.txt link.txt", "link.txt", 0, ""},
        {"read-only file", "printf old > ro.txt && chmod 444 ro.txt", "ro.txt", root ? 0 : 1,
         root ? "" : "denied"},
        {"directory", "mkdir dir.txt", "dir.txt", 1, "denied"},
        {"missing folder", "", "missing/out.txt", 1, "not found"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case has a folder of its own, so the lists of names before and after the run differ
        // only by what the host did.
        const TestSupport::CTempFolder folder;
        int status = 0;
        // An empty setup is replaced by "true", because "&&" with nothing after it is a shell
        // syntax error.
        TestSupport::RunCommand("cd " + Quote(folder.Path()) + " && " + (c.setup.empty() ? "true" : c.setup), status);
        ASSERT_EQ(status, 0);
        const std::vector<std::string> before = folder.Names();
        const CRun run = Run("convert " + sample + " " + Quote(folder / c.out));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status != 0)
        {
            EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
            // When the folder is missing, the message must contain the folder's path; in the other
            // cases it must contain the path of the output itself.
            const std::string named = c.out == "missing/out.txt" ? folder / "missing" : folder / c.out;
            EXPECT_NE(run.err.find(named), std::string::npos) << run.err;
            EXPECT_EQ(folder.Names(), before);
            continue;
        }
        // ReadAll follows the symbolic link, so for that case this checks the new content of
        // real.txt.
        EXPECT_EQ(ReadAll(folder / c.out).substr(0, 2), "\xFF\xFE") << "written as text";
        EXPECT_EQ(folder.Names(), before) << "nothing left beside it, and the link still there";
        struct stat st;
        // lstat looks at the link itself; stat would follow it and report a regular file even when
        // the link is still there.
        ASSERT_EQ(::lstat((folder / c.out).c_str(), &st), 0);
        EXPECT_EQ(S_ISLNK(st.st_mode), c.out == "link.txt");
    }

    const TestSupport::CTempFolder folder;
    const std::string fifo = folder / "device";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO blocks until its other end is opened too, and Run waits for the host to end,
    // so the reading needs a thread of its own. "received" belongs to that thread until the join.
    std::thread reader([&] { received = ReadAll(fifo); });
    // The name "device" has no extension to choose a format by, so the filter is named.
    const CRun run = Run("convert " + sample + " " + Quote(fifo) + " --to PlainTextFilter");
    // A host that failed before opening the FIFO leaves the reader blocked in its open. Opening
    // the write end and closing it at once lets the reader see an end of file. Without a reader,
    // the non-blocking open fails instead of hanging.
    if (run.status != 0) // let the reader go
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    reader.join();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(received.substr(0, 2), "\xFF\xFE");
    // More than the two bytes of the byte order mark: some text followed it.
    EXPECT_GT(received.size(), 2u);
    struct stat st;
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "still the FIFO";
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"device"});
}
} // namespace

namespace
{
// Title, author and dates as hostexpected.py reads them out of the RTF info group and the
// package's core properties, without our readers.
TEST_F(HostTest, MetadataPrintsWhatAnIndependentReaderSees)
{
    // Each line holds a file, a key and a value, separated by tabs. The value is the rest of the
    // line, so it may contain tabs itself.
    std::ifstream in(Fixture("metadata/host-expected.tsv"));
    ASSERT_TRUE(in);
    int checked = 0;
    for (std::string line; std::getline(in, line);)
    {
        std::istringstream fields(line);
        std::string file, key, value;
        std::getline(fields, file, '\t');
        std::getline(fields, key, '\t');
        std::getline(fields, value);
        SCOPED_TRACE(file + " " + key);
        const CRun run = Run("metadata " + Quote(Fixture("metadata/" + file)));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(PrintsProperty(run.out, key, value)) << run.out;
        ++checked;
    }
    // An empty table would otherwise pass without a single run of the host.
    EXPECT_GT(checked, 0);
}

TEST_F(HostTest, FiltersListsTheMetadataFiltersInOrder)
{
    const CRun run = Run("filters");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string listed = run.out.substr(run.out.find("Metadata filters:"));
    size_t at = 0;
    for (const char* line : {"0\tDocMetadataFilter\tdoc\t", "1\tRtfMetadataFilter\trtf\t", "2\tXlsMetadataFilter\txls\t",
                             "3\tPptMetadataFilter\tppt,pps\t",
                             "4\tDocxMetadataFilter\tdocx\t", "5\tXlsxMetadataFilter\txlsx\t",
                             "6\tPptxMetadataFilter\tpptx,ppsx\t"})
    {
        // Each search starts where the last match began, so a filter listed too early is not
        // found. After one miss "at" is npos, and the lines after it are reported missing as well.
        // The tab at the end of each line pins the complete list of extensions.
        at = listed.find(line, at);
        EXPECT_NE(at, std::string::npos) << line << " in\n" << listed;
    }
}
} // namespace

namespace
{
// Keeps only the ASCII characters of a little-endian UTF-16 file; other units are dropped, so
// comparisons made with the result cover the ASCII text alone.
std::string Utf16ToUtf8(const std::string& bytes)
{
    std::u16string units;
    // Starts after the two bytes of the byte order mark and ignores an odd byte at the end. The
    // low byte comes first: 41 00 gives 0x41, "A". The casts to unsigned char keep bytes from 0x80
    // up from being sign-extended into the other half.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    std::string text;
    for (char16_t c : units)
        if (c < 0x80)
            text += static_cast<char>(c);
    return text;
}

// The search goes on one character after each match, so overlapping matches count too: "aa" occurs
// twice in "aaa".
size_t CountOf(const std::string& text, const std::string& wanted)
{
    size_t count = 0;
    for (size_t at = text.find(wanted); at != std::string::npos; at = text.find(wanted, at + 1))
        ++count;
    return count;
}

// A .doc file is detected by its content, converted into each writable format (its own too), and
// what those hold converts back to the same text; its pictures reach the RTF, DOCX and .doc files;
// the preview is the text's start.
TEST_F(HostTest, ConvertsWordBinaryDocuments)
{
    const struct
    {
        const char* name;
        const char* start;
        // How many pictures each of the written RTF, DOCX and .doc files must hold.
        size_t pictures;
        // The first 11 characters; a table row's end has a line of its own.
        const char* preview;
    } cases[] = {
        {"sample", "Sample text markedhere.\r\n", 1, "Sample text"},
        {"text", "Base style emphasis\r\n", 0, "Base style "},
        {"table", "a1\r\nb1\r\n", 0, "a1\nb1\n\na"},
        {"drawing", "Inline  pictures\r\n", 5, "Inline  pic"},
        {"nesting", "Go to page 1 now.\r\n", 0, "Go to page "},
        {"empty", "", 0, "\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string source = Fixture(std::string("doc/") + c.name + ".doc");
        const CRun detect = Run("detect " + Quote(source));
        EXPECT_EQ(detect.status, 0) << detect.err;
        EXPECT_EQ(detect.out, "WordDocFilter\n");
        ASSERT_EQ(Run("convert " + Quote(source) + " " + Quote(File("out.txt"))).status, 0);
        // This text, converted straight from the source, is the measure for each round trip below.
        const std::string text = Utf16ToUtf8(ReadAll(File("out.txt")));
        EXPECT_TRUE(text.starts_with(c.start)) << text;
        // The converted files stay in the test's folder: the picture checks after the loop read
        // out.rtf, out.doc and out.docx, so they must come after it.
        for (const char* format : {"rtf", "docx", "mltd", "doc"})
        {
            SCOPED_TRACE(format);
            const std::string converted = File(std::string("out.") + format);
            const CRun run = Run("convert " + Quote(source) + " " + Quote(converted));
            ASSERT_EQ(run.status, 0) << run.err;
            ASSERT_EQ(Run("convert " + Quote(converted) + " " + Quote(File("back.txt"))).status, 0);
            EXPECT_EQ(Utf16ToUtf8(ReadAll(File("back.txt"))), text);
        }
        // The second backslash asks for another control word directly after \pict, so a longer
        // word that merely begins with "pict" is not counted.
        EXPECT_EQ(CountOf(ReadAll(File("out.rtf")), "\\pict\\"), c.pictures);
        // The written .doc's pictures, as its own RTF shows them.
        ASSERT_EQ(Run("convert " + Quote(File("out.doc")) + " " + Quote(File("doc.rtf"))).status, 0);
        EXPECT_EQ(CountOf(ReadAll(File("doc.rtf")), "\\pict\\"), c.pictures);
        // Each picture part's name stands uncompressed in the local header and the central directory.
        EXPECT_EQ(CountOf(ReadAll(File("out.docx")), "word/media/image") / 2, c.pictures);
        // A line end counts as two characters here as well. For "table" the 11 are a1 and its line
        // end (4), b1 and its line end (4), the line end of the row (2) and the next "a" (1).
        const CRun preview = Run("preview " + Quote(source) + " --max 11");
        EXPECT_EQ(preview.status, 0) << preview.err;
        EXPECT_EQ(preview.out, c.preview);
    }
}

// The .doc fixtures' properties as python3-olefile reads them (olefile-expected.tsv), key for key.
TEST_F(HostTest, MetadataOfWordBinaryFilesIsWhatOlefileReads)
{
    std::ifstream in(Fixture("metadata/olefile-expected.tsv"));
    ASSERT_TRUE(in);
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> files;
    std::string current;
    for (std::string line; std::getline(in, line);)
    {
        // A line without a tab names a file, and the lines with tabs after it are that file's
        // properties. Rows of files other than .doc are skipped.
        const size_t tab = line.find('\t');
        if (tab == std::string::npos)
            current = line;
        else if (current.ends_with(".doc"))
        {
            // The key stands between the first and the second tab and the value after the second;
            // what precedes the first tab is not used. A property row needs both tabs.
            const size_t second = line.find('\t', tab + 1);
            files[current].push_back({line.substr(tab + 1, second - tab - 1), line.substr(second + 1)});
        }
        // Makes an entry even for a file without properties, so the host is still run on it and
        // must print none.
        if (current.ends_with(".doc"))
            files[current];
    }
    // Guards against a table that no longer names the sample, for which the loop below might check
    // nothing.
    EXPECT_TRUE(files.count("../doc/sample.doc"));
    for (const auto& [file, properties] : files)
    {
        SCOPED_TRACE(file);
        const CRun run = Run("metadata " + Quote(Fixture("metadata/" + file)));
        ASSERT_EQ(run.status, 0) << run.err;
        for (const auto& [key, value] : properties)
            EXPECT_TRUE(PrintsProperty(run.out, key, value)) << key << " in " << run.out;
        // python3-olefile reads no user-defined section: the custom properties ("user:") are ours alone.
        size_t printed = 0;
        // Counts the printed properties by their "value" keys; the next loop takes off one for
        // each "user:" key. With 7 values and 2 custom properties, 5 remain, which must equal the
        // number of expected rows, so a property too many fails as well.
        for (size_t at = run.out.find("\"value\""); at != std::string::npos; at = run.out.find("\"value\"", at + 1))
            ++printed;
        for (size_t at = run.out.find("\"user:"); at != std::string::npos; at = run.out.find("\"user:", at + 1))
            --printed;
        EXPECT_EQ(printed, properties.size()) << run.out;
    }
}
} // namespace
