/*
 * Exports the sample and small built presentations through the filter, then checks the written
 * file record by record, by importing it again, and through LibreOffice or olefile where they can
 * be run. The record checks follow the chain from the Current User stream to the edit and its
 * persist directory, or read the persist objects back and render a slide list as words. Tests that
 * write files use a temporary folder and a document of their own, so no edit passes from one test
 * to another. Those that need soffice skip themselves without it.
 */
#include "ppttestsupport.h"

#include "ppt/pptexporter.h"
#include "ppt/pptimporter.h"
#include "ppt/pptpreview.h"

#include <quillex/errors.h>
#include <testsupport/command.h>
#include <text/attributedrange.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <sstream>

using namespace PptTests;

namespace
{
Korv::CPtr<Text::ITextDocument> ImportSample()
{
    return ImportPpt(FrameworkTests::Fixture("ppt/sample.ppt"));
}

void Export(Text::ITextDocument* document, const CUnicodeString& path, IProgressCallback* progress = nullptr)
{
    Quillex::CreatePptFilter()->Export(document, path, progress, nullptr);
}

// Maps the names of the streams directly under the root to their bytes; storages are left out, and
// so is what they hold.
std::map<std::string, std::string> Streams(const CUnicodeString& path)
{
    std::map<std::string, std::string> streams;
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    for (const Ole::CStorageEntry& entry : file.Root().GetEntries())
        if (!entry.isStorage)
            streams[entry.name.ToUtf8()] = file.Root().ReadStream(entry.name, 1 << 28).Std();
    return streams;
}

// The pairs stand in the order they were read, the current edit's directory first; edits counts
// the links of the chain.
struct CEdits
{
    std::vector<std::pair<std::uint32_t, std::uint32_t>> persist; // id, offset
    int edits = 0;
};

// The edits and persist directory of a written file, read back through the importer's reader.
CEdits ReadEdits(const CUnicodeString& path)
{
    const std::string user = ReadStream(path, u"Current User");
    const std::string stream = ReadStream(path, u"PowerPoint Document");
    CEdits result;
    Korv::CMemoryFile userFile(user.data(), static_cast<int>(user.size()));
    Korv::CArchive userAr(&userFile, Korv::CArchive::load);
    auto current = ReadRecordFrom(user);
    auto* atom = dynamic_cast<Ppt::CCurrentUserAtom*>(current.get());
    Korv::CMemoryFile file(stream.data(), static_cast<int>(stream.size()));
    Korv::CArchive ar(&file, Korv::CArchive::load);
    // Each edit names the offset of the one before it, and 0 ends the chain. The current user atom
    // supplies the first offset, so a file without a readable one cannot be followed.
    for (std::uint32_t at = atom->offsetToCurrentEdit; at != 0; ++result.edits)
    {
        ar.Seek(at);
        auto edit = Ppt::ReadUserEditAtom(ar);
        ar.Seek(edit->offsetPersistDirectory);
        auto directory = ReadRecordFrom(stream.substr(edit->offsetPersistDirectory));
        // An entry stores only its first id; the following offsets belong to the ids after it.
        // First id 4 with three offsets gives the ids 4, 5 and 6.
        for (const auto& entry : dynamic_cast<Ppt::CPersistDirectoryAtom*>(directory.get())->GetEntries())
            for (size_t j = 0; j < entry.offsets.size(); ++j)
                result.persist.emplace_back(entry.GetFirstId() + static_cast<std::uint32_t>(j), entry.offsets[j]);
        at = edit->offsetLastEdit;
    }
    return result;
}

// The offsets count from the paragraph's start and the end is exclusive, so equal offsets insert.
void Replace(Text::IBlock* paragraph, int from, int to, const CUnicodeString& text)
{
    paragraph->GetDocument()->ReplaceText(text, At(paragraph, from).Get(), At(paragraph, to).Get(), nullptr, 0);
}

bool HaveSoffice()
{
    return TestSupport::CanRun("soffice --version");
}

// LibreOffice's listing of a file we wrote.
std::string LibreOfficeSlides(const CTempFolder& folder, const CUnicodeString& path)
{
    // HOME points into the temporary folder, so soffice uses a profile of its own instead of the
    // user's. The converted file stays in this folder, where a test can read it afterwards.
    const std::string out = folder.Path().ToUtf8() + "/lo";
    int status = 0;
    TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() + "' && HOME='" + out + "' timeout 120 soffice --headless --convert-to fodp --outdir '" + out +
                   "' '" + path.ToUtf8() + "' >/dev/null 2>&1",
               status);
    const std::string stem = path.ToUtf8().substr(path.ToUtf8().rfind('/') + 1);
    const std::string fodp = out + "/" + stem.substr(0, stem.rfind('.')) + ".fodp";
    return TestSupport::RunCommand("/usr/bin/python3 '" + std::string(QUILLEX_FIXTURES) + "/ppt/slidetexts.py' '" + fodp + "'", status);
}

