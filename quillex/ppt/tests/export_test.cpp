#include "ppttestsupport.h"

#include "ppt/pptexporter.h"
#include "ppt/pptimporter.h"

#include <quillex/errors.h>
#include <testsupport/command.h>
#include <text/attributedrange.h>

#include <gtest/gtest.h>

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

std::map<std::string, std::string> Streams(const CUnicodeString& path)
{
    std::map<std::string, std::string> streams;
    const Ole::CCompoundReader file = Ole::CCompoundReader::OpenFile(path);
    for (const Ole::CStorageEntry& entry : file.Root().GetEntries())
        if (!entry.isStorage)
            streams[entry.name.ToUtf8()] = file.Root().ReadStream(entry.name, 1 << 28).Std();
    return streams;
}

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
    for (std::uint32_t at = atom->offsetToCurrentEdit; at != 0; ++result.edits)
    {
        ar.Seek(at);
        auto edit = Ppt::ReadUserEditAtom(ar);
        ar.Seek(edit->offsetPersistDirectory);
        auto directory = ReadRecordFrom(stream.substr(edit->offsetPersistDirectory));
        for (const auto& entry : dynamic_cast<Ppt::CPersistDirectoryAtom*>(directory.get())->GetEntries())
            for (size_t j = 0; j < entry.offsets.size(); ++j)
                result.persist.emplace_back(entry.GetFirstId() + static_cast<std::uint32_t>(j), entry.offsets[j]);
        at = edit->offsetLastEdit;
    }
    return result;
}

Text::IBlock* Find(Text::IBlock* block, const std::string& text)
{
    for (Text::IBlock* child : Children(block))
    {
        if (dynamic_cast<Text::IParagraph*>(child) && BlockText(child) == text + "\n")
            return child;
        if (Text::IBlock* found = Find(child, text))
            return found;
    }
    return nullptr;
}

Korv::CPtr<Text::ITextPosition> At(Text::IBlock* paragraph, int offset)
{
    return paragraph->GetDocument()->CreateMovedPosition(paragraph->GetRange()->GetStart(), offset);
}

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
    const std::string out = folder.Path().ToUtf8() + "/lo";
    int status = 0;
    TestSupport::RunCommand("cd '" + folder.Path().ToUtf8() + "' && HOME='" + out + "' timeout 120 soffice --headless --convert-to fodp --outdir '" + out +
                   "' '" + path.ToUtf8() + "' >/dev/null 2>&1",
               status);
    const std::string stem = path.ToUtf8().substr(path.ToUtf8().rfind('/') + 1);
    const std::string fodp = out + "/" + stem.substr(0, stem.rfind('.')) + ".fodp";
    return TestSupport::RunCommand("/usr/bin/python3 '" + std::string(QUILLEX_FIXTURES) + "/ppt/slidetexts.py' '" + fodp + "'", status);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace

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

    const CEdits edits = ReadEdits(first);
    EXPECT_EQ(edits.edits, 1);
    ASSERT_FALSE(edits.persist.empty());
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

TEST(PptExport, LibreOfficeReadsTheExport)
{
    if (!HaveSoffice())
        GTEST_SKIP() << "soffice is not installed";
    CTempFolder folder;
    auto document = ImportSample();
    const CUnicodeString path = folder.File(u"unchanged.ppt");
    Export(document.Get(), path);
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
    Text::IBlock* title = Find(content, "Binary review");
    ASSERT_NE(title, nullptr);
    Replace(title, 0, 6, u"Edited");
    Text::IBlock* plain = Find(content, "Plain bold and italic");
    Text::CCharFormat bold;
    bold.Mask = bold.Flags = Text::cfBold;
    document->ChangeCharFormat(bold, At(plain, 0).Get(), At(plain, 5).Get());
    Text::IBlock* red = Find(content, "Sized large in serif and red");
    Text::CCharFormat black;
    black.Mask = Text::cfTextColor;
    black.TextColor = 0;
    document->ChangeCharFormat(black, At(red, 25).Get(), At(red, 28).Get());
    for (int i = 0; i < content->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = content->GetAuxBody(i);
        Korv::CPtr<Text::ITextRange> range = aux->GetRange();
        Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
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
    Text::IBlock* reread = Find(Children(Children(again->GetBody())[0])[0], "Plain bold and italic");
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(again->GetCharFormat(At(reread, 2).Get(), false).Flags & Text::cfBold, Text::cfBold);
    Text::IBlock* recolored = Find(Children(Children(again->GetBody())[0])[0], "Sized large in serif and red");
    auto* cf = dynamic_cast<Ppt::CCFStorage*>(again->GetObjectAttribute(Ppt::Attr::cf, At(recolored, 26).Get()));
    ASSERT_NE(cf, nullptr);
    EXPECT_EQ(cf->value.color, 0xFE000000u);
}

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

TEST(PptExport, OnlyDocumentsOfThisFilterExport)
{
    CTempFolder folder;
    auto document = FrameworkTests::NewDocument();
    EXPECT_THROW(Export(document.Get(), folder.File(u"out.ppt")), Korv::CInternalError);
    EXPECT_FALSE(Korv::FileSystem::AccessFile(folder.File(u"out.ppt")));
}
