/*
 * Turns a text document into one RTF group. The constructor builds a tree of export items for the
 * main body, with the exporter as the item factory; Export then writes the header and the tree
 * through a single archive. While the tree is written, its items can call back for notes,
 * comments, shapes, headers and footers, and WriteAuxBody gives each such body a short-lived tree
 * of its own in the same archive. Output order is therefore call order. Lookup indexes are made on
 * first use and kept for the exporter's life.
 */
#include "rtf/rtfexporter.h"

#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfdom.h"
#include "rtf/rtfexporttools.h"
#include "rtf/rtfnotereaders.h"
#include "rtf/rtfrangedexporters.h"
#include "rtf/rtfstorage.h"

#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "word/wordstorages.h"
#include "word/wordstorymarks.h"

#include <quillex/progress.h>
#include <tempexportfile.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/table.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Rtf
{
namespace
{
constexpr int commentPartKind = 4;
constexpr int shapeTextPartKind = 6;

// The kind that adds "\ftnalt" in WriteNoteBody; a note of another kind, such as 3, goes out as a
// plain footnote.
constexpr int endnotePartKind = 5;

// Accepts the objects of one list, by identity.
class CCloseObjectsCallback : public Quillex::ICloseObjectsCallback
{
public:
    // Keeps a reference, not a copy: the vector must outlive the callback, as it does in
    // CloseObjectsEndingAt, where both are locals.
    explicit CCloseObjectsCallback(const std::vector<Korv::CPtr<Korv::IObject>>& objects) : m_objects(objects) {}
    bool ShouldClose(Korv::IObject* object) override
    {
        for (const Korv::CPtr<Korv::IObject>& o : m_objects)
            if (o.Get() == object)
                return true;
        return false;
    }

private:
    const std::vector<Korv::CPtr<Korv::IObject>>& m_objects;
};
} // namespace

CExporter::CExporter(Text::ITextDocument* document)
    : m_document(document), m_header(document),
      m_state(std::make_unique<Quillex::CRangedExportState>(GetRangedExporterFactory()))
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // The whole tree exists before a byte is written, which lets Export count its progress steps
    // up front. The factory already runs during this constructor and hands cells the address of
    // m_header, so the header must be constructed before the tree.
    m_root = std::make_unique<Quillex::CDomItem>(document->GetBody());
    Quillex::CExportTreeBuilder builder(*this);
    builder.BuildSubtree(m_root.get(), document->GetBody());
    builder.NormalizeSections(m_root.get());
}

// Defined here and not in the header, because deleting the unique_ptr members needs CAuxPartIndex
// complete and the header only forward-declares it.
CExporter::~CExporter() = default;

void CExporter::Export(Korv::CBaseFile* file, IProgressCallback* progress)
{
    m_progress = progress;
    // A check left from an earlier call would report to that call's progress object. Without
    // progress it stays null, and the items are written with a null callback.
    m_cancelCheck.reset();
    if (progress)
    {
        // Every item asks before it is written: the main tree's and the auxiliary bodies' paragraphs.
        auto stage = std::make_unique<QlxUtils::CProgressStage>(progress);
        std::int64_t steps = m_root->GetSubtreeSize();
        for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
            steps += QlxUtils::CountParagraphs(m_document->GetAuxBody(i));
        stage->CountSteps(steps);
        m_cancelCheck = std::move(stage);
    }
    m_archive.Open(file, Korv::CArchive::store);
    Put(m_archive, "{");
    m_header.Write(m_archive);
    m_root->Write(m_archive, m_cancelCheck.get());
    Put(m_archive, "}");
    m_archive.Close();
}

// Makes items that have no block behind them, such as the closing paragraph that WriteAuxBody may
// add. Tables are not among the kinds it accepts.
std::unique_ptr<Quillex::CDomItem> CExporter::CreateItem(int kind)
{
    switch (kind)
    {
    case Quillex::domSection:
        return std::make_unique<CDomRtfSection>(this, nullptr);
    case Quillex::domRow:
        return std::make_unique<CDomRtfRow>(nullptr);
    case Quillex::domCell:
        return std::make_unique<CDomRtfCell>(&m_header, nullptr);
    case Quillex::domParagraph:
        return std::make_unique<CDomRtfParagraph>(this, nullptr);
    default:
        KORV_INTERNAL_ERROR();
    }
}