// A file that cannot be opened gives an empty string, so a failed conversion shows up in the
// comparison that follows.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

// A group holds consecutive ids and at most 4,095 of them. That makes 4,096 ids split into 4,095
// and 1, the second group starting at id 4096, while the jump from 2 to 5 starts a new group long
// before the limit.
TEST(PptExport, PersistOffsetsGroupIntoDirectoryEntries)
{
    const auto ids = [](std::uint32_t first, std::uint32_t count) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;
        for (std::uint32_t i = 0; i < count; ++i)
            offsets.emplace_back(first + i, i * 8);
        return offsets;
    };
    auto gaps = ids(1, 2);
    gaps.emplace_back(5, 99);
    const struct
    {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;
        std::vector<std::pair<std::uint32_t, size_t>> groups; // first id, count
    } cases[] = {
        {"4,095 consecutive ids", ids(1, 4095), {{1, 4095}}},
        {"4,096 consecutive ids", ids(1, 4096), {{1, 4095}, {4096, 1}}},
        {"ids 1, 2 and 5", gaps, {{1, 2}, {5, 1}}},
        {"none", {}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<std::uint32_t, size_t>> groups;
        for (const Ppt::CPersistGroup& group : Ppt::GroupPersistOffsets(c.offsets))
            groups.emplace_back(group.firstId, group.offsets.size());
        EXPECT_EQ(groups, c.groups);
    }
}

// The document is exported twice, and the second file must match the first stream for stream:
// exporting must not change the document it writes from. Apart from the two streams the export
// rewrites, the bytes must be those of the source.
TEST(PptExport, UnchangedExportKeepsTheOtherStreamsAndWritesOneEdit)
{
    CTempFolder folder;
    auto document = ImportSample();
    const CUnicodeString first = folder.File(u"first.ppt"), second = folder.File(u"second.ppt");
    Export(document.Get(), first);
    Export(document.Get(), second);

    auto source = Streams(FrameworkTests::Fixture("ppt/sample.ppt"));
    auto written = Streams(first);
    for (const char* rewritten : {"PowerPoint Document", "Current User"})
    {
        EXPECT_EQ(written.count(rewritten), 1u) << rewritten;
        source.erase(rewritten);
        written.erase(rewritten);
    }
    EXPECT_EQ(written, source);
    EXPECT_EQ(Streams(second), Streams(first));
    // An independent reader sees the same: every other stream the same bytes.
    if (TestSupport::CanRun("/usr/bin/python3 -c 'import olefile'"))
    {
        // Hashes every stream but the two rewritten ones, so the lists of names and sums can be
        // compared as plain strings.
        const auto list = [](const CUnicodeString& path) {
            int status = -1;
            const std::string out = TestSupport::RunCommand(
                "/usr/bin/python3 -c \"import hashlib, olefile, sys; f = olefile.OleFileIO(sys.argv[1]); "
                "print(sorted((e, hashlib.sha1(f.openstream(e).read()).hexdigest()) for e in map('/'.join, f.listdir()) "
                "if e not in ('PowerPoint Document', 'Current User')))\" '" + path.ToUtf8() + "'",
                status);
            EXPECT_EQ(status, 0);
            return out;
        };
        EXPECT_EQ(list(first), list(FrameworkTests::Fixture("ppt/sample.ppt")));
    }

    const CEdits edits = ReadEdits(first);
    EXPECT_EQ(edits.edits, 1);
    ASSERT_FALSE(edits.persist.empty());
    // Strictly rising ids rule out duplicates in the directory. Strictly rising offsets show that
    // the objects were written in the order of their ids and that no two share a place.
    for (size_t i = 1; i < edits.persist.size(); ++i)
    {
        EXPECT_LT(edits.persist[i - 1].first, edits.persist[i].first);
        EXPECT_LT(edits.persist[i - 1].second, edits.persist[i].second);
    }

    // The written file imports to the same texts.
    auto again = ImportPpt(first);
    std::string before, after;
    for (Text::IBlock* slide : Children(document->GetBody()))
        before += BlockText(slide);
    for (Text::IBlock* slide : Children(again->GetBody()))
        after += BlockText(slide);
    EXPECT_EQ(after, before);
}

