/*
 * Writes a presentation by changing copies of the records kept with the document, not by building
 * a new file from nothing. Export clones the kept persist objects into m_persist, ExportBodies
 * puts the document's texts, header and footer strings and comments into these clones, and
 * WriteFile writes them out with a fresh persist directory, user edit and current user record. The
 * steps between look records up in m_persist by persist id, where id 1 is the document record, so
 * cloning has to come first. Where the document and the kept records do not fit together, the
 * export raises an internal error.
 */
#include "ppt/pptexporter.h"

#include "general/compoundfile.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "officeart/shapetext.h"
#include "ppt/pptimporter.h"
#include "ppt/ppttreetools.h"

#include <text/attributedrange.h>
#include <text/body.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <ole/compoundfile.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <map>

namespace Ppt
{
namespace
{
// Turns a pointer that must be set into a reference; null means that the document and its kept
// records disagree.
template <class T> T& Require(T* value)
{
    if (!value)
        KORV_INTERNAL_ERROR();
    return *value;
}

// The cast gives null for a missing attribute as well as for one of another type, so both end in
// the internal error.
template <class T> T& RequireAttribute(Text::IAttributedObject* object, const char16_t* name)
{
    return Require(dynamic_cast<T*>(object->GetAttribute(name)));
}

bool HasAttribute(Text::IAttributedObject* object, const char16_t* name)
{
    return object->GetAttribute(name) != nullptr;
}

// The importer reads the current edit and the current user whatever their headers say, so a
// damaged header is kept as read. They are copied as what they are and written back with the header
// of their kind: a copy through the record factory would take a damaged type for another record.
template <class T> std::unique_ptr<T> CloneAs(const CRecord* record, int type)
{
    // The copy goes through bytes: the record is written out and its header read back, which
    // leaves the archive at the body for the constructor.
    const Korv::CString bytes = Quillex::WriteRecordBytes(Require(dynamic_cast<const T*>(record)));
    Korv::CMemoryFile file(bytes.Bytes(), bytes.Length());
    Korv::CArchive ar(&file, Korv::CArchive::load, 4096);
    Quillex::CRecordHeader header = Quillex::ReadRecordHeader(ar);
    // Only this word is replaced, with version and instance 0 and the given type. The rest of the
    // header stays as read.
    header.word = Quillex::CRecordHeader::Make(0, 0, type).word;
    return std::make_unique<T>(header, ar);
}

// Null or an object of another type gives a default value, so text without a kept exception is
// converted starting from an empty one.
template <class T> T GetStoredValue(Korv::IObject* object)
{
    const auto* storage = dynamic_cast<const Quillex::CObjectStorage<T>*>(object);
    return storage ? storage->value : T{};
}
} // namespace

// Joins consecutive ids into groups, each holding its first id and the offsets in order: ids 1, 2,
// 3, 5, 6 give a group of three from 1 and a group of two from 5. Ids out of order would only
// start more groups.
std::vector<CPersistGroup> GroupPersistOffsets(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& offsets)
{
    std::vector<CPersistGroup> groups;
    std::uint32_t previous = 0;
    for (const auto& [id, offset] : offsets)
    {
        // The test for an empty list must come first: a first id of 1 equals previous + 1, and
        // groups.back() would then be called on an empty vector. A full group is closed even if
        // the ids run on.
        if (groups.empty() || id != previous + 1 ||
            groups.back().offsets.size() >= static_cast<size_t>(CPersistDirectoryAtom::maxEntryCount))
            groups.push_back({id, {}});
        groups.back().offsets.push_back(offset);
        previous = id;
    }
    return groups;
}

CExporter::CExporter(Text::ITextDocument* document) : m_document(document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
}

void CExporter::Export(const Korv::CUnicodeString& path, IProgressCallback* progress)
{
    m_progress = progress;
    const auto& kept = RequireAttribute<CPersistDirectoryStorage>(m_document.Get(), Attr::persistDirectory);
    // A second export starts again from the kept records, not from the results of the first.
    m_persist.clear();
    ClonePersistObjects(kept.GetMap(), m_persist);
    ExportBodies();
    WriteFile(path);
}

// The value stays 0, because these calls do not measure progress; they give the callback regular
// chances to cancel.
void CExporter::ReportProgress()
{
    QlxUtils::CProgressStage::Report(m_progress, 0);
}

void CExporter::ExportBodies()
{
    int value = 0;
    // The slide id sits on the blocks one level below the body's children. Blocks without one are
    // passed over.
    for (Text::IBlock* slide = m_document->GetBody()->GetFirstChild(); slide; slide = slide->GetNext())
        for (Text::IBlock* content = slide->GetFirstChild(); content; content = content->GetNext())
            if (Quillex::TryGetIntAttribute(content, Attr::slideId, value))
            {
                ExportSlide(content, static_cast<std::uint32_t>(value));
                ExportWordArtTexts(content, static_cast<std::uint32_t>(value));
            }
    for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
    {
        ReportProgress();
        Text::IAuxBody* aux = &Require(m_document->GetAuxBody(i));
        // The first attribute found decides: a slide id means a whole persist object with texts of
        // its own, while the other two mean a single header or footer string. An aux body with
        // none of them is skipped.
        if (Quillex::TryGetIntAttribute(aux, Attr::slideId, value))
            ExportSlide(aux, static_cast<std::uint32_t>(value));
        else if (Quillex::TryGetIntAttribute(aux, Attr::dhfType, value))
            WriteHeaderFooter(aux, Require(FindChild(GetPersistObject(m_persist, 1), RecordType::headersFooters, value)));
        else if (Quillex::TryGetIntAttribute(aux, Attr::slideRef, value))
        {
            // Here the value is the persist id of the object whose own headers and footers record
            // takes the string.
            auto it = m_persist.find(static_cast<std::uint32_t>(value));
            if (it == m_persist.end())
                KORV_INTERNAL_ERROR();
            WriteHeaderFooter(aux, Require(FindChild(*it->second, RecordType::headersFooters)));
        }
    }
}

// Searches the slide lists of instances 0, 1 and 2 in the document record. Null means that no list
// names the id, and the caller passes that on to CollectTextHeaders.
const CSlidePersistAtom* CExporter::FindSlidePersistAtom(std::uint32_t id) const
{
    const CRecord& document = GetPersistObject(m_persist, 1);
    for (int instance : {0, 1, 2})
        for (const CSlidePersistAtom* atom : GetSlideList(document, instance))
            if (atom->persistIdRef == id)
                return atom;
    return nullptr;
}

void CExporter::ExportSlide(Text::IBlock* block, std::uint32_t id)
{
    auto it = m_persist.find(id);
    if (it == m_persist.end())
        KORV_INTERNAL_ERROR();
    CRecord& record = *it->second;
    const std::vector<CTextHeaderAtom*> headers = CollectTextHeaders(record, FindSlidePersistAtom(id));
    // Without texts the kept ones stay; the slide's strings and comments are still its own.
    if (!headers.empty())
    {
        // One entry for each text header, in the same order, so that a block's text index selects
        // its header. An entry that stays null leaves the kept text of that header alone.
        std::vector<Korv::CPtr<Text::ITextRange>> ranges(headers.size());
        int current = -1; // before the first text block: the empty paragraph of a block without texts
        CollectTextRanges(block, ranges, current);
        for (size_t i = 0; i < headers.size(); ++i)
            if (ranges[i])
                RebuildText(*headers[i], ranges[i].Get());
    }
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = &Require(block->GetAuxBody(i));
        if (HasAttribute(aux, Attr::hfType))
            WriteHeaderFooter(aux, Require(FindChild(record, RecordType::headersFooters)));
    }
    ExportComments(block, record);
    ReportProgress();
}

