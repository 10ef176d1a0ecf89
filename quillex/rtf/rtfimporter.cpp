#include "rtf/rtfimporter.h"

#include "general/metadatainfo.h"
#include "general/outlinelevel.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "rtf/rtfformatie.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>

#include <text/block.h>
#include <text/body.h>
#include <text/attributeobjects.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <korv/exception.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Rtf
{
namespace
{
constexpr const char16_t* specialCharacterAttributeName = u"ZVK.Qlx.Rtf.SC";
constexpr int rtfFormatCode = 1;
// The width of a cell that no definition gives one: an inch.
constexpr int defaultCellWidth = 1440;

const CHandlerKey textKey(ET_Text);
const CHandlerKey paragraphEndKey(ET_ParagraphEnd);
const CHandlerKey rowEndKey(ET_RowEnd);

// The width of a cell from two edges; a file's edges may lie anywhere in 32 bits.
std::int32_t EdgeDistance(std::int32_t right, std::int32_t left)
{
    const std::int64_t width = static_cast<std::int64_t>(right) - left;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(width)));
}

// Links by index, each to another index or -1, as a style sheet's base or next styles are. Of
// each cycle the link of the highest index goes: linking in index order, that link would close
// it. Each index is walked once.
void CutLinkCycles(std::vector<int>& links)
{
    const int count = static_cast<int>(links.size());
    enum : char { unseen, onWalk, done };
    std::vector<char> state(links.size(), unseen);
    std::vector<int> walk;
    for (int start = 0; start < count; ++start)
    {
        walk.clear();
        int at = start;
        for (; at >= 0 && state[static_cast<size_t>(at)] == unseen; at = links[static_cast<size_t>(at)])
        {
            state[static_cast<size_t>(at)] = onWalk;
            walk.push_back(at);
        }
        if (at >= 0 && state[static_cast<size_t>(at)] == onWalk)
        {
            // The walk met itself: the cycle is its part from there on.
            int highest = at;
            for (auto i = std::find(walk.begin(), walk.end(), at); i != walk.end(); ++i)
                highest = std::max(highest, *i);
            links[static_cast<size_t>(highest)] = -1;
        }
        for (int i : walk)
            state[static_cast<size_t>(i)] = done;
    }
}

// The indexes ordered so that each comes before the one it links to; the links hold no cycle.
std::vector<int> OrderDeepestFirst(const std::vector<int>& links)
{
    const size_t count = links.size();
    std::vector<int> depth(count, -1);
    std::vector<int> walk;
    for (size_t start = 0; start < count; ++start)
    {
        walk.clear();
        int at = static_cast<int>(start);
        while (at >= 0 && depth[static_cast<size_t>(at)] < 0)
        {
            walk.push_back(at);
            at = links[static_cast<size_t>(at)];
        }
        int d = at >= 0 ? depth[static_cast<size_t>(at)] : -1;
        for (auto i = walk.rbegin(); i != walk.rend(); ++i)
            depth[static_cast<size_t>(*i)] = ++d;
    }
    // A counting sort on the depth, deepest first.
    std::vector<int> starts(count + 2, 0);
    for (int d : depth)
        ++starts[static_cast<size_t>(d) + 1];
    for (size_t d = 1; d < starts.size(); ++d)
        starts[d] += starts[d - 1];
    std::vector<int> order(count);
    for (size_t i = 0; i < count; ++i)
        order[count - 1 - static_cast<size_t>(starts[static_cast<size_t>(depth[i])]++)] = static_cast<int>(i);
    return order;
}

// True when following the links from `target` reaches `style`: linking style to target would
// then close a cycle.
template <class TNext> bool ReachesStyle(Text::IStyle* target, Text::IStyle* style, TNext next)
{
    for (int steps = 0; target; target = next(target))
    {
        if (target == style)
            return true;
        // A chain longer than any style sheet can hold has a cycle of its own.
        if (++steps > 1 << 20)
            return true;
    }
    return false;
}
} // namespace