// The importer takes the current user and the current edit whatever their record headers say; the
// export writes them back with the headers of their kind instead of failing on the damaged type.
TEST(PptExport, DamagedHeadersOfTheEditChainAreWrittenSound)
{
    const CUnicodeString sample = FrameworkTests::Fixture("ppt/sample.ppt");
    const std::string user = ReadStream(sample, u"Current User");
    const std::string stream = ReadStream(sample, u"PowerPoint Document");
    std::uint32_t edit = 0;
    // The four bytes at 16 are the offset of the current edit, read here in the machine's own byte
    // order. The last case uses it to find the edit's header in the document stream.
    std::memcpy(&edit, user.data() + 16, 4);
    const auto flipped = [](std::string bytes, size_t at, unsigned char mask) {
        bytes[at] = static_cast<char>(bytes[at] ^ mask);
        return bytes;
    };
    // A record header begins with four bits of version and twelve of instance, then two bytes of
    // type. Flipping byte 2 with 0x5A turns type 0x0FF6 into 0x0FAC; 0x0F on byte 0 sets the
    // version that marks a container; 0x40 on byte 3 of the edit turns 0x0FF5 into 0x4FF5.
    const struct
    {
        const char* name;
        const char16_t* stream;
        std::string bytes;
    } cases[] = {
        {"current user of another type", u"Current User", flipped(user, 2, 0x5A)},
        {"current user as a container", u"Current User", flipped(user, 0, 0x0F)},
        {"current user with an instance", u"Current User", flipped(user, 1, 0x30)},
        {"current edit of another type", u"PowerPoint Document", flipped(stream, edit + 3, 0x40)},
    };
    std::string expected;
    const auto original = ImportSample();
    for (Text::IBlock* slide : Children(original->GetBody()))
        expected += BlockText(slide);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CTempFolder folder;
        const CUnicodeString damaged = folder.File(u"damaged.ppt"), written = folder.File(u"written.ppt");
        {
            // Copies the sample without the one stream and writes the damaged bytes in its place.
            // The inner block closes the reader and the writer before the damaged file is
            // imported.
            const Ole::CCompoundReader source = Ole::CCompoundReader::OpenFile(sample);
            Ole::CCompoundWriter writer(damaged);
            writer.Root().CopyFrom(source.Root(), {c.stream});
            writer.Root().WriteStream(c.stream, Korv::CString(c.bytes));
            writer.Commit();
        }
        Export(ImportPpt(damaged).Get(), written);
        const auto again = ImportPpt(written);
        const auto current = ReadRecordFrom(ReadStream(written, u"Current User"));
        // The type is in the upper half of the word, so this expects type 0x0FF6 with version and
        // instance 0. The edit below is tested the same way for 0x0FF5.
        EXPECT_EQ(current->GetHeaderWord(), 0x0FF60000u);
        const auto* atom = dynamic_cast<Ppt::CCurrentUserAtom*>(current.get());
        ASSERT_NE(atom, nullptr);
        const std::string document = ReadStream(written, u"PowerPoint Document");
        ASSERT_LE(atom->offsetToCurrentEdit + 4, document.size());
        std::uint32_t word = 0;
        std::memcpy(&word, document.data() + atom->offsetToCurrentEdit, 4);
        EXPECT_EQ(word, 0x0FF50000u);
        EXPECT_EQ(ReadEdits(written).edits, 1);
        std::string texts;
        for (Text::IBlock* slide : Children(again->GetBody()))
            texts += BlockText(slide);
        EXPECT_EQ(texts, expected);
    }
}