// Finds the part of the document that belongs to each text header. A text index holds for the
// block that carries it and for the leaves after it until another index appears, which is why
// current is passed by reference. With leaves A (index 0), B (no index) and C (index 1), entry 0
// runs from the start of A to the end of B, and entry 1 covers C.
void CExporter::CollectTextRanges(Text::IBlock* block, std::vector<Korv::CPtr<Text::ITextRange>>& ranges, int& current)
{
    Quillex::TryGetIntAttribute(block, Attr::textIdx, current);
    // These blocks hold the text of a shape's properties, which ExportWordArtBlock writes.
    if (HasAttribute(block, Attr::spTxt))
        return;
    if (block->GetFirstChild())
    {
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            CollectTextRanges(child, ranges, current);
        return;
    }
    if (current < 0)
        return;
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range || current >= static_cast<int>(ranges.size()))
        KORV_INTERNAL_ERROR();
    // The first leaf supplies a clone, so extending the end later does not move the range obtained
    // from the block.
    Korv::CPtr<Text::ITextRange>& target = ranges[static_cast<size_t>(current)];
    if (!target)
        target = range->Clone();
    else
        target->GetEnd()->Assign(range->GetEnd());
}

// Gives the text in the form the records hold: the last paragraph mark is cut off and inner ones
// become CR, so "ab¶cd¶" turns into "ab\rcd". Each replacement is one character for one, which
// keeps distances measured in the document usable as indexes into the result.
Korv::CUnicodeString CExporter::ExportText(Text::ITextRange* range)
{
    Korv::CUnicodeString text = m_document->GetText(range->GetStart(), range->GetEnd(), 0);
    if (text.Last() != Text::paragraphMark)
        KORV_INTERNAL_ERROR();
    text.SetLength(text.Length() - 1);
    text.Replace(Text::objectReplacementChar, u' ');
    text.Replace(Text::paragraphMark, u'\r');
    text.Replace(Text::lineSeparator, u'\x0B');
    return text;
}