bool IsUntaggedCharacterProperty(const Korv::CUnicodeString& name)
{
    static const char16_t* const untagged[] = {u"b", u"fs", u"i", u"v", u"cb", u"highlight"};
    return std::any_of(std::begin(untagged), std::end(untagged),
                       [&](const char16_t* word) { return name == word; });
}

CRtfImporter::CRtfImporter(Text::ITextDocument* document) : CRtfImporter(document, SharedHandlers()) {}

CRtfImporter::CRtfImporter(Text::ITextDocument* document, const CSharedHandlerTable* shared)
    : m_generator(document, rtfFormatCode), m_header(new CHeaderStorage), m_tagCache(31), m_parser(shared, this),
      m_colorTableReader(&m_header->tables), m_fontTableReader(&m_header->tables),
      m_styleSheetReader(&m_header->tables), m_listTableReader(&m_header->tables),
      m_listOverrideTableReader(&m_header->tables), m_bookmarksReader(m_generator), m_xmlTagsReader(m_generator),
      m_fieldsReader(m_generator, m_formatReader),
      m_footersReader(m_generator), m_destinationSkipper(m_header), m_shapesReader(m_generator),
      m_footnotesReader(m_generator, m_formatReader), m_commentsReader(m_generator), m_listLevel(u"ilvl", 0),
      m_listNumber(u"ls", 0)
{
    // A shared table holds every handler; of the rest of registering, only the format reader
    // keeps something: the border reader it found. (A reader whose registration keeps more
    // state must do it here too.)
    if (m_parser.HasSharedTable())
        m_formatReader.Bind(m_parser);
    else
        RegisterHandlers();
    m_parser.EndSharedRegistration();
}

const CSharedHandlerTable* CRtfImporter::SharedHandlers()
{
    static const std::unique_ptr<CSharedHandlerTable> table = [] {
        Korv::CPtr<Text::ITextDocument> scratch = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        CRtfImporter first(scratch.Get(), nullptr);
        return first.m_parser.ShareHandlers(&first, sizeof first);
    }();
    return table.get();
}

// Every handler, on a parser of the importer's own; the first importer shares the table it makes.
void CRtfImporter::RegisterHandlers()
{
    // First of the group-end handlers: the readers' own ends at that depth have run, and no
    // reader has dropped the group's formats yet.
    m_parser.AddHandler(CHandlerKey(ET_GroupEnd), this, &CRtfImporter::OnGroupEnd);
    m_borderReader.RegisterHandlers(m_parser);
    m_formatReader.Register(m_parser);
    m_colorTableReader.RegisterHandlers(m_parser);
    m_fontTableReader.RegisterHandlers(m_parser);
    m_styleSheetReader.RegisterHandlers(m_parser);
    m_listTableReader.RegisterHandlers(m_parser);
    m_listOverrideTableReader.RegisterHandlers(m_parser);
    m_listLabelReader.RegisterHandlers(m_parser);
    m_legacyNumberingReader.RegisterHandlers(m_parser);
    m_tableReader.RegisterHandlers(m_parser);
    m_documentPropertiesReader.RegisterHandlers(m_parser);
    m_bookmarksReader.RegisterHandlers(m_parser);
    m_xmlTagsReader.RegisterHandlers(m_parser);
    m_fieldsReader.RegisterHandlers(m_parser);
    m_footersReader.RegisterHandlers(m_parser);
    m_destinationSkipper.RegisterHandlers(m_parser);
    m_shapesReader.RegisterHandlers(m_parser);
    m_footnotesReader.RegisterHandlers(m_parser);
    m_commentsReader.RegisterHandlers(m_parser);
    m_listLevel.RegisterHandlers(m_parser, u"pard");
    m_listNumber.RegisterHandlers(m_parser, u"pard");

    m_parser.AddHandler(textKey, this, &CRtfImporter::OnText);
    m_parser.AddHandler(paragraphEndKey, this, &CRtfImporter::OnParagraphEnd);
    m_parser.AddHandler(CHandlerKey::Word(u"cell"), this, &CRtfImporter::OnCell);
    m_parser.AddHandler(CHandlerKey::Word(u"nestcell"), this, &CRtfImporter::OnCell);
    m_parser.AddHandler(CHandlerKey::Word(u"sect"), this, &CRtfImporter::OnSection);
    m_parser.AddHandler(rowEndKey, this, &CRtfImporter::OnRowEnd);
    m_parser.AddHandler(CHandlerKey::Word(u"stylesheet"), this, &CRtfImporter::OnStyleSheet);
    m_parser.AddHandler(CHandlerKey::Word(u"page"), this, &CRtfImporter::OnBreak);
    m_parser.AddHandler(CHandlerKey::Word(u"column"), this, &CRtfImporter::OnBreak);
    m_parser.AddHandler(CHandlerKey::Word(u"facingp"), this, &CRtfImporter::OnFacingPages);
    m_parser.AddHandler(CHandlerKey(ET_ObjectReady), this, &CRtfImporter::OnObjectReady);
}