// Paragraphs, tables and cells are known by their interface. Sections and rows share no such
// interface here, so the attributes an importer left on the block decide, and the RTF ones are
// asked before the others. A block that nothing identifies gives null.
std::unique_ptr<Quillex::CDomItem> CExporter::CreateItemForBlock(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    if (dynamic_cast<Text::IParagraph*>(block))
        return std::make_unique<CDomRtfParagraph>(this, block);
    if (dynamic_cast<Text::ITable*>(block))
        return std::make_unique<CDomRtfTable>(block);
    if (auto* cell = dynamic_cast<Text::ITableCell*>(block))
        return std::make_unique<CDomRtfCell>(&m_header, cell);
    if (auto* kept = dynamic_cast<CBlockStorage*>(block->GetAttribute(Quillex::rtfBlockStorageClassName)))
    {
        if (kept->kind == bkSection)
            return std::make_unique<CDomRtfSection>(this, block);
        if (kept->kind == bkRow)
            return std::make_unique<CDomRtfRow>(block);
        // A block kept from RTF that reaches this point must be a section or a row, so another
        // kind is an internal error; the branch below answers null for a kind it does not know.
        KORV_INTERNAL_ERROR();
    }
    if (auto* kept = dynamic_cast<Quillex::IKeptBlockKind*>(block->GetAttribute(Quillex::docBlockStorageClassName)))
    {
        if (kept->GetKeptBlockKind() == Quillex::domSection)
            return std::make_unique<CDomRtfSection>(this, block);
        if (kept->GetKeptBlockKind() == Quillex::domRow)
            return std::make_unique<CDomRtfRow>(block);
        return nullptr;
    }
    if (Quillex::IsDocxSection(block))
        return std::make_unique<CDomRtfSection>(this, block);
    return nullptr;
}

void CExporter::WriteAuxBody(Text::IBlock* body, bool ensureFinalParagraph)
{
    // The body's objects open and close among themselves, apart from the main text's.
    std::unique_ptr<Quillex::CRangedExportState> saved =
        std::exchange(m_state, std::make_unique<Quillex::CRangedExportState>(GetRangedExporterFactory()));
    struct CRestore
    {
        std::unique_ptr<Quillex::CRangedExportState>& state;
        std::unique_ptr<Quillex::CRangedExportState>& saved;
        // Runs on exceptions too, so a cancel inside a note or comment still gives the outer text
        // its own state back. Since each call saves the state it found, bodies can nest.
        ~CRestore() { state = std::move(saved); }
    } restore{m_state, saved};

    Quillex::CDomItem root(body);
    Quillex::CExportTreeBuilder builder(*this);
    builder.BuildSubtree(&root, body);
    builder.NormalizeSection(&root);
    // Only shape text asks for this. If its tree is empty or ends in something else, such as a
    // table, an item without a block is added, so that the body ends in a paragraph. The tree
    // takes ownership of the released pointer.
    if (ensureFinalParagraph && (!root.GetLastChild() || root.GetLastChild()->GetKind() != Quillex::domParagraph))
        root.AppendChild(CreateItem(Quillex::domParagraph).release());
    root.Write(m_archive, m_cancelCheck.get());
    // Objects still open at the body's end must close here, while the archive is inside the
    // caller's group and m_state is still the body's own; after the return the outer state is
    // back.
    m_state->CloseRanges(m_archive, nullptr);
    m_state->CloseAll(m_archive, nullptr);
    if (!m_state->HasOpenExporters())
        m_state->DropPosition();
}

// An object ends at the position when it is an attribute value there but not one position later.
// For example, an object covering positions 5 to 9 is found when asked at 9, where the comparison
// is between 9 and 10, but not when asked at 8.
void CExporter::CloseObjectsEndingAt(Text::ITextPosition* position)
{
    Korv::CPtr<Text::ITextPosition> after = m_document->CreateMovedPosition(position, 1);
    Korv::CPtr<Text::IDiffAttributePattern> diff = m_document->CompareFormatting(position, after.Get(), false);
    std::vector<Korv::CPtr<Korv::IObject>> ending;
    // With no difference the list stays empty and the callback then accepts no object.
    if (diff && diff->GetFirstOnly())
        diff->GetFirstOnly()->GetObjectAttributeValues(ending, Quillex::rangedAttributeName);
    CCloseObjectsCallback callback(ending);
    m_state->CloseRanges(m_archive, &callback);
    m_state->CloseAll(m_archive, &callback);
    if (!m_state->HasOpenExporters())
        m_state->DropPosition();
}

void CExporter::WriteNote(int noteIndex, int kind, Text::ITextPosition* anchorPosition)
{
    CloseObjectsEndingAt(anchorPosition);
    // The anchor is passed as null because its objects were closed just above. They are closed
    // even when no body is found, in which case nothing else is written.
    if (Text::IAuxBody* body = FindPart(Quillex::auxPartStorageClassName, noteIndex, kind))
        WriteNoteBody(body, kind, nullptr);
}