// The font collection lies in the environment of the document record, so the texts of different
// slides share one.
CRecord* CExporter::GetFontCollection()
{
    CRecord* environment = FindChild(GetPersistObject(m_persist, 1), RecordType::environment);
    return &Require(environment ? FindChild(*environment, RecordType::fontCollection) : nullptr);
}

// Puts a new character atom and a new style atom behind the header and fills them from the range.
// The character runs and the paragraph runs each cover the whole range, including the last
// paragraph mark that ExportText cuts off.
void CExporter::RebuildText(CTextHeaderAtom& header, Text::ITextRange* range)
{
    const Korv::CUnicodeString text = ExportText(range);
    auto* chars = new CTextCharsAtom(text);
    header.InsertAfter(chars);
    auto* style = new CStyleTextPropAtom();
    chars->InsertAfter(style);
    CRecord* fonts = GetFontCollection();
    // Adds up the size of the style atom's body in bytes while the runs are built.
    int length = 0;

    // Character runs end where the format or the kept exception changes, and at paragraph ends.
    Korv::CPtr<Text::ITextPosition> p = range->GetStart()->Clone();
    for (;;)
    {
        // The run ends at the nearest of several limits: the end of the range, the end of the
        // format run and, below, a change of the kept exception.
        Korv::CPtr<Text::ITextPosition> e = Quillex::GetEarlierPosition(range->GetEnd(), m_document->FindFormatRunEnd(p.Get(), 1).Get());
        Korv::IObject* kept = m_document->GetObjectAttribute(Attr::cf, p.Get());
        if (kept)
        {
            if (Korv::CPtr<Text::ITextRange> run = m_document->FindObjectRun(Attr::cf, kept, p.Get(), 0))
                e = Quillex::GetEarlierPosition(e.Get(), run->GetEnd());
        }
        else if (Korv::CPtr<Text::ITextRange> next = m_document->FindAnyObjectRunInRange(Attr::cf, m_document->CreateRange(p.Get(), e.Get()).Get()))
        {
            if (p->Compare(next->GetStart()) < 0)
                e = Quillex::GetEarlierPosition(e.Get(), next->GetStart());
        }
        // An empty run would leave p where it is and the loop would never end.
        if (!(p->Compare(e.Get()) < 0))
            KORV_INTERNAL_ERROR();
        CStyleTextPropAtom::CCharacterRun run;
        run.count = static_cast<std::uint32_t>(p->GetDistance(e.Get()));
        run.cf = ConvertCharFormatToCF(GetStoredValue<CTextCFException>(kept), m_document->GetCharFormat(p.Get(), false), fonts);
        // 4 bytes for the character count, then the exception itself.
        length += 4 + GetCFSize(run.cf);
        style->characterRuns.push_back(run);
        if (e->IsEqual(range->GetEnd()) || e->Compare(range->GetEnd()) >= 0)
            break;
        p = e;
    }

    Text::IParagraph* q = range->GetStart()->GetParagraph();
    for (;;)
    {
        Require(q);
        CStyleTextPropAtom::CParagraphRun run;
        run.count = static_cast<std::uint32_t>(q->GetLength());
        // A negative level counts as 0; the cast to an unsigned type would make a large number of
        // it.
        run.indentLevel = static_cast<std::uint16_t>(std::max(0, Quillex::GetListNestingLevel(q)));
        run.pf = ConvertBlockFormatToPF(GetStoredValue<CTextPFException>(q->GetAttribute(Attr::pf)), q->GetBlockFormat(false));
        // 4 bytes for the character count and 2 for the indent level, then the exception itself.
        length += 6 + GetPFSize(run.pf);
        style->paragraphRuns.push_back(std::move(run));
        Korv::CPtr<Text::ITextRange> own = q->GetRange();
        if (own->GetEnd()->Compare(range->GetEnd()) >= 0)
            break;
        // The end of one paragraph is the start of the next. Getting the same paragraph again
        // would repeat forever, hence the check below.
        Text::IParagraph* next = own->GetEnd()->GetParagraph();
        if (next == q)
            KORV_INTERNAL_ERROR();
        q = next;
    }
    // The length is complete only now that both lists of runs are built.
    style->SetHeaderLength(length);
    // A field's character is the format's placeholder, so that readers find the field there.
    Korv::CUnicodeString withFields = text;
    // ExportText has left a space where the document has an object character. Only such a space is
    // changed, and one character replaces one, so the run counts still fit.
    for (int at : AddKeptRecords(*style, range))
        if (at >= 0 && at < withFields.Length() && withFields[at] == u' ')
            withFields.SetAt(at, u'*');
    chars->SetText(withFields);
    // The runs count the last paragraph mark, the text does not: for "ab\rcd" the length is 5 and
    // the runs must cover 6.
    if (style->GetCharacterCount() != static_cast<std::int64_t>(text.Length()) + 1)
        KORV_INTERNAL_ERROR();
}