CRtfImporter::~CRtfImporter() = default;

void CRtfImporter::Import(Korv::CBaseFile* file, IProgressCallback* progress)
{
    Text::ITextDocument* document = m_generator.GetDocument();
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::IBody* body = document->GetBody();
    body->SetCharFormat(document->GetDefaultCharFormat(0));
    body->SetBlockFormat(document->GetDefaultBlockFormat(0));
    body->SetAttribute(headerStorageClassName, m_header.Get());
    try
    {
        m_parser.Parse(file, progress);
        const int infoStart = m_destinationSkipper.InfoStart();
        const int infoEnd = m_destinationSkipper.InfoEnd();
        if (infoStart >= 0 && infoEnd >= 0 && infoStart < infoEnd)
        {
            m_metadata.SetDocumentCodePage(m_parser.GetDocumentCodePage());
            m_metadata.ReadRange(file, infoStart, infoEnd - infoStart);
        }
        for (const CDestinationRecord& record : m_header->destinations)
            if (record.name == u"userprops")
            {
                m_metadata.SetDocumentCodePage(m_parser.GetDocumentCodePage());
                m_metadata.ReadUserProperties(record.text);
            }
        document->SetAttribute(Quillex::metadataInfoClassName, m_metadata.GetMetadataInfo().Get());
        AttachPendingTags();
        LinkCommentRanges(document);
        m_generator.Finish(this);
        m_header->headerSettings.Assign(m_documentPropertiesReader.HeaderSettings());
        m_header->documentProperties.Assign(m_documentPropertiesReader.DocumentProperties());
    }
    catch (const Korv::CUserException&)
    {
        // A cancelled import keeps nothing of what was read.
        document->CreateBody();
        throw;
    }
}

int CRtfImporter::GetLevelNumberFormat(int listNumber, int level)
{
    const CHeaderTables& tables = m_header->tables;
    const CListOverrideEntry* entry = tables.listOverrides.FindValue(listNumber);
    if (!entry)
        return 1;
    const CListEntry* list = tables.lists.FindValue(entry->listId);
    if (!list)
        return 1;
    if (level >= 0 && level < entry->levelTypes.GetSize())
        return entry->levelTypes[level];
    if (level >= 0 && level < list->levelTypes.GetSize())
        return list->levelTypes[level];
    return 1;
}

Quillex::CListLevelNumbering CRtfImporter::GetLevelNumbering(int listNumber, int level)
{
    Quillex::CListLevelNumbering numbering;
    const CHeaderTables& tables = m_header->tables;
    const CListOverrideEntry* entry = tables.listOverrides.FindValue(listNumber);
    if (!entry || level < 0)
        return numbering;
    // The overrides of one list go on with one count, as the lists of a word processor do.
    numbering.counter = u"rtf list " + Korv::UnicodeStr(entry->listId);
    if (const CListLevelStarts* list = tables.listStarts.FindValue(entry->listId);
        list && level < list->starts.GetSize())
        numbering.start = list->starts[level];
    if (const CListLevelStarts* override_ = tables.overrideStarts.FindValue(listNumber);
        override_ && level < override_->restarts.GetSize() && override_->restarts[level])
    {
        numbering.restart = u"rtf override " + Korv::UnicodeStr(listNumber);
        numbering.start = override_->starts[level];
    }
    return numbering;
}