TEST(PptExport, LibreOfficeReadsTheExport)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "soffice is not installed";
    CTempFolder folder;
    auto document = ImportSample();
    const CUnicodeString path = folder.File(u"unchanged.ppt");
    Export(document.Get(), path);
    // The fixture is LibreOffice's listing of the sample, so an export without edits has to be
    // listed exactly the same.
    EXPECT_EQ(LibreOfficeSlides(folder, path), ReadText(std::string(QUILLEX_FIXTURES) + "/ppt/sample.slides"));
}

TEST(PptExport, EditsShowInLibreOffice)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "soffice is not installed";
    CTempFolder folder;
    auto document = ImportSample();
    Text::IBlock* slide = Children(document->GetBody())[0];
    Text::IBlock* content = Children(slide)[0];
    Text::IBlock* title = FindParagraph(content, "Binary review");
    ASSERT_NE(title, nullptr);
    Replace(title, 0, 6, u"Edited");
    Text::IBlock* plain = FindParagraph(content, "Plain bold and italic");
    Text::CCharFormat bold;
    // Mask names the properties to change and Flags gives their values; with the bit in both, bold
    // is switched on and nothing else is touched.
    bold.Mask = bold.Flags = Text::cfBold;
    document->ChangeCharFormat(bold, At(plain, 0).Get(), At(plain, 5).Get());
    Text::IBlock* red = FindParagraph(content, "Sized large in serif and red");
    Text::CCharFormat black;
    black.Mask = Text::cfTextColor;
    black.TextColor = 0;
    // "red" is the last word, from offset 25 up to 28; the format changes in the middle of what
    // was one run.
    document->ChangeCharFormat(black, At(red, 25).Get(), At(red, 28).Get());
    for (int i = 0; i < content->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = content->GetAuxBody(i);
        Korv::CPtr<Text::ITextRange> range = aux->GetRange();
        Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
        // The end is moved back by one so that the aux body's final mark is not replaced along
        // with its text.
        end->Move(-1, 0);
        document->ReplaceText(IntAttribute(aux, Ppt::Attr::hfType) == 2 ? u"New footer" : u"New comment", range->GetStart(), end.Get(), nullptr, 0);
    }
    const CUnicodeString path = folder.File(u"edited.ppt");
    Export(document.Get(), path);

    const std::string slides = LibreOfficeSlides(folder, path);
    EXPECT_NE(slides.find("Edited review\tshape"), std::string::npos) << slides;
    const std::string out = folder.Path().ToUtf8() + "/lo/edited.fodp";
    const std::string fodp = ReadText(out);
    EXPECT_NE(fodp.find("New comment"), std::string::npos);
    EXPECT_NE(fodp.find("New footer"), std::string::npos);
    // The words made bold and black are runs of their own with those formats.
    EXPECT_NE(fodp.find("fo:font-weight=\"bold\""), std::string::npos);
    auto again = ImportPpt(path);
    Text::IBlock* reread = FindParagraph(Children(Children(again->GetBody())[0])[0], "Plain bold and italic");
    ASSERT_NE(reread, nullptr);
    // Offset 2 lies inside "Plain", the five characters made bold above.
    EXPECT_EQ(again->GetCharFormat(At(reread, 2).Get(), false).Flags & Text::cfBold, Text::cfBold);
    Text::IBlock* recolored = FindParagraph(Children(Children(again->GetBody())[0])[0], "Sized large in serif and red");
    // The stored properties are checked, not only the converted format: they come from the file's
    // run, so the colour must have been written there. Offset 26 is inside "red".
    auto* cf = dynamic_cast<Ppt::CCFStorage*>(again->GetObjectAttribute(Ppt::Attr::cf, At(recolored, 26).Get()));
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->value.color, 0xFE000000u);
}

// A first export without a cancel records how many progress reports there are; then one export is
// cancelled at each of them, from first to last. Each must throw the user exception and leave
// nothing under the target name. The single file expected at the end is all.ppt.
TEST(PptExport, CancelAtEveryReportWritesNothing)
{
    CTempFolder folder;
    auto document = ImportSample();
    FrameworkTests::CRecordingProgress all;
    const CUnicodeString path = folder.File(u"out.ppt");
    Export(document.Get(), folder.File(u"all.ppt"), &all);
    ASSERT_FALSE(all.reported.empty());
    for (int at = 1; at <= static_cast<int>(all.reported.size()); ++at)
    {
        SCOPED_TRACE(at);
        FrameworkTests::CRecordingProgress progress(at);
        EXPECT_THROW(Export(document.Get(), path, &progress), Korv::CUserException);
        EXPECT_FALSE(Korv::FileSystem::AccessFile(path));
    }
    EXPECT_EQ(Korv::FileSystem::GetFilesInDirEx(folder.Path()).GetSize(), 1); // no temporary file left
}