// Only two attribute names are accepted, compared by content and not by pointer, and each has its
// own index. The second index also serves shape text, told apart from comments by part kind. An
// index is read once, so bodies tagged after that are not found.
Text::IAuxBody* CExporter::FindPart(const char16_t* attributeName, int index, int partKind)
{
    const bool notes = std::u16string_view(attributeName) == Quillex::auxPartStorageClassName;
    KORV_ASSERT(notes || std::u16string_view(attributeName) == Quillex::commentPartAttributeName);
    std::unique_ptr<Quillex::CAuxPartIndex>& parts = notes ? m_noteParts : m_rtfParts;
    if (!parts)
        parts = std::make_unique<Quillex::CAuxPartIndex>(
            notes ? Quillex::CAuxPartIndex(m_document->GetBody(), attributeName)
                  : Quillex::CAuxPartIndex::Comments(m_document.Get(), attributeName));
    return parts->Find(index, partKind);
}

void CExporter::WriteNoteBody(Text::IAuxBody* body, int kind, Text::ITextPosition* anchorPosition)
{
    if (anchorPosition)
        CloseObjectsEndingAt(anchorPosition);
    Put(m_archive, "{\\footnote ");
    // In RTF an endnote is also a "\footnote" group; "\ftnalt" inside it makes the difference.
    if (kind == endnotePartKind)
        Put(m_archive, "\\ftnalt");
    WriteAuxBody(body, false);
    Put(m_archive, "}");
}

// The stored value is the parent's own index. RTF wants the distance instead, which
// WriteCommentBody works out.
int GetCommentParent(Text::IBlock* body)
{
    Korv::IObject* object = body->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnparent");
    if (!object)
        return -1;
    auto* parent = dynamic_cast<Quillex::CIntStorage*>(object);
    if (!parent)
        KORV_INTERNAL_ERROR();
    return parent->value;
}

void CExporter::WriteComment(int commentIndex)
{
    Text::IAuxBody* body = FindPart(Quillex::commentPartAttributeName, commentIndex, commentPartKind);
    // A .doc import marks its comments as it marks its notes.
    if (!body)
        body = FindPart(Quillex::auxPartStorageClassName, commentIndex, commentPartKind);
    if (!body)
        return;
    // Only a comment that answers no other may be asked for by index; replies are reached through
    // their parent in the loop below.
    if (GetCommentParent(body) != -1)
        KORV_INTERNAL_ERROR();
    // A comment, then each reply after the one it answers, depth first: a stack and not recursion,
    // so that a long chain of replies cannot exhaust the call stack.
    std::vector<Text::IAuxBody*> pending{body};
    while (!pending.empty())
    {
        Text::IAuxBody* next = pending.back();
        pending.pop_back();
        const int index = GetCommentIndex(next);
        // Also skips a comment that the text refers to a second time.
        if (!m_writtenComments.Add(index))
            continue;
        WriteCommentBody(next, index);
        // Pushed in reverse, so that the first reply is popped first. If 1 has the replies 2 and
        // 4, and 3 answers 2, the stack goes from 1 to 4, 2, then 4, 3, then 4, and the output
        // order is 1, 2, 3, 4.
        if (const std::vector<Text::IAuxBody*>* replies = GetReplies().FindValue(index))
            pending.insert(pending.end(), replies->rbegin(), replies->rend());
    }
}

void CExporter::WriteCommentProperty(Text::IAuxBody* body, const char16_t* name)
{
    Korv::IObject* object = body->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + name);
    const std::u16string_view word(name);
    // A comment of another format names its author, initials and date all the same.
    if (!object && (word == u"atnauthor" || word == u"atnid" || word == u"atndate"))
    {
        if (!m_commentFinder)
            m_commentFinder = std::make_unique<Quillex::CWordStoryFinder>(m_document.Get());
        const Quillex::CCommentProperties properties = m_commentFinder->GetCommentProperties(body);
        if (word == u"atndate")
        {
            // A date that parses to 0 counts as none and writes no group. Values of 2147483648 and
            // above come out negative: 2147483648 is written as -2147483648.
            if (const long long dttm = Quillex::ParseWordDateTime(properties.date); dttm != 0)
            {
                Put(m_archive, "{\\*\\atndate ");
                // A control word's parameter is 32 bits, signed.
                PutNumber(m_archive, static_cast<std::int32_t>(static_cast<std::uint32_t>(dttm)));
                Put(m_archive, "}");
            }
            return;
        }
        const Korv::CUnicodeString& text = word == u"atnauthor" ? properties.author : properties.initials;
        if (text.IsEmpty())
            return;
        Put(m_archive, word == u"atnauthor" ? "{\\*\\atnauthor " : "{\\*\\atnid ");
        WriteText(text, 1252, m_archive);
        Put(m_archive, "}");
        return;
    }
    if (!object)
        return;
    auto* kept = dynamic_cast<CDestinationStorage*>(object);
    if (!kept)
        KORV_INTERNAL_ERROR();
    // The kept record carries its own name and text, and its braces are written with it, so
    // nothing is put around it here.
    WriteStoredDestination(kept->record, m_archive);
}