bool CRtfImporter::IsDeleted()
{
    return m_formatReader.CharacterSet().Has(u"deleted");
}

Text::IStyle* CRtfImporter::LookUpStyle(const Korv::CUnicodeString& name, const CPropertySet& set) const
{
    if (!set.Has(name))
        return nullptr;
    const CValue& value = set.Get(name);
    if (value.GetType() != VT_Integer)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    Text::IStyleCollection* styles = m_generator.GetDocument()->GetBody()->GetStyleCollection();
    return styles ? styles->FindStyle(Korv::UnicodeStr(value.GetInteger())) : nullptr;
}

void CRtfImporter::FormatCharacters(Text::ITextPosition* start, Text::ITextPosition* end)
{
    const CPropertySet& set = m_formatReader.CharacterSet();
    Text::ITextDocument* document = m_generator.GetDocument();
    document->SetCharStyle(LookUpStyle(u"cs", set), start, end);
    document->SetCharFormat(ReadCharFormat(m_header->tables, set), start, end, false);
    TagCharacters(start, end);
}

void CRtfImporter::TagCharacters(Text::ITextPosition* start, Text::ITextPosition* end)
{
    std::vector<Korv::CPtr<CTagStorage>> tags;
    for (const CPropertySet::CAttribute& a : m_formatReader.CharacterSet())
    {
        if (IsUntaggedCharacterProperty(a.Name()))
            continue;
        Korv::CPtr<CTagStorage>* cached = m_tagCache.FindValue(a.Name());
        if (!cached || !(*cached) || !((*cached)->value == a.Value()))
            cached = &m_tagCache.SetAt(a.Name(), Korv::CPtr<CTagStorage>(new CTagStorage(a.Name(), a.Value())));
        tags.push_back(*cached);
    }
    // Neighbouring runs mostly carry the same tags: they are attached once over all of them.
    if (m_pendingTags.start && m_pendingTags.end->IsEqual(start) && m_pendingTags.tags == tags)
    {
        m_pendingTags.end = end->Clone();
        return;
    }
    AttachPendingTags();
    m_pendingTags = {start->Clone(), end->Clone(), std::move(tags)};
}

void CRtfImporter::AttachPendingTags()
{
    CPendingTags pending = std::move(m_pendingTags);
    m_pendingTags = {};
    Text::ITextDocument* document = m_generator.GetDocument();
    // Text of an unfinished row may have been dropped since.
    if (!pending.start || pending.start->GetParagraph()->GetDocument() != document ||
        pending.end->GetParagraph()->GetDocument() != document)
        return;
    for (const Korv::CPtr<CTagStorage>& tag : pending.tags)
        document->AddObjectAttribute(tagStorageClassName, tag.Get(), pending.start.Get(), pending.end.Get());
}

void CRtfImporter::AddText(const Korv::CUnicodeString& source)
{
    const Korv::CUnicodeString text = ReplaceLineBreaks(source, Text::lineSeparatorText);
    // The text goes in with its format and style at once; the tags follow.
    const CPropertySet& set = m_formatReader.CharacterSet();
    Korv::CPtr<Text::ITextRange> range =
        m_generator.AddTextRun(text, IsDeleted(), ReadCharFormat(m_header->tables, set), LookUpStyle(u"cs", set));
    if (range)
        TagCharacters(range->GetStart(), range->GetEnd());
}

void CRtfImporter::OnText(const CHandlerKey& event, CParser&)
{
    AddText(event.keyword);
}