// A new document never went through the PowerPoint import. Exporting it is an internal error,
// raised before a file appears under the target name.
TEST(PptExport, OnlyDocumentsOfThisFilterExport)
{
    CTempFolder folder;
    auto document = FrameworkTests::NewDocument();
    EXPECT_THROW(Export(document.Get(), folder.File(u"out.ppt")), Korv::CInternalError);
    EXPECT_FALSE(Korv::FileSystem::AccessFile(folder.File(u"out.ppt")));
}

namespace
{
// The persist objects of a written file.
Ppt::CPersistMap ReadBack(const CUnicodeString& path)
{
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    Ppt::CPersistMap map;
    Ppt::ReadPreviewPersistObjects(file.Root(), map);
    return map;
}

// The records after the first text header of the slide list, as "type:text" words.
std::string OutlineRecords(const Ppt::CPersistMap& map)
{
    // Slide persist atoms are skipped and other records give their type number. A text atom adds
    // its text, and a style atom adds its number of paragraph runs and its character count, as in
    // "4001:2/9".
    std::string out;
    const Ppt::CRecord* list = Ppt::FindChild(Ppt::GetPersistObject(map, 1), Ppt::RecordType::slideListWithText, 0);
    for (const Ppt::CRecord* r = list->GetFirstChild(); r; r = r->GetNext())
    {
        if (r->GetType() == Ppt::RecordType::slidePersistAtom)
            continue;
        out += std::to_string(r->GetType());
        if (const auto* text = dynamic_cast<const Ppt::CTextAtom*>(r))
            out += ":" + text->GetText().ToUtf8();
        if (const auto* style = dynamic_cast<const Ppt::CStyleTextPropAtom*>(r))
            out += ":" + std::to_string(style->paragraphRuns.size()) + "/" + std::to_string(style->GetCharacterCount());
        out += " ";
    }
    return out;
}

std::string CommentText(const Ppt::CPersistMap& map, std::uint32_t slide, std::uint32_t index)
{
    // Each child of the tag data is taken to be a comment container with an index atom in it. The
    // one with the wanted index gives its string of instance 1; "?" means that no index matched,
    // so a test fails with a readable value.
    const Ppt::CRecord* data = Ppt::FindBinaryTagData(*Ppt::FindChild(Ppt::GetPersistObject(map, slide), 0x1388), u"___PPT10");
    for (const Ppt::CRecord* c = data->GetFirstChild(); c; c = c->GetNext())
        if (Ppt::FindChildOf<Ppt::CComment10Atom>(*c, 0x2EE1)->commentIndex == index)
            return Ppt::FindChildOf<Ppt::CStringAtom>(*c, 0x0FBA, 1)->text.ToUtf8();
    return "?";
}

// Builds the tree that CommentText walks. The index comes first in its atom and 24 zero bytes fill
// the rest, which makes 28 bytes.
std::string Comments(std::initializer_list<std::pair<std::uint32_t, std::u16string>> comments)
{
    std::string body;
    for (const auto& [index, text] : comments)
        body += Container(0x2EE0, {Atom(0x2EE1, U32(index) + std::string(24, '\0')), CString(text, 1)});
    return Container(0x1388, {Container(0x138A, {CString(u"___PPT10", 0), Rec(0, 0, 0x138B, body)})});
}
} // namespace