// Puts copies of the records kept on the text back behind the style atom, with positions counted
// from the start of the range. Returns the positions of the fields, where the caller sets the
// placeholder.
std::vector<int> CExporter::AddKeptRecords(CStyleTextPropAtom& atom, Text::ITextRange* range)
{
    std::vector<int> fields;
    Korv::CPtr<Text::IAttributedRange> copy = m_document->CopyAttributedRange(range->GetStart(), range->GetEnd());
    Text::CObjectValues values;
    Text::CTextRanges runs;
    copy->GetObjectAttributeRuns(Attr::rec, values, runs);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        const auto& storage = Require(dynamic_cast<const CRecordStorage*>(values[i].Get()));
        // Cloned, because the inserted record goes over to the new atoms while the document keeps
        // its own.
        std::unique_ptr<CRecord> record = ClonePptRecord(Require(storage.GetRecord()));
        const int start = range->GetStart()->GetDistance(runs[i]->GetStart());
        const int end = range->GetStart()->GetDistance(runs[i]->GetEnd());
        if (IsMetaCharType(record->GetType()))
        {
            // The field may have moved through editing, so its position is taken from the
            // document, not from the kept record.
            Require(dynamic_cast<CMetaCharAtom*>(record.get())).position = static_cast<std::uint32_t>(start);
            atom.InsertAfter(record.release());
            fields.push_back(start);
        }
        else if (record->GetType() == RecordType::interactiveInfo)
        {
            // Both records go directly behind the style atom, so the one inserted second, the
            // interactive info, ends up in front of the atom with its text range. Swapping the two
            // calls would reverse the pair.
            atom.InsertAfter(new CTextInteractiveInfoAtom(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(end),
                                                          record->GetInstance()));
            atom.InsertAfter(record.release());
        }
    }
    return fields;
}