void CRtfImporter::OnObjectReady(const CHandlerKey&, CParser&)
{
    Text::IPicture* picture = m_generator.AddPicture(IsDeleted(), {}, nullptr);
    if (!picture)
        return;
    // The picture character is the one just before the insertion point.
    Quillex::CBlockOffset offset;
    m_generator.GetCurrentOffset(offset);
    // The open paragraph may not be placed in the tree yet: the position comes from the document.
    Text::ITextDocument* document = m_generator.GetDocument();
    Korv::CPtr<Text::ITextPosition> end = document->CreatePosition(offset.GetParagraph(), offset.GetOffset());
    Korv::CPtr<Text::ITextPosition> start = document->CreateMovedPosition(end.Get(), -1);
    FormatCharacters(start.Get(), end.Get());
    picture->SetImage(m_shapesReader.GetCurrentObject());
}

void CRtfImporter::EndParagraph(bool endsCell)
{
    const CPropertySet& properties = m_formatReader.ParagraphSet();
    Text::CBlockFormat format = ReadBlockFormat(properties, m_header->tables);
    // Only the generator's list building reads the level; the format does not define it.
    format.ListLevel = m_listLevel.Current();
    int tableDepth = m_tableReader.InTable() != 0 ? m_tableReader.TableDepth() : 0;
    // LibreOffice writes the table of a note with its cells' ends alone, as other readers take it.
    if (endsCell && tableDepth == 0)
        tableDepth = 1;
    // A file's depth word may say anything: beyond the nesting a file may have it is damage,
    // before any arithmetic on it.
    if (tableDepth < 0 || tableDepth > Quillex::CWordTextTreeGenerator::maxTableDepth)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    // Before the rows end: ending them takes the open paragraph out of the tree until it is
    // placed, and a shown label goes into it.
    const int listNumber = ResolveListNumber(format);
    EndRowsAroundNestedTables(tableDepth);
    Text::IParagraph* paragraph =
        m_generator.AddListParagraph(tableDepth, listNumber, format, LookUpStyle(u"s", properties), IsDeleted());
    if (!paragraph)
        return;
    paragraph->SetAttribute(Quillex::rtfBlockStorageClassName, Korv::CPtr<CBlockStorage>(new CBlockStorage(bkParagraph, properties)).Get());
    // \outlinelevel counts from 0; 9 and beyond are body text.
    if (properties.Has(u"outlinelevel"))
        Quillex::SetOutlineLevel(paragraph, properties.Get(u"outlinelevel").GetInteger() + 1);
    Text::ITextDocument* document = m_generator.GetDocument();
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    Korv::CPtr<Text::ITextPosition> markStart = document->CreateMovedPosition(range->GetEnd(), -1);
    FormatCharacters(markStart.Get(), range->GetEnd());
}

int CRtfImporter::ResolveListNumber(Text::CBlockFormat& format)
{
    const Korv::CUnicodeString label = m_listLabelReader.TakeLabel();
    const int listNumber = m_listNumber.Current();
    if (listNumber != 0 && m_header->tables.listOverrides.Contains(listNumber))
        return listNumber;
    const CLegacyNumbering& legacy = m_legacyNumberingReader.Current();
    if (legacy.kind != CLegacyNumbering::none && legacy.kind != CLegacyNumbering::continuation)
    {
        format.ListLevel = legacy.kind == CLegacyNumbering::outline ? legacy.level : 0;
        return LegacyListNumber(legacy);
    }
    // No list that the file defines: the label that the file shows stands for it.
    if (!label.IsEmpty())
    {
        InsertLabel(label);
        return 0;
    }
    return listNumber;
}