void CExporter::WriteCommentRangeReference(Text::IAuxBody* body)
{
    // WriteCommentBody has already written a kept "atnref" just before this call; going on would
    // give the comment two.
    if (body->GetAttribute(Korv::CUnicodeString(Quillex::commentPropertyAttributePrefix) + u"atnref"))
        return;
    if (!m_commentFinder)
        m_commentFinder = std::make_unique<Quillex::CWordStoryFinder>(m_document.Get());
    Quillex::CWordStoryMark mark;
    if (!Quillex::ReadWordStoryBodyMark(body, mark) || !m_commentFinder->FindCommentRange(mark))
        return;
    Put(m_archive, "{\\*\\atnref ");
    // In RTF this name ties the comment to the "\atrfstart" and "\atrfend" groups that bear the
    // same name.
    WriteAsciiText(Quillex::GetCommentRangeName(mark), m_archive);
    Put(m_archive, "}");
}

// Looks at the two tags in the same order as WriteComment. A body with neither has no index, which
// is an internal error.
int CExporter::GetCommentIndex(Text::IAuxBody* body)
{
    auto* part = dynamic_cast<Quillex::CAuxPartStorage*>(body->GetAttribute(Quillex::commentPartAttributeName));
    if (!part)
        part = dynamic_cast<Quillex::CAuxPartStorage*>(body->GetAttribute(Quillex::auxPartStorageClassName));
    if (!part)
        KORV_INTERNAL_ERROR();
    return part->GetIndex();
}

// The order follows RTF: initials and author stand before the annotation group, while date, range
// reference and parent stand inside it, ahead of the text. The index serves only to work out the
// parent's distance.
void CExporter::WriteCommentBody(Text::IAuxBody* body, int index)
{
    int parent = GetCommentParent(body);
    WriteCommentProperty(body, u"atnid");
    WriteCommentProperty(body, u"atnauthor");
    WriteCommentProperty(body, u"atntime");
    Put(m_archive, "\\chatn ");
    WriteCommentProperty(body, u"atnicn");
    Put(m_archive, "{\\*\\annotation ");
    WriteCommentProperty(body, u"atndate");
    WriteCommentProperty(body, u"atnref");
    WriteCommentRangeReference(body);
    if (parent != -1)
    {
        Put(m_archive, "{\\*\\atnparent ");
        // RTF gives the parent as an offset from this comment: index 5 answering index 3 writes
        // -2.
        PutNumber(m_archive, static_cast<long long>(parent) - index);
        Put(m_archive, "}");
    }
    Put(m_archive, "\\chatn ");
    WriteAuxBody(body, false);
    Put(m_archive, "}");
}

Text::IAuxBody* CExporter::FindDocxStory(int storyKind, int id)
{
    if (!m_docxStories)
        m_docxStories = std::make_unique<Quillex::CDocxStoryIndex>(m_document.Get());
    return m_docxStories->Find(storyKind, id);
}

const Korv::CHashMap<int, std::vector<Text::IAuxBody*>>& CExporter::GetReplies()
{
    // Found once, in collection order: asking every aux body again for each comment would make a
    // chain of replies quadratic.
    if (!m_replies)
    {
        m_replies = std::make_unique<Korv::CHashMap<int, std::vector<Text::IAuxBody*>>>(31);
        for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* body = m_document->GetAuxBody(i);
            if (const int parent = GetCommentParent(body); parent != -1)
            {
                // The first reply to a parent creates its list, later ones are appended. The lists
                // point to bodies that the document owns.
                std::vector<Text::IAuxBody*>* replies = m_replies->FindValue(parent);
                (replies ? *replies : m_replies->SetAt(parent, {})).push_back(body);
            }
        }
    }
    return *m_replies;
}

