/*
 * Writes a document as a .doc compound file. Block trees go through the ranged exporters into the
 * main stream, while m_header gathers runs, story boundaries and anchors on the way. The main text
 * must come first, because writing it records the notes and comments whose bodies follow. When the
 * stories are done, m_header writes the collected structures. The three streams are built in
 * memory and reach the target together with kept or newly made entries at the final commit.
 */
#include "doc/docexporter.h"

#include "doc/docforeignstories.h"
#include "doc/docproperties.h"
#include "doc/docrangedexporters.h"
#include "doc/docstorage.h"
#include "doc/docsummarysets.h"

#include "general/compoundfile.h"
#include "general/metadatainfo.h"
#include "general/progresscallbacks.h"
#include "general/rangedexport.h"
#include "general/storage.h"
#include "general/texttoolsformats.h"
#include "word/wordstorages.h"

#include <quillex/progress.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

#include <ole/compoundfile.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>
#include <vector>

namespace Doc
{
namespace
{
constexpr int headerSlots = 6;
constexpr int maxTextboxIndex = 65535;
constexpr std::uint16_t sprmCFSpec = 0x0855;
constexpr int archiveBuffer = 4096;
// Smaller streams go to the compound file's mini stream, where some readers do not look for the
// text; Word's own files are never smaller.
constexpr int minimumMainStream = 4096;

Korv::CString Finish(Korv::CArchive& ar, Korv::CMemoryFile& file)
{
    // The archive is buffered, so it is closed before the file's bytes are taken; otherwise the
    // tail could be missing.
    ar.Close();
    return file.ToString();
}
} // namespace

CExporter::CExporter(Text::ITextDocument* document) : m_document(document), m_header(document)
{
    KORV_ASSERT(document);
    Korv::IObject* kept = m_document->GetAttribute(Quillex::compoundFileStorageClassName);
    // No kept file is the normal case for other sources. m_source then stays empty, which changes
    // how headers are grouped and makes Export write summary sets. A kept object of the wrong
    // class is an internal error.
    if (!kept)
        return;
    auto* file = dynamic_cast<Quillex::CCompoundFileStorage*>(kept);
    if (!file)
        KORV_INTERNAL_ERROR();
    // The PowerPoint import keeps its source under the same name: only the file of a .doc import,
    // which keeps the source's table-stream structures beside it, is reused.
    if (file->HasImage() && m_document->GetAttribute(headerStorageClassName))
        m_source.emplace(file->Open());
}

CExporter::~CExporter() = default;

// This and CreateItemForBlock are what the tree builder calls back for. An item made by kind alone
// has no block behind it, as the section that an empty body receives.
std::unique_ptr<Quillex::CDomItem> CExporter::CreateItem(int kind)
{
    return CreateDocItem(m_context, kind, nullptr);
}

std::unique_ptr<Quillex::CDomItem> CExporter::CreateItemForBlock(Text::IBlock* block)
{
    return CreateDocItemForBlock(m_context, block);
}

// Makes the tree of one auxiliary body without writing anything. The root itself is normalized as
// a section here, whereas the main tree has its sections normalized one by one.
std::unique_ptr<Quillex::CDomItem> CExporter::BuildPart(Text::IBlock* body)
{
    auto root = std::make_unique<Quillex::CDomItem>(body);
    Quillex::CExportTreeBuilder builder(*this);
    builder.BuildSubtree(root.get(), body);
    builder.NormalizeSection(root.get());
    return root;
}

void CExporter::WriteStoryTree(Quillex::CDomItem& root, Korv::CArchive& main, IProgressCallback* progress)
{
    root.Write(main, progress);
    // Ranges and exporters still open at the end of a tree are closed at its last position, so
    // they do not run on into the next story. The position is dropped only when nothing stays
    // open.
    m_state->CloseRanges(main, nullptr);
    m_state->CloseAll(main, nullptr);
    if (!m_state->HasOpenExporters())
        m_state->DropPosition();
}

void CExporter::WriteNotes(int kind, Korv::CArchive& main, IProgressCallback* progress)
{
    const auto& anchors = kind == storyFootnotes ? m_header.GetFootnotes() : m_header.GetEndnotes();
    if (anchors.empty())
        return;
    const Quillex::CAuxPartIndex parts(m_document->GetBody(), Quillex::auxPartStorageClassName);
    // The references were recorded while the main text was written; the list does not change now.
    const std::vector<Korv::CPtr<Quillex::CFootnoteAnchor>> notes = anchors;
    m_header.BeginStory(kind);
    // Every anchor adds a boundary, even without a body, because texts are matched to references
    // by order. With three notes and no body for the second, its two boundaries coincide and the
    // third keeps its place.
    for (const auto& anchor : notes)
    {
        // Bodies known to the foreign stories take precedence; the index by number and kind is the
        // fallback.
        Text::IAuxBody* body = m_foreign->FindBody(anchor.Get());
        if (!body)
            body = parts.Find(anchor->GetNoteNumber(), kind);
        if (body)
        {
            auto root = BuildPart(body);
            WriteStoryTree(*root, main, progress);
        }
        m_header.AddTextBoundary(main.GetPosition());
    }
    WriteGuardParagraphMark(m_header, main);
    m_header.EndStory(main.GetPosition());
}

void CExporter::WriteHeaders(Korv::CArchive& main, IProgressCallback* progress)
{
    // A kept .doc holds its note separators at the main body (group 0); the other importers hang
    // the whole document's headers and footers there, which the first section takes where it has
    // none of its own.
    const bool separatorsAtBody = m_source.has_value();
    // Group 0 is always reserved, and each section follows in order. Without a kept source it
    // stays null and yields six empty slots, so the first section remains group 1.
    std::vector<Text::IBlock*> groups{separatorsAtBody ? m_document->GetBody() : nullptr};
    for (Quillex::CDomItem* item = m_root->GetFirstChild(); item; item = item->GetNext())
        if (item->GetKind() == Quillex::domSection)
            groups.push_back(item->GetBlock());
    // One flat list with six slots per group: slot 1 of group 2 is at 2 * 6 + 1 = 13.
    std::vector<Text::IBlock*> slots(groups.size() * headerSlots, nullptr);
    bool any = false;
    auto take = [&](Text::IBlock* block, size_t group, bool keepFound) {
        for (int i = 0; block && i < block->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* body = block->GetAuxBody(i);
            // Only the six slots of a group exist: another index leaves the body out.
            const int index = Quillex::GetWordHeaderFooterSlot(body);
            if (index < 0)
                continue;
            Text::IBlock*& slot = slots[group * headerSlots + static_cast<size_t>(index)];
            // With keepFound a filled slot is left alone; without it, a later body for the same
            // slot replaces the earlier one.
            if (keepFound && slot)
                continue;
            slot = body;
            any = true;
        }
    };
    for (size_t group = 0; group < groups.size(); ++group)
        take(groups[group], group, false);
    // Runs after the sections have filled their slots, so the document-wide bodies only close gaps
    // in group 1. Without a section there is no group to receive them.
    if (!separatorsAtBody && groups.size() > 1)
        take(m_document->GetBody(), 1, true);
    // Without a single body the story is left out altogether, not written as a row of empty slots.
    if (!any)
        return;
    m_header.BeginStory(storyHeaders);
    // Empty slots add a boundary too, since a reader finds a header by its position in the list. A
    // filled slot ends with a guard mark of its own before its boundary.
    for (Text::IBlock* body : slots)
    {
        if (body)
        {
            auto root = BuildPart(body);
            WriteStoryTree(*root, main, progress);
            WriteGuardParagraphMark(m_header, main);
        }
        m_header.AddTextBoundary(main.GetPosition());
    }
    WriteGuardParagraphMark(m_header, main);
    m_header.EndStory(main.GetPosition());
}

void CExporter::WriteComments(Korv::CArchive& main, IProgressCallback* progress)
{
    // A copy, so the loop does not depend on the header's list while bodies are being written.
    const std::vector<Korv::CPtr<CCommentAnchor>> comments = m_header.GetComments();
    if (comments.empty())
        return;
    const Quillex::CAuxPartIndex parts(m_document->GetBody(), Quillex::auxPartStorageClassName);
    m_header.BeginStory(storyComments);
    for (const auto& comment : comments)
    {
        Text::IAuxBody* body = m_foreign->FindBody(comment.Get());
        if (!body)
            body = parts.Find(comment->index, storyComments);
        if (body)
        {
            // A comment's text opens with the annotation reference character 0x0005, which readers
            // recognise only with the special-character property set.
            main << std::uint16_t{0x0005};
            CByteList sprms;
            AppendSprm(sprms, sprmCFSpec, 1);
            // The run ends at the current position and must be added before the body is written,
            // or the property would spread over the comment's text.
            m_header.AddCharRun(main.GetPosition(), std::move(sprms));
            auto root = BuildPart(body);
            WriteStoryTree(*root, main, progress);
        }
        m_header.AddTextBoundary(main.GetPosition());
    }
    WriteGuardParagraphMark(m_header, main);
    m_header.EndStory(main.GetPosition());
}

void CExporter::WriteTextboxes(int kind, Korv::CArchive& main, IProgressCallback* progress)
{
    Text::IBlock* body = m_document->GetBody();
    // Indexed by the box's stored index, not by the order of the bodies. Gaps stay null, and the
    // last body with a given index wins.
    std::vector<std::pair<Text::IBlock*, const CTextboxStorage*>> slots;
    for (int i = 0; i < body->GetAuxBodyCount(); ++i)
    {
        Text::IBlock* aux = body->GetAuxBody(i);
        auto* box = dynamic_cast<CTextboxStorage*>(aux->GetAttribute(Quillex::auxPartStorageClassName));
        // An index outside what a .doc numbers leaves the body out.
        if (!box || box->GetPartKind() != kind || box->GetIndex() < 0 || box->GetIndex() > maxTextboxIndex)
            continue;
        const auto index = static_cast<size_t>(box->GetIndex());
        if (slots.size() <= index)
            slots.resize(index + 1, {nullptr, nullptr});
        slots[index] = {aux, box};
    }
    if (slots.empty())
        return;
    // The list closes with an additional empty slot, which the loop writes like a gap.
    slots.push_back({nullptr, nullptr});
    m_header.BeginStory(kind);
    int previousEmpty = -1;
    int emptyCount = 0;
    for (size_t i = 0; i < slots.size(); ++i)
    {
        if (slots[i].first)
        {
            auto root = BuildPart(slots[i].first);
            WriteStoryTree(*root, main, progress);
            m_header.AddTextboxEntry(main.GetPosition(), slots[i].second->ftxbxs.data());
            continue;
        }
        // An empty slot is a lone paragraph mark with a reusable record that links to the previous
        // empty slot and counts those before it. With boxes 0 and 2, slot 1 gets -1 and 0, and
        // closing slot 3 gets 1 and 1.
        WriteGuardParagraphMark(m_header, main);
        std::uint8_t reusable[CTextboxStorage::ftxbxsSize] = {};
        SetLong(&reusable[0], static_cast<std::uint32_t>(previousEmpty));
        SetLong(&reusable[4], static_cast<std::uint32_t>(emptyCount));
        SetWord(&reusable[8], 1);
        m_header.AddTextboxEntry(main.GetPosition(), reusable);
        previousEmpty = static_cast<int>(i);
        ++emptyCount;
    }
    m_header.EndStory(main.GetPosition());
}

void CExporter::WriteStories(Korv::CArchive& main, Korv::CArchive& data, IProgressCallback* progress)
{
    // Each object is handed a plain pointer to the one before, so the order is stories, factory,
    // state. The context must be complete before the tree is built, because the items are created
    // from it.
    m_foreign = std::make_unique<CForeignStories>(m_document.Get());
    m_context.foreign = m_foreign.get();
    auto factory = std::make_unique<CRangedExporterFactory>(m_header, data);
    factory->SetForeignStories(m_foreign.get());
    m_factory = std::move(factory);
    m_state = std::make_unique<Quillex::CRangedExportState>(m_factory.get());
    m_context.state = m_state.get();

    // Kept as a member because WriteHeaders later walks its children to find the sections.
    m_root = std::make_unique<Quillex::CDomItem>(m_document->GetBody());
    Quillex::CExportTreeBuilder builder(*this);
    builder.BuildSubtree(m_root.get(), m_document->GetBody());
    builder.NormalizeSections(m_root.get());
    // A body without blocks still gets a section and its paragraph mark: a file without text,
    // section or property pages is one that no reader (ours included) opens.
    if (!m_root->GetFirstChild())
    {
        Quillex::CDomItem* section = m_root->AppendChild(CreateItem(Quillex::domSection).release());
        builder.NormalizeSection(section);
    }

    // The text starts at textStart; the bytes before it are not written here.
    main.Seek(textStart);
    m_header.BeginStory(storyMain);
    WriteStoryTree(*m_root, main, progress);
    m_header.EndStory(main.GetPosition());
    // Taken before the other stories, so that it marks where the main text ends.
    const std::int64_t mainEnd = main.GetPosition();

    // The format fixes this order of the stories, and their character positions run on from one to
    // the next, so the calls cannot be swapped.
    WriteNotes(storyFootnotes, main, progress);
    WriteHeaders(main, progress);
    WriteComments(main, progress);
    WriteNotes(storyEndnotes, main, progress);
    WriteTextboxes(storyTextboxes, main, progress);
    WriteTextboxes(storyHeaderTextboxes, main, progress);

    // Only needed when another story has added text; a document with main text alone ends with its
    // own last mark.
    if (main.GetPosition() > mainEnd)
    {
        // The closing mark of all text takes the properties of the main text's last character.
        main << std::uint16_t{0x000D};
        const std::int64_t end = main.GetPosition();
        // Characters take two bytes, so the last one starts 2 before the end: 2048 for an end of
        // 2050.
        const auto last = static_cast<std::int32_t>(mainEnd - 2);
        const CChpxBinTable::CRun run = m_header.GetCharRuns().FindRun(last);
        // The conditional makes a copy of the found properties, so adding a run to the same table
        // cannot disturb them. Where no run is found, empty properties are used.
        m_header.AddCharRun(end, run.list ? *run.list : CByteList());
        const CPapx* papx = m_header.GetParagraphRuns().FindRun(last);
        m_header.AddParagraphRun(end, papx ? *papx : CPapx{});
    }
}

void CExporter::Export(const Korv::CUnicodeString& path, IProgressCallback* progress)
{
    // Every item asks before it is written; a cancel raises the user exception there.
    std::unique_ptr<QlxUtils::CProgressStage> stage;
    if (progress)
    {
        stage = std::make_unique<QlxUtils::CProgressStage>(progress);
        // At least one step, so a body without paragraphs does not give a total of zero.
        stage->CountSteps(std::max<std::int64_t>(1, QlxUtils::CountParagraphs(m_document->GetBody())));
    }
    Korv::CMemoryFile mainFile(1 << 16);
    Korv::CMemoryFile tableFile(1 << 12);
    Korv::CMemoryFile dataFile(1 << 12);
    Korv::CArchive main(&mainFile, Korv::CArchive::store, archiveBuffer);
    Korv::CArchive table(&tableFile, Korv::CArchive::store, archiveBuffer);
    Korv::CArchive data(&dataFile, Korv::CArchive::store, archiveBuffer);
    // The stories come first, since WriteAll needs the runs and boundaries they record. It still
    // writes to all three archives, so none may be closed before it.
    WriteStories(main, data, stage.get());
    m_header.WriteAll(main, table, data);
    Korv::CString mainBytes = Finish(main, mainFile);
    if (mainBytes.Length() < minimumMainStream)
    {
        // Zeros are appended after all structures, so no recorded offset moves. A stream of 3000
        // bytes gets 1096 of them.
        const std::string padding(static_cast<size_t>(minimumMainStream - mainBytes.Length()), '\0');
        mainBytes.Append(padding.data(), static_cast<int>(padding.size()));
    }
    const Korv::CString tableBytes = Finish(table, tableFile);
    const Korv::CString dataBytes = Finish(data, dataFile);

    Ole::CCompoundWriter writer(path);
    if (m_source)
    {
        writer.Root().SetClassId(m_source->Root().GetClassId());
        // The written FIB names "0Table": a kept "1Table" would be an orphan.
        Quillex::CopyCompoundEntries(writer.Root(), m_source->Root(), {u"WordDocument", u"0Table", u"1Table", u"Data"});
    }
    else if (auto* info = dynamic_cast<Quillex::IMetadataInfo*>(m_document->GetAttribute(Quillex::metadataInfoClassName)))
        WriteSummarySets(*info, writer.Root());
    writer.Root().WriteStream(u"WordDocument", mainBytes);
    writer.Root().WriteStream(u"0Table", tableBytes);
    writer.Root().WriteStream(u"Data", dataBytes);
    // The last chance to cancel comes before anything reaches the target.
    if (stage)
        stage->Done();
    // Until this call an exception from the earlier steps leaves the target without the new
    // contents.
    writer.Commit();
}
} // namespace Doc