int CRtfImporter::LegacyListNumber(const CLegacyNumbering& numbering)
{
    // The levels of an outline form one list; a bullet or simple numbering is a list of its own.
    const std::int32_t type = numbering.kind == CLegacyNumbering::bullet ? Text::listBullet : numbering.listType;
    const std::int64_t key = numbering.kind == CLegacyNumbering::outline
                                 ? static_cast<std::int64_t>(numbering.kind) << 32
                                 : (static_cast<std::int64_t>(numbering.kind) << 32) | static_cast<std::uint32_t>(type);
    CHeaderTables& tables = m_header->tables;
    std::int32_t number = 0;
    if (const std::int32_t* known = m_legacyLists.FindValue(key))
        number = *known;
    else
    {
        // Numbers the file does not use; the writer puts the made-up lists in its list tables.
        std::int32_t listId = 1;
        for (const auto& entry : tables.lists)
            listId = std::max(listId, entry.first + 1);
        number = 1;
        for (const auto& entry : tables.listOverrides)
            number = std::max(number, entry.first + 1);
        if (listId <= 0 || number <= 0)
            Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
        CListEntry list;
        list.used = true;
        tables.lists.SetAt(listId, list);
        CListOverrideEntry entry;
        entry.listId = listId;
        entry.used = true;
        tables.listOverrides.SetAt(number, entry);
        m_legacyLists.SetAt(key, number);
    }
    CListEntry& list = tables.lists.Get(tables.listOverrides.Get(number).listId);
    const int level = numbering.kind == CLegacyNumbering::outline ? numbering.level : 0;
    // Levels not numbered yet count in decimals; an outline level takes the type it first had.
    while (list.levelTypes.GetSize() <= level)
        list.levelTypes.Add(list.levelTypes.GetSize() == level ? type : Text::listDecimal);
    return number;
}

void CRtfImporter::InsertLabel(const Korv::CUnicodeString& label)
{
    if (IsDeleted() || m_generator.GetFieldCount() > 0)
        return;
    if (!m_generator.GetOpenParagraph())
    {
        AddText(label);
        return;
    }
    Text::ITextDocument* document = m_generator.GetDocument();
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(m_generator.GetOpenParagraph(), 0);
    document->InsertTextWithFormat(ReplaceLineBreaks(label, Text::lineSeparatorText), start.Get(),
                                   ReadCharFormat(m_header->tables, m_formatReader.CharacterSet()), nullptr);
}

void CRtfImporter::OnParagraphEnd(const CHandlerKey&, CParser&)
{
    EndParagraph();
}

void CRtfImporter::OnCell(const CHandlerKey&, CParser&)
{
    EndParagraph(true);
    m_generator.EndCell(IsDeleted());
}

void CRtfImporter::OnRowEnd(const CHandlerKey&, CParser&)
{
    EndRow(false);
}

bool CRtfImporter::EndRow(bool aroundNestedTable)
{
    const CPropertySet& row = m_tableReader.RowProperties();
    std::int32_t edge = 0;
    if (row.Has(u"trleft"))
        edge = row.Get(u"trleft").GetInteger();
    const auto& cellSets = m_tableReader.CellProperties();
    Korv::CArray<Quillex::CWordCellDefinition> cells;
    Korv::CArray<Korv::CPtr<CBlockStorage>> storages; // hold the cells' objects for the call
    // The last set holds what follows the last "cellx" and is no cell.
    for (int i = 0; i + 1 < cellSets.GetSize(); ++i)
    {
        const CPropertySet& set = *cellSets[i];
        Quillex::CWordCellDefinition cell;
        ReadCellBorders(set, cell.cellFormat, m_header->tables);
        ReadCellShading(set, cell.cellFormat, m_header->tables);
        storages.Add(Korv::CPtr<CBlockStorage>(new CBlockStorage(bkCell, set)));
        cell.object = storages.Last().Get();
        cell.attributeName = Quillex::rtfBlockStorageClassName;
        cell.verticalMerge = set.Has(u"clvmrg") ? 2 : set.Has(u"clvmgf") ? 1 : 0;
        const std::int32_t right = set.Get(u"cellx").GetInteger();
        cell.width = EdgeDistance(right, edge);
        edge = right;
        cells.Add(cell);
    }
    // Cells beyond the definitions, which a writer left without any, keep their text: they take
    // the width of the cell before them.
    for (int i = cells.GetSize(), ended = EndedCellCount(); i < ended; ++i)
    {
        Quillex::CWordCellDefinition cell;
        cell.width = cells.IsEmpty() ? defaultCellWidth : cells.Last().width;
        cells.Add(cell);
    }
    Text::IStyle* style = LookUpStyle(u"ts", row);
    Text::IBlock* block = aroundNestedTable
                              ? m_generator.EndRowAroundNestedTable(cells, {}, style, IsDeleted())
                              : m_generator.EndRow(cells, {}, style, IsDeleted());
    if (block)
        block->SetAttribute(Quillex::rtfBlockStorageClassName, Korv::CPtr<CBlockStorage>(new CBlockStorage(bkRow, row)).Get());
    return block != nullptr;
}