void CExporter::ExportWordArtTexts(Text::IBlock* block, std::uint32_t id)
{
    auto it = m_persist.find(id);
    if (it == m_persist.end())
        KORV_INTERNAL_ERROR();
    std::vector<CRecord*> shapes = CollectShapeTextContainers(*it->second);
    // The texts are cleared first, so a shape whose block was deleted ends up empty. Those that
    // still have a block are filled again below.
    for (CRecord* shape : shapes)
        Quillex::SetShapeText(*shape, {});
    ExportWordArtBlock(block, shapes);
}

void CExporter::ExportWordArtBlock(Text::IBlock* block, std::vector<CRecord*>& shapes)
{
    int index = 0;
    // Without a shape index this is a container, and the search goes on in its children. With one,
    // the index selects a shape by its place in the collected list.
    if (!Quillex::TryGetIntAttribute(block, Attr::spTxt, index))
    {
        for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
            ExportWordArtBlock(child, shapes);
        return;
    }
    if (index < 0 || index >= static_cast<int>(shapes.size()))
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    const Korv::CUnicodeString text = ExportText(&Require(range.Get()));
    Quillex::COfficeArtFOPT& properties = Require(Quillex::FindShapeProperties(*shapes[static_cast<size_t>(index)]));
    Quillex::SetShapeText(*shapes[static_cast<size_t>(index)], text);
    // A shape takes a single character format, that of the start of its text.
    Quillex::SetShapeTextCharFormat(m_document->GetCharFormat(range->GetStart(), true), properties);
}

Korv::CUnicodeString CExporter::GetBodyText(Text::IBlock* aux)
{
    Korv::CPtr<Text::ITextRange> range = aux->GetRange();
    Korv::CPtr<Text::ITextPosition> end = range->GetEnd()->Clone();
    // Leaves out the last paragraph mark, which is not part of the stored string.
    end->Move(-1, 0);
    return m_document->GetText(range->GetStart(), end.Get(), 0);
}

void CExporter::WriteHeaderFooter(Text::IBlock* aux, CRecord& headersFooters)
{
    // The kind is also the instance of the string record to fill. A missing attribute gives 0,
    // which is refused like other unknown kinds.
    const int kind = GetIntAttributeOr(aux, Attr::hfType, 0);
    if (kind != 1 && kind != 2)
        KORV_INTERNAL_ERROR();
    Require(FindChildOf<CStringAtom>(headersFooters, RecordType::cString, kind)).text = GetBodyText(aux);
}