// Covers an edited text, a deleted text, a removed comment and replaced strings in one export, so
// that a change to one record cannot disturb the others unnoticed.
TEST(PptExport, EditedTextsStringsAndCommentsGoIntoTheirRecords)
{
    CTempFolder folder;
    CPptSpec spec;
    // Slide 3 has texts; slide 4 has none but a footer and comments of its own.
    spec.slideListChildren = {SlidePersist(3, 256), TextHeader(1), Chars(u"one\rtwo"), TextHeader(4), Chars(u"gone"), SlidePersist(4, 257)};
    spec.objects = {{3, SlideRecord(masterSlideId, 0, {Comments({{1, u"kept one"}, {2, u"kept two"}})})},
                    {4, SlideRecord(masterSlideId, 0, {Container(0x0FD9, {CString(u"old footer", 2)}, 3), Comments({{5, u"old comment"}})})}};
    auto document = ImportPpt(WritePpt(folder, spec));
    Text::IBlock* content = Children(Children(document->GetBody())[0])[0];
    const std::vector<Text::IBlock*> texts = Children(content);
    ASSERT_EQ(texts.size(), 2u);
    // "one" becomes "o", a line break, an object character and "e"; "gone" is deleted whole.
    Text::IBlock* one = texts[0]->GetFirstChild();
    // Only the "n" at offset 1 is replaced, by two characters, so the text grows by one.
    Replace(one, 1, 2, u"\u2028\uFFFC");
    content->RemoveChild(texts[1]);
    // The first comment's aux body goes; the slide without texts gets new strings.
    for (int i = content->GetAuxBodyCount() - 1; i >= 0; --i)
        if (IntAttribute(content->GetAuxBody(i), Ppt::Attr::commentIdx) == 1)
            content->DeleteAuxBody(content->GetAuxBody(i));
    // Slide 4 has no texts, so its strings hang on an aux body of the document that carries the
    // slide's id, not on a block in the body. Both its footer and its comment become "new".
    for (int i = 0; i < document->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = document->GetAuxBody(i);
        if (IntAttribute(aux, Ppt::Attr::slideId) != 4)
            continue;
        for (int j = 0; j < aux->GetAuxBodyCount(); ++j)
        {
            Text::IAuxBody* string = aux->GetAuxBody(j);
            Korv::CPtr<Text::ITextPosition> end = string->GetRange()->GetEnd()->Clone();
            end->Move(-1, 0);
            document->ReplaceText(u"new", string->GetRange()->GetStart(), end.Get(), nullptr, 0);
        }
    }
    const CUnicodeString path = folder.File(u"edited.ppt");
    Export(document.Get(), path);

    // In the expected "4001:2/9", the first paragraph has four characters, the return is one,
    // "two" has three and the final mark adds one, which makes 9 over two paragraph runs.
    const Ppt::CPersistMap map = ReadBack(path);
    // U+2028 is a vertical tab, U+FFFC a space; the deleted text keeps only its header.
    EXPECT_EQ(OutlineRecords(map), "3999 4000:o\x0B e\rtwo 4001:2/9 3999 ");
    // Removing the aux body of comment 1 does not remove its record: the export leaves it as it
    // was, like the untouched comment 2.
    EXPECT_EQ(CommentText(map, 3, 1), "kept one");
    EXPECT_EQ(CommentText(map, 3, 2), "kept two");
    EXPECT_EQ(CommentText(map, 4, 5), "new");
    EXPECT_EQ(Ppt::FindChildOf<Ppt::CStringAtom>(*Ppt::FindChild(Ppt::GetPersistObject(map, 4), 0x0FD9), 0x0FBA, 2)->text.ToUtf8(), "new");
}

// With its only word deleted, the text atom is written empty, yet the style atom still has one
// paragraph run and one character, for the final mark. ApplyCharacterRuns demands the same on
// import: length 0 needs runs that add up to 1.
TEST(PptExport, AnEmptyParagraphIsOneCharacterOfRuns)
{
    CTempFolder folder;
    CPptSpec spec;
    spec.slideListChildren = {SlidePersist(3, 256), TextHeader(1), Chars(u"word")};
    spec.objects = {{3, SlideRecord(masterSlideId, 0)}};
    auto document = ImportPpt(WritePpt(folder, spec));
    Text::IBlock* paragraph = Children(Children(Children(document->GetBody())[0])[0])[0]->GetFirstChild();
    Replace(paragraph, 0, 4, u"");
    const CUnicodeString path = folder.File(u"empty.ppt");
    Export(document.Get(), path);
    EXPECT_EQ(OutlineRecords(ReadBack(path)), "3999 4000: 4001:1/1 ");
}