int CRtfImporter::EndedCellCount() const
{
    // The row being ended is the container once its last cell ended, else the parent of the
    // cell that is open (which goes); around a nested table, the row of the cell holding it (which
    // ends too).
    Text::IBlock* row = m_generator.GetContainer();
    bool inCell = row && dynamic_cast<Text::ITableCell*>(row) != nullptr;
    if (row && dynamic_cast<Text::ITable*>(row) && dynamic_cast<Text::ITableCell*>(row->GetParent()))
    {
        row = row->GetParent();
        inCell = false;
    }
    if (row && dynamic_cast<Text::ITableCell*>(row))
        row = row->GetParent();
    if (!row || !dynamic_cast<Text::ITable*>(row->GetParent()))
        return 0;
    int count = 0;
    for (Text::IBlock* child = row->GetFirstChild(); child; child = child->GetNext())
        if (dynamic_cast<Text::ITableCell*>(child))
            ++count;
    return inCell ? count - 1 : count;
}

void CRtfImporter::EndRowsAroundNestedTables(int level)
{
    // Leaving a nested table for a level below its table's own: the rows around it end with
    // the definitions last given for them. A definition without cells ends nothing.
    while (m_generator.GetTableDepth() > level + 1 && m_tableReader.TakeOuterRowDefinition() &&
           m_tableReader.CellProperties().GetSize() > 1)
        if (!EndRow(true))
            break;
    // Depth words that skip levels: the levels in between close as a paragraph leaving each of
    // them would close it, the rows already ended staying and an unfinished row going.
    m_generator.LeaveTableLevels(level);
}

// The document ends after every reader has finished with its outer group (a destination word
// in that group itself ends there too), with the formats in force in it.
void CRtfImporter::OnGroupEnd(const CHandlerKey& event, CParser& parser)
{
    if (parser.GetDepth() == 0 && m_generator.GetContainer())
        OnSection(event, parser);
}

void CRtfImporter::OnSection(const CHandlerKey&, CParser&)
{
    if (!m_generator.GetContainer())
        AddText({});
    if (m_generator.GetOpenParagraph())
        EndParagraph();
    EndRowsAroundNestedTables(0);
    Text::IBlock* section = m_generator.EndPart();
    if (section)
        section->SetAttribute(Quillex::rtfBlockStorageClassName,
                              Korv::CPtr<CBlockStorage>(new CBlockStorage(bkSection, m_formatReader.SectionSet())).Get());
}

void CRtfImporter::OnBreak(const CHandlerKey& event, CParser&)
{
    Korv::CPtr<Text::ITextRange> range = m_generator.AddTextRun(Text::objectReplacementText, IsDeleted(), {}, nullptr);
    if (!range)
        return;
    FormatCharacters(range->GetStart(), range->GetEnd());
    Korv::CPtr<Quillex::CStringStorage> mark(new Quillex::CStringStorage(event.keyword, true));
    m_generator.GetDocument()->AddObjectAttribute(specialCharacterAttributeName, mark.Get(), range->GetStart(),
                                                  range->GetEnd());
}

void CRtfImporter::OnFacingPages(const CHandlerKey&, CParser&)
{
    Quillex::SetMarkAttribute(true, m_generator.GetDocument(), Quillex::facingPagesAttributeName);
}

void CRtfImporter::OnStyleSheet(const CHandlerKey&, CParser& parser)
{
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CRtfImporter::OnStyleSheetEnd);
}