void CExporter::ExportComments(Text::IBlock* block, CRecord& slide)
{
    // The texts are gathered by comment index first, so the records can be walked once and in
    // their own order.
    std::map<int, Korv::CUnicodeString> texts;
    int index = 0;
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* aux = &Require(block->GetAuxBody(i));
        if (Quillex::TryGetIntAttribute(aux, Attr::commentIdx, index))
            texts[index] = GetBodyText(aux);
    }
    // This must come before the lookups below: a slide without comments need not have the tags
    // they require.
    if (texts.empty())
        return;
    CRecord* data = FindBinaryTagData(Require(FindChild(slide, RecordType::progTags)), u"___PPT10");
    // Comments are taken as one unbroken run of siblings; the first record of another type ends
    // the walk.
    for (CRecord* comment = FindChild(Require(data), RecordType::comment10);
         comment && comment->GetType() == RecordType::comment10; comment = comment->GetNext())
    {
        const auto& atom = Require(FindChildOf<CComment10Atom>(*comment, RecordType::comment10Atom));
        auto& text = Require(FindChildOf<CStringAtom>(*comment, RecordType::cString, 1));
        // A comment whose aux body was deleted keeps its text.
        auto it = texts.find(static_cast<int>(atom.commentIndex));
        if (it != texts.end())
            text.text = it->second;
    }
}

void CExporter::WriteFile(const Korv::CUnicodeString& path)
{
    // The three attributes are fetched before the writer is created, so a missing one is noticed
    // before the target is touched.
    const auto& file = RequireAttribute<Quillex::CCompoundFileStorage>(m_document.Get(), Quillex::compoundFileStorageClassName);
    const auto& editStorage = RequireAttribute<CRecordStorage>(m_document.Get(), Attr::edit);
    const auto& userStorage = RequireAttribute<CRecordStorage>(m_document.Get(), Attr::user);

    Korv::CMemoryFile stream(1 << 16);
    Korv::CArchive ar(&stream, Korv::CArchive::store, 4096);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> offsets;
    for (const auto& [id, record] : m_persist)
    {
        // The offset is the position before the record is written, counted from the start of the
        // stream.
        offsets.emplace_back(id, static_cast<std::uint32_t>(ar.GetPosition()));
        record->Write(ar);
    }
    CPersistDirectoryAtom directory;
    for (const CPersistGroup& group : GroupPersistOffsets(offsets))
    {
        directory.AddEntry(group.firstId, group.offsets);
        ReportProgress();
    }
    // The order is fixed by the offsets: the directory names the positions of the objects, the
    // edit that of the directory, and the current user that of the edit. Each can be written only
    // when the one before it has its place.
    const auto directoryOffset = static_cast<std::uint32_t>(ar.GetPosition());
    directory.Write(ar);
    const std::unique_ptr<CUserEditAtom> editRecord = CloneAs<CUserEditAtom>(editStorage.GetRecord(), RecordType::userEditAtom);
    CUserEditAtom& edit = *editRecord;
    // The new stream holds a single edit, so there is no earlier one to refer to.
    edit.offsetLastEdit = 0;
    edit.offsetPersistDirectory = directoryOffset;
    const auto editOffset = static_cast<std::uint32_t>(ar.GetPosition());
    edit.Write(ar);
    // Closing passes on what the archive still buffers; the stream is read as a whole further
    // down.
    ar.Close();

    const std::unique_ptr<CCurrentUserAtom> userRecord =
        CloneAs<CCurrentUserAtom>(userStorage.GetRecord(), RecordType::currentUserAtom);
    CCurrentUserAtom& user = *userRecord;
    user.offsetToCurrentEdit = editOffset;
    const Korv::CString userBytes = Quillex::WriteRecordBytes(user);

    Ole::CCompoundWriter writer(path);
    const Ole::CCompoundReader source = file.Open();
    // The entries of the kept file are copied first, so the two streams written next take the
    // place of the old ones. The other way round, the old streams would come back.
    Quillex::CopyCompoundEntries(writer.Root(), source.Root(), {});
    writer.Root().WriteStream(documentStreamName, stream.ToString());
    writer.Root().WriteStream(currentUserStreamName, userBytes);
    ReportProgress(); // the last chance to cancel: the target is replaced next
    writer.Commit();
}
} // namespace Ppt