// Each cut marks one placeholder byte in the kept data, which is dropped and replaced by what the
// cut stands for. With 10 bytes and cuts at 4 and 7, bytes 0 to 3, the first item, bytes 5 and 6,
// the second item and bytes 8 and 9 are written. Cuts must be in ascending order.
void CExporter::WriteShape(CShapeStorage* shape)
{
    const CByteArray& bytes = shape->data;
    int from = 0;
    for (const CShapeCut& cut : shape->cuts)
    {
        // A cut outside the kept bytes or before the last one is damage; the bytes go out whole.
        if (cut.position < from || cut.position >= bytes.GetSize())
            continue;
        m_archive.Write(bytes.Data() + from, cut.position - from);
        switch (cut.kind)
        {
        case ckPicture:
            // Without a picture nothing is put in, but the placeholder byte is still left out.
            if (shape->picture)
                WritePictureBytes(shape->picture.Get(), m_document.Get(), m_archive);
            break;
        case ckShapeText:
            if (Text::IAuxBody* body =
                    FindPart(Quillex::commentPartAttributeName, cut.id, shapeTextPartKind))
            {
                WriteAuxBody(body, true);
                Put(m_archive, "\\par");
            }
            break;
        case ckWordArt:
            WriteText(Quillex::GetAuxStringTextIn(m_document->GetBody(), u"ZVK.Qlx.Rtf.WA." +
                                                      Korv::CUnicodeString::FromAscii(std::to_string(cut.id))),
                      -1, m_archive);
            break;
        default:
            KORV_INTERNAL_ERROR();
        }
        from = cut.position + 1;
    }
    if (bytes.GetSize() > from)
        m_archive.Write(bytes.Data() + from, bytes.GetSize() - from);
}

// The flag changes only slots 0 and 2: with facing pages they are the left pages' header and
// footer, without them the ones for all pages.
const char* GetHeaderFooterKeyword(int index, bool facingPages)
{
    switch (index)
    {
    case 0:
        return facingPages ? "headerl" : "header";
    case 1:
        return "headerr";
    case 2:
        return facingPages ? "footerl" : "footer";
    case 3:
        return "footerr";
    case 4:
        return "headerf";
    case 5:
        return "footerf";
    default:
        KORV_INTERNAL_ERROR();
    }
}

const char* CExporter::GetDocxHeaderFooterKeyword(Text::IAuxBody* body) const
{
    const int slot = Quillex::GetDocxHeaderFooterSlot(body);
    if (slot < 0)
        return nullptr;
    // With even pages of their own the default is the right (odd) pages'; without, the plain one.
    const bool facingPages = HasFacingPages();
    if (!facingPages && (slot == Quillex::wordHeader || slot == Quillex::wordFooter))
        return slot == Quillex::wordHeader ? "header" : "footer";
    return GetHeaderFooterKeyword(slot, true);
}

bool CExporter::HasFacingPages() const
{
    if (m_facingPages < 0)
        m_facingPages = Quillex::HasWordFacingPages(m_document.Get()) ? 1 : 0;
    return m_facingPages == 1;
}

void CExporter::WriteHeadersFooters(Text::IBlock* sectionBlock)
{
    for (int i = 0; i < sectionBlock->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = sectionBlock->GetAuxBody(i);
        // A kept slot number decides first; only a body without one is asked for the DOCX
        // importer's tag, and a body with neither is left out. The space written after the keyword
        // ends the control word, so that the body's first characters cannot join it.
        Korv::IObject* object = body->GetAttribute(Quillex::headerFooterSlotAttributeName);
        if (!object)
        {
            if (const char* keyword = GetDocxHeaderFooterKeyword(body))
            {
                Put(m_archive, "{\\");
                Put(m_archive, keyword);
                Put(m_archive, " ");
                WriteAuxBody(body, false);
                Put(m_archive, "}");
            }
            continue;
        }
        auto* slot = dynamic_cast<Quillex::CIntStorage*>(object);
        if (!slot)
            KORV_INTERNAL_ERROR();
        Put(m_archive, "{\\");
        Put(m_archive, GetHeaderFooterKeyword(slot->value, HasFacingPages()));
        Put(m_archive, " ");
        WriteAuxBody(body, false);
        Put(m_archive, "}");
    }
}

void ExportRtf(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress)
{
    CExporter exporter(document);
    exporter.Export(file, progress);
}

void ExportRtfFile(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress)
{
    CTempExportFile output(path);
    {
        // The inner scope ends the file's life before Commit. An exception from the export, a
        // cancel among them, leaves the function without reaching Commit.
        Korv::CFile file(output.GetTempPath(), Korv::CFile::modeCreateWrite);
        ExportRtf(document, &file, progress);
        file.Close();
    }
    output.Commit();
}
} // namespace Rtf