void CRtfImporter::OnStyleSheetEnd(const CHandlerKey&, CParser&)
{
    BuildStyles();
}

void CRtfImporter::BuildStyles()
{
    Text::IStyleCollection* styles = m_generator.GetDocument()->GetBody()->GetStyleCollection();
    if (!styles)
        KORV_INTERNAL_ERROR();
    Korv::CArray<std::int32_t> numbers;
    for (const auto& entry : m_header->tables.styles)
        numbers.Add(entry.first);
    std::sort(numbers.begin(), numbers.end());
    const int count = numbers.GetSize();
    const Korv::CUnicodeString idName = Quillex::GetStyleIdAttributeName(rtfFormatCode);
    std::vector<Text::IStyle*> created(static_cast<size_t>(count));
    Korv::CHashMap<std::int32_t, int> indexes;
    for (int i = 0; i < count; ++i)
    {
        const Korv::CUnicodeString name = Korv::UnicodeStr(numbers[i]);
        indexes.SetAt(numbers[i], i);
        Text::IStyle* style = styles->FindStyle(name);
        if (style)
        {
            // Links from before this style sheet would join its chains unseen.
            if (style->GetBaseStyle())
                style->SetBaseStyle(nullptr);
        }
        else
        {
            style = styles->CreateStyle(name);
            style->SetAttribute(idName, Korv::CPtr<Quillex::CIntStorage>(new Quillex::CIntStorage(numbers[i], false)).Get());
        }
        created[static_cast<size_t>(i)] = style;
    }
    // Links between the sheet's own styles by index; -1 for none or a style outside the sheet.
    std::vector<int> bases(static_cast<size_t>(count), -1);
    std::vector<int> nexts(static_cast<size_t>(count), -1);
    for (int i = 0; i < count; ++i)
    {
        const CStyleEntry& entry = *m_header->tables.styles.FindValue(numbers[i]);
        if (const int* base = entry.basedOn != -1 ? indexes.FindValue(entry.basedOn) : nullptr)
            bases[static_cast<size_t>(i)] = *base;
        if (const int* next = entry.next != -1 ? indexes.FindValue(entry.next) : nullptr)
            nexts[static_cast<size_t>(i)] = *next;
    }
    CutLinkCycles(bases);
    // A style that is its own next, or a ring of them, needs no link: none means the same.
    CutLinkCycles(nexts);
    // A style is linked to its base before the base gets its own: the text engine's check of a
    // new link then never walks a chain.
    for (int i : OrderDeepestFirst(bases))
        if (bases[static_cast<size_t>(i)] >= 0)
            created[static_cast<size_t>(i)]->SetBaseStyle(created[static_cast<size_t>(bases[static_cast<size_t>(i)])]);
    for (int i = 0; i < count; ++i)
    {
        const CStyleEntry& entry = *m_header->tables.styles.FindValue(numbers[i]);
        Text::IStyle* style = created[static_cast<size_t>(i)];
        if (entry.basedOn != -1 && bases[static_cast<size_t>(i)] < 0 && !indexes.Contains(entry.basedOn))
            Quillex::SetBaseStyleSafe(style, styles->FindStyle(Korv::UnicodeStr(entry.basedOn)));
        if (entry.next != -1)
        {
            Text::IStyle* next = nullptr;
            if (nexts[static_cast<size_t>(i)] >= 0)
                next = created[static_cast<size_t>(nexts[static_cast<size_t>(i)])];
            else if (!indexes.Contains(entry.next))
            {
                next = styles->FindStyle(Korv::UnicodeStr(entry.next));
                if (ReachesStyle(next, style, [](Text::IStyle* s) { return s->GetNextStyle(); }))
                    next = nullptr;
            }
            style->SetNextStyle(next);
        }
        style->SetCharFormat(entry.charFormat);
        style->SetBlockFormat(entry.blockFormat);
        style->SetDisplayName(entry.name);
    }
}
} // namespace Rtf
