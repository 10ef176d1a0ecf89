/*
 * Turns one paragraph of a text document into a tree of export items. A paragraph in a single
 * format without attached objects takes a short path. Otherwise an attributed copy of the
 * paragraph is queried for links, kept elements, fields, marks, pictures and notes, and what is
 * found is placed by character offsets through InsertItem. Then the top-level items are wrapped in
 * styled spans, and the stretches no item covers are filled with text. The steps share m_ranges,
 * which holds the offsets of each placed item while one paragraph is built. Marks that end in a
 * later paragraph wait in pending maps between calls, so paragraphs must come in document order
 * through the same builder.
 */
#include "odf/odfparagraphtreebuilder.h"

#include "general/rangedexport.h"
#include "word/wordforeignstories.h"

#include "general/imagetools.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/texttoolsiterator.h"
#include "odf/elementdata.h"
#include "odf/odfexportcontext.h"
#include "odf/odfexporttree.h"
#include "odf/odfforeignstories.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "odf/odfstylesexporter.h"
#include "odf/odfwordfields.h"
#include "word/wordstorages.h"

#include <text/attributedrange.h>
#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>
#include <text/textattribute.h>

#include <korv/exception.h>

#include <algorithm>
#include <vector>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
// The object model returns values and ranges as parallel arrays. The loops below read both with
// one index, so unequal sizes must stop the export first.
template <class T> void CheckRuns(const Korv::CArray<T>& values, const Text::CTextRanges& ranges)
{
    if (values.GetSize() != ranges.GetSize())
        KORV_INTERNAL_ERROR();
}

// Kept elements are sealed: InsertItem moves a start that falls inside one to its end.
bool IsKeptElementItem(const IExportItem* item)
{
    return item->GetKind() == itemAtom || item->GetKind() == itemContainer;
}

// Stop at the paragraph's end and stay in the body, as the walk over styled runs does.
constexpr int formatRunFlags = 0x10000001;

// Whether a character of this pattern carries something that becomes an item of its own: a link,
// a bookmark, a picture or any named object (kept elements, marks, anchored content, references).
bool CarriesItems(Text::IAttributePattern* pattern)
{
    // A missing pattern counts as carrying items, which sends the caller to the full build rather
    // than risk losing something.
    if (!pattern || pattern->GetPicture())
        return true;
    std::vector<Korv::CPtr<Text::IHyperLink>> links;
    pattern->GetHyperLinks(links);
    if (!links.empty())
        return true;
    std::vector<Korv::CPtr<Text::IBookmark>> bookmarks;
    pattern->GetBookmarks(bookmarks);
    if (!bookmarks.empty())
        return true;
    // Any name counts, even one that no step below handles: the short path is only for characters
    // with nothing attached.
    Korv::CArray<CUnicodeString> names;
    pattern->GetObjectAttributeNames(names);
    return !names.IsEmpty();
}
} // namespace

// The callback for foreign stories is not taken here. While m_stories is empty, AddForeignStories
// returns without adding anything.
COdfParagraphTreeBuilder::COdfParagraphTreeBuilder(COdfExportContext& context, COdfStylesExporter& styles,
                                                   CAnchoredBuild anchored, CPictureStore pictures)
    : m_context(context), m_styles(styles), m_anchored(std::move(anchored)), m_pictures(std::move(pictures))
{
}

COdfParagraphTreeBuilder::~COdfParagraphTreeBuilder() = default;

// Starts the placement of items in one paragraph. The item must be empty and the previous
// placement ended. The length counts the paragraph mark, so "abc" has length 4.
void COdfParagraphTreeBuilder::BeginPlacement(CParagraphExportItem* item, int length)
{
    if (!item || item->HasChildren() || !m_ranges.empty())
        KORV_INTERNAL_ERROR();
    m_item = item;
    m_length = length;
    m_recent.fill(nullptr);
    // The paragraph item needs a range too, as GetGap falls back to the parent's range where a gap
    // has no neighbour on one side.
    m_ranges[item] = {0, length};
}

// Forgets what belongs to this paragraph alone. The maps are keyed by item address, so entries
// left behind could match later items. The pending marks and bookmarks stay, because their ends
// may come in a later paragraph.
void COdfParagraphTreeBuilder::EndPlacement()
{
    m_item = nullptr;
    m_recent.fill(nullptr);
    m_ranges.clear();
    m_anchoredRoots.clear();
}

// Works for the paragraph item, items placed by InsertItem and spans. Text items get no range, so
// they must not be passed here.
std::pair<int, int> COdfParagraphTreeBuilder::GetItemRange(IExportItem* item) const
{
    const auto it = m_ranges.find(item);
    if (it == m_ranges.end())
        KORV_INTERNAL_ERROR();
    return it->second;
}

void COdfParagraphTreeBuilder::BuildParagraph(Text::IParagraph* paragraph, CParagraphExportItem* item)
{
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!range)
        KORV_INTERNAL_ERROR();
    // Set before the short path is tried, because BuildPlainParagraph reads the paragraph from
    // this member.
    m_paragraph = Korv::CPtr<Text::IParagraph>(paragraph);
    if (BuildPlainParagraph(item))
    {
        m_paragraph = nullptr;
        return;
    }
    // Runs found in this copy tell what lies in the paragraph. A step that needs the full extent
    // of an object asks the document itself with FindObjectRun.
    m_copy = m_context.document->CopyAttributedRangeOf(range.Get());
    if (!m_copy)
        KORV_INTERNAL_ERROR();
    BeginPlacement(item, paragraph->GetLength());
    // Links go first because InsertItem puts new items into existing ones but does not wrap a new
    // item around old ones. With a bookmark point already at 5, a link over 3 to 9 would be cut to
    // 3 to 5; placed first, the link takes the point inside.
    AddHyperlinks();
    AddElementData();
    AddForeignFields();
    AddMarks();
    AddBookmarks();
    AddPictures();
    AddAnchoredContent();
    AddForeignStories();
    // Needs all items in place, as it wraps the paragraph's direct children and styles what is
    // left between them. Text comes last, since ApplySpans rejects text items among the children.
    ApplySpans();
    AddTextItems(item);
    EndPlacement();
    m_copy = nullptr;
    m_paragraph = nullptr;
}

// Builds the paragraph without a copy or ranges when one style covers its text and nothing is
// attached. The checks come before the first append, so a false result leaves the item empty, as
// BeginPlacement requires.
bool COdfParagraphTreeBuilder::BuildPlainParagraph(CParagraphExportItem* item)
{
    if (!item || item->HasChildren() || !m_ranges.empty())
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = m_context.document.Get();
    const int length = m_paragraph->GetLength();
    if (length < 1)
        return false;
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(m_paragraph.Get(), 0);
    if (CarriesItems(document->GetAttributePatternAt(start.Get()).Get()))
        return false;
    // The last character is the paragraph mark, which is not written. A paragraph of length 1 has
    // no text and is finished without children.
    const int text = length - 1;
    if (text > 0)
    {
        // The first character's format run must reach the mark; the mark may differ from the
        // text, but then it must carry no item either. A run over the mark ends in the next
        // paragraph.
        Korv::CPtr<Text::ITextPosition> runEnd = document->FindFormatRunEnd(start.Get(), formatRunFlags);
        Korv::CPtr<Text::ITextPosition> mark = document->CreatePosition(m_paragraph.Get(), text);
        if (!runEnd)
            return false;
        // For "abc" the mark is at 3. A run ending at 2 means the format changes within the text,
        // so the full build is needed. One ending at 3 leaves the mark with its own pattern, which
        // is tested here. One ending later gives the mark the first character's pattern, already
        // tested.
        const int reach = runEnd->Compare(mark.Get());
        if (reach < 0 || (reach == 0 && CarriesItems(document->GetAttributePatternAt(mark.Get()).Get())))
            return false;
    }
    // The text is one styled run: the span of its style holds it, or it stands alone.
    if (text > 0)
    {
        const CUnicodeString style = m_styles.GetTextStyleName(start.Get());
        IExportItem* parent = item;
        if (!style.IsEmpty())
        {
            auto* span = new CSpanExportItem;
            span->styleName = style;
            item->AppendChild(span);
            parent = span;
        }
        parent->AppendChild(new CWhitespacedTextExportItem(m_paragraph.Get(), 0, text));
    }
    return true;
}

// Takes ownership of the item and places it over the offsets s to e, with e exclusive. The walk
// passes siblings that end at or before s, descends into links, spans and paragraphs that contain
// s, and stops at the first sibling in the way. The range stored may be shorter than the one asked
// for, even empty, so that siblings stay ordered and do not overlap.
void COdfParagraphTreeBuilder::InsertItem(IExportItem* item, int s, int e)
{
    if (!item)
        KORV_INTERNAL_ERROR();
    // Holds the item until it is linked into the tree, so that an exception on the way frees it.
    std::unique_ptr<IExportItem> owned(item);
    // A paragraph of many marks takes them in order: polled, as a loop over them is long.
    QlxUtils::CCancelScope::Poll();
    IExportItem* parent = m_item;
    IExportItem* previous = nullptr;
    IExportItem* child = parent->GetFirstChild();
    FindPlaceFromRecent(s, e, parent, previous, child);
    for (; child;)
    {
        // An anchored root counts as an atom whatever its real kind. Its inner items were built
        // elsewhere and have no ranges here, so descending into it would fail in GetItemRange.
        const bool anchored = m_anchoredRoots.count(child) != 0;
        const int kind = anchored ? itemAtom : child->GetKind();
        if (kind < itemParagraph || kind == itemRawText)
            KORV_INTERNAL_ERROR();
        const auto [c, a] = GetItemRange(child);
        // Links may hold marks, frames and spans, as paragraphs and spans do.
        if ((kind == itemParagraph || kind == itemSpan || kind == itemHyperlink) && c <= s && s < a)
        {
            parent = child;
            previous = nullptr;
            // An item may not reach past its container: a range of 2 to 12 starting in a link over
            // 1 to 8 ends at 8.
            e = std::min(e, a);
            child = parent->GetFirstChild();
            continue;
        }
        // A start inside a kept element moves to its end: nothing is written into kept XML.
        if ((anchored || IsKeptElementItem(child)) && c < s && s < a)
            s = a;
        // An item that ends exactly at s is passed as well. Two points at offset 5 therefore keep
        // the order in which they were inserted, and a point at the end of a link lands after the
        // link.
        if (a <= s)
        {
            previous = child;
            child = child->GetNext();
            continue;
        }
        // This sibling stays behind the new item, so the new item must end where it starts. A
        // range of 2 to 8 before a picture at 5 becomes 2 to 5.
        e = std::min(e, c);
        break;
    }
    // The steps above may leave e before s. A range of 4 to 6 that meets a kept element over 3 to
    // 9 has its start moved to 9 while e stays 6; it becomes the empty range 9 to 9.
    e = std::max(e, s);
    if (previous)
        previous->InsertAfter(owned.get());
    else
        parent->InsertFirstChild(owned.get());
    // Oldest first, so that among equal starts the newest wins.
    std::rotate(m_recent.begin(), m_recent.begin() + 1, m_recent.end());
    m_recent.back() = owned.get();
    m_ranges[owned.release()] = {s, e};
}

// Shortens the walk of InsertItem without changing where it ends. When no recent item is suitable
// the arguments keep their values, and the walk starts at the paragraph's first child.
void COdfParagraphTreeBuilder::FindPlaceFromRecent(int s, int& e, IExportItem*& parent, IExportItem*& previous,
                                                   IExportItem*& child) const
{
    // Siblings keep their ranges in order without overlap (each ends at or before the next one
    // starts), so a walk from the paragraph's first child passes every sibling before an item
    // that starts at or before s, and descends into each container of that item when s lies
    // inside it: the walk may start at such an item, with the containers' clipping of e. Of the
    // items placed last, the one that starts latest (the newest among equals) leaves the least
    // to walk; marks met in order, or starts and ends met in turn, are then placed at once.
    IExportItem* best = nullptr;
    int bestStart = -1;
    int bestEnd = e;
    for (IExportItem* recent : m_recent)
    {
        if (!recent || m_anchoredRoots.count(recent))
            continue;
        const int start = GetItemRange(recent).first;
        if (start > s || start < bestStart)
            continue;
        int clipped = e;
        bool inside = true;
        // All containers up to the paragraph must still contain s. An item at 4 in a link over 3
        // to 9 is no starting point for s = 10, since the new item belongs outside the link. Each
        // container also limits e, as the descent from the top would have done.
        for (IExportItem* container = recent->GetParent(); inside && container != m_item;
             container = container->GetParent())
        {
            if (!container)
                KORV_INTERNAL_ERROR();
            const int kind = container->GetKind();
            const CRange range = GetItemRange(container);
            inside = (kind == itemSpan || kind == itemHyperlink) && !m_anchoredRoots.count(container) &&
                     range.first <= s && s < range.second;
            clipped = std::min(clipped, range.second);
        }
        if (!inside)
            continue;
        best = recent;
        bestStart = start;
        bestEnd = clipped;
    }
    if (!best)
        return;
    e = bestEnd;
    parent = best->GetParent();
    // The walk examines the chosen item again and may stop right at it, for instance at a picture
    // that starts at s. The new item then goes after this previous sibling, or becomes the first
    // child when there is none.
    previous = best->GetPrev();
    child = best;
}

// Cuts a document range to this paragraph: a start elsewhere becomes 0 and an end elsewhere
// becomes the paragraph's length. A bookmark from an earlier paragraph to offset 3 here gives 0 to
// 3. The range must touch this paragraph, since the result does not tell otherwise.
COdfParagraphTreeBuilder::CRange COdfParagraphTreeBuilder::GetOffsets(Text::ITextRange* range) const
{
    if (!range || !range->GetStart() || !range->GetEnd())
        KORV_INTERNAL_ERROR();
    Text::ITextPosition* start = range->GetStart();
    Text::ITextPosition* end = range->GetEnd();
    return {start->GetParagraph() == m_paragraph.Get() ? start->GetOffset() : 0,
            end->GetParagraph() == m_paragraph.Get() ? end->GetOffset() : m_length};
}

// GetOffsets returns the paragraph's length for a range that goes on into a later paragraph. This
// tells whether the end is really here, and so whether a pending end may be written.
bool COdfParagraphTreeBuilder::EndsHere(Text::ITextRange* range) const
{
    return range->GetEnd() && range->GetEnd()->GetParagraph() == m_paragraph.Get();
}

// Links are not marked as written, unlike kept elements: one that reaches over several paragraphs
// gets an item with the same target in each.
void COdfParagraphTreeBuilder::AddHyperlinks()
{
    Korv::CArray<Korv::CPtr<Text::IHyperLink>> links;
    Text::CTextRanges ranges;
    m_copy->GetHyperLinks(links, ranges);
    CheckRuns(links, ranges);
    for (int i = 0; i < links.GetSize(); ++i)
    {
        auto* item = new CHyperlinkExportItem(GetContainerElementData(links[i].Get()));
        item->target = links[i]->GetTarget();
        const CRange at = GetOffsets(ranges[i].Get());
        InsertItem(item, at.first, at.second);
    }
}

void COdfParagraphTreeBuilder::AddElementData()
{
    Text::CObjectValues values;
    Text::CTextRanges ranges;
    m_copy->GetObjectAttributeRuns(elementDataAttributeName, values, ranges);
    CheckRuns(values, ranges);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        auto* data = dynamic_cast<CElementData*>(values[i].Get());
        if (!data)
            KORV_INTERNAL_ERROR();
        // The same data can show up in several runs or paragraphs. It is written at the first run
        // met, and later ones are passed over.
        if (!m_context.TryMarkWritten(data))
            continue;
        IExportItem* item = nullptr;
        if (auto* container = dynamic_cast<CContainerElementData*>(data))
            item = new CContainerExportItem(container);
        else if (auto* atom = dynamic_cast<CAtomElementData*>(data))
            item = new CAtomExportItem(atom);
        else
            KORV_INTERNAL_ERROR();
        const CRange at = GetOffsets(ranges[i].Get());
        InsertItem(item, at.first, at.second);
    }
}

// Replaces a Word field by the matching OpenDocument element when the whole field lies in this
// paragraph and MapWordField knows its code. Otherwise no item is made and its characters are
// written as ordinary text.
void COdfParagraphTreeBuilder::AddForeignFields()
{
    Text::CObjectValues values;
    Text::CTextRanges ranges;
    m_copy->GetObjectAttributeRuns(Quillex::rangedAttributeName, values, ranges);
    CheckRuns(values, ranges);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        // Comment ranges are stored under the same attribute name and are handled by
        // AddForeignCommentRanges, so another type is skipped here and is no error.
        auto* source = dynamic_cast<Quillex::CFieldStorage*>(values[i].Get());
        Text::ITextRange* run = ranges[i].Get();
        if (!source || !run || !run->GetStart() || !run->GetEnd())
            continue;
        // A field whose result reaches over paragraphs (an index, a table of contents) stays text.
        Korv::CPtr<Text::ITextRange> whole =
            m_context.document->FindObjectRun(Quillex::rangedAttributeName, source, run->GetStart(), 0);
        if (!whole || !whole->GetStart() || !whole->GetEnd() ||
            whole->GetStart()->GetParagraph() != m_paragraph.Get() || !EndsHere(whole.Get()))
            continue;
        COdfField field;
        if (!MapWordField(source->code, field))
            continue;
        // The attribute refers to a data style by name, and the styles exporter supplies that name
        // from the element and its children.
        if (!field.dataStyleElement.IsEmpty())
            field.attributes.emplace_back(u"style:data-style-name",
                                          m_styles.GetDataStyleName(field.dataStyleElement, field.dataStyleChildren));
        const CRange at = GetOffsets(whole.Get());
        InsertItem(new CNamedExportItem(field.element, std::move(field.attributes)), at.first, at.second);
    }
}

// Writes a mark's start and end as separate points. For a reference mark from offset 4 of the
// first paragraph to offset 2 of the third, the first gets the start at 4 and enters the mark in
// m_pendingMarks, the second adds nothing, and the third writes the end at 2.
void COdfParagraphTreeBuilder::AddMarks()
{
    Text::ITextDocument* document = m_context.document.Get();
    Text::CObjectValues values;
    Text::CTextRanges ranges;
    m_copy->GetObjectAttributeRuns(markDataAttributeName, values, ranges);
    CheckRuns(values, ranges);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        auto* mark = dynamic_cast<CMarkData*>(values[i].Get());
        Text::ITextRange* run = ranges[i].Get();
        if (!mark || !run || !run->GetStart() || !run->GetEnd())
            KORV_INTERNAL_ERROR();
        if (!m_pendingMarks.count(mark) && m_context.TryMarkWritten(mark))
        {
            // A reference mark's run may go on into later paragraphs.
            Korv::CPtr<Text::ITextRange> range(run);
            if (mark->StartData && mark->StartData->ElementName == u"text:reference-mark-start")
            {
                range = document->FindObjectRun(markDataAttributeName, mark, run->GetStart(), 0);
                if (!range || !range->GetStart() || !range->GetEnd())
                    KORV_INTERNAL_ERROR();
            }
            const CRange at = GetOffsets(range.Get());
            // Either half may be absent. A mark without end data is complete after its start and
            // does not become pending.
            if (mark->StartData)
                InsertItem(new CAtomExportItem(mark->StartData.Get()), at.first, at.first);
            if (mark->EndData)
                m_pendingMarks[mark] = range;
        }
        const auto pending = m_pendingMarks.find(mark);
        if (pending != m_pendingMarks.end() && EndsHere(pending->second.Get()))
        {
            const int end = GetOffsets(pending->second.Get()).second;
            InsertItem(new CAtomExportItem(mark->EndData.Get()), end, end);
            // The mark is now neither pending nor unwritten, so a further run of it adds nothing.
            m_pendingMarks.erase(pending);
        }
    }
}

// Writes a bookmark as a single point when it covers just its own placeholder character, otherwise
// as a start and an end. The end waits in m_pendingBookmarks until the paragraph that holds it is
// built, which may be this one.
void COdfParagraphTreeBuilder::AddBookmarks()
{
    Korv::CArray<Korv::CPtr<Text::IBookmark>> bookmarks;
    Text::CTextRanges ranges;
    m_copy->GetBookmarks(bookmarks, ranges);
    CheckRuns(bookmarks, ranges);
    for (int i = 0; i < bookmarks.GetSize(); ++i)
    {
        Text::IBookmark* bookmark = bookmarks[i].Get();
        Text::ITextRange* run = ranges[i].Get();
        if (!bookmark || !run || !run->GetStart() || !run->GetEnd())
            KORV_INTERNAL_ERROR();
        if (!m_pendingBookmarks.count(bookmark) && m_context.TryMarkWritten(bookmark))
        {
            // A run that stops before the paragraph mark is the whole bookmark; otherwise the
            // bookmark may end in a later paragraph.
            Korv::CPtr<Text::ITextRange> range(run);
            // In a paragraph of length 10, a run that ends at 6 is complete. One that ends at 10
            // includes the mark and may continue, so its full extent is looked up.
            if (!EndsHere(run) || run->GetEnd()->GetOffset() >= m_length)
            {
                // Searched from here rather than from the document's start: the run here is the
                // bookmark's first, and a search from its start extends it to the whole bookmark.
                range = m_context.document->FindObjectRun(Text::bookmarkClassName, bookmark, run->GetStart(), 0);
                if (!range || !range->GetStart() || !range->GetEnd())
                    KORV_INTERNAL_ERROR();
            }
            const CRange at = GetOffsets(range.Get());
            if (IsPlaceholder(range.Get(), at))
            {
                // Over its character, as a picture is, so that no span is made for that alone.
                InsertItem(new CBookmarkerExportItem(CBookmarkerExportItem::bookmarkPoint, bookmark->GetName()),
                           at.first, at.second);
                // A point has no end to write, so it must not become pending.
                continue;
            }
            InsertItem(new CBookmarkerExportItem(CBookmarkerExportItem::bookmarkStart, bookmark->GetName()), at.first,
                       at.first);
            m_pendingBookmarks[bookmark] = range;
        }
        const auto pending = m_pendingBookmarks.find(bookmark);
        if (pending != m_pendingBookmarks.end() && EndsHere(pending->second.Get()))
        {
            const int end = GetOffsets(pending->second.Get()).second;
            InsertItem(new CBookmarkerExportItem(CBookmarkerExportItem::bookmarkEnd, bookmark->GetName()), end, end);
            m_pendingBookmarks.erase(pending);
        }
    }
}

// True when the range is one object replacement character that stands for nothing but the
// bookmark. Pictures, anchored content and kept elements are ruled out: there the character has
// its own item, and the bookmark needs a start and an end around it.
bool COdfParagraphTreeBuilder::IsPlaceholder(Text::ITextRange* range, const CRange& at) const
{
    if (range->GetStart()->GetParagraph() != m_paragraph.Get() || !EndsHere(range) || at.second != at.first + 1)
        return false;
    Text::ITextDocument* document = m_context.document.Get();
    Text::ITextPosition* start = range->GetStart();
    return document->GetTextByLength(start, 1, 0) == Text::objectReplacementText && !document->GetPicture(start) &&
           !document->GetObjectAttribute(auxIdAttributeName, start) &&
           !document->GetObjectAttribute(elementDataAttributeName, start);
}

void COdfParagraphTreeBuilder::AddPictures()
{
    Text::ITextDocument* document = m_context.document.Get();
    Korv::CArray<Korv::CPtr<Text::IPicture>> pictures;
    Text::CTextRanges ranges;
    m_copy->GetPictures(pictures, ranges);
    CheckRuns(pictures, ranges);
    for (int i = 0; i < pictures.GetSize(); ++i)
    {
        Text::ITextRange* run = ranges[i].Get();
        if (!run || !run->GetStart())
            KORV_INTERNAL_ERROR();
        // A picture of kept content is written with that content.
        if (document->GetObjectAttribute(auxIdAttributeName, run->GetStart()) ||
            document->GetObjectAttribute(elementDataAttributeName, run->GetStart()))
            continue;
        Korv::IObject* image = pictures[i] ? pictures[i]->GetImage() : nullptr;
        auto* fetcher = dynamic_cast<Quillex::IImageFetcher*>(image);
        if (!fetcher || fetcher->GetImageType() == Quillex::imageNone)
            continue;
        int type = Quillex::imageNone;
        // The store sets the type along with the name. An empty name means there is no file to
        // refer to, so the picture gets no item.
        const CUnicodeString name = m_pictures(image, type);
        if (name.IsEmpty())
            continue;
        // The media type follows the type the store reported, not the one the fetcher gave above,
        // so the manifest entry describes the file under that name.
        m_context.package->Manifest->SetMediaType(name, Quillex::ImageTypeToMimeType(type));
        auto* item = new CPictureExportItem;
        item->path = name;
        item->width = fetcher->GetWidth();
        item->height = fetcher->GetHeight();
        const CRange at = GetOffsets(run);
        InsertItem(item, at.first, at.second);
    }
}

void COdfParagraphTreeBuilder::AddAnchoredContent()
{
    Text::CObjectValues values;
    Text::CTextRanges ranges;
    m_copy->GetObjectAttributeRuns(auxIdAttributeName, values, ranges);
    CheckRuns(values, ranges);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        auto* id = dynamic_cast<Quillex::CIntStorage*>(values[i].Get());
        if (!id)
            KORV_INTERNAL_ERROR();
        std::unique_ptr<IExportItem> root = m_anchored(m_context.GetAuxBody(id->value));
        const CRange at = GetOffsets(ranges[i].Get());
        // From here on the root counts as sealed: InsertItem does not enter it and AddTextItems
        // writes no text into it. The set is consulted before the item's own kind.
        m_anchoredRoots.insert(root.get());
        InsertItem(root.release(), at.first, at.second);
    }
}

// Builds the annotation with author, date and initials, leaving out empty ones, followed by the
// comment's content. The name is given only for a comment with a range, where the end element
// repeats it. Both callers keep the story open with BeginStory during the call.
std::unique_ptr<IExportItem> COdfParagraphTreeBuilder::BuildForeignComment(Text::IAuxBody* body, const CUnicodeString& name)
{
    CNamedExportItem::CAttributeValues attributes;
    if (!name.IsEmpty())
        attributes.push_back({u"office:name", name});
    auto root = std::make_unique<CNamedExportItem>(u"office:annotation", std::move(attributes));
    const Quillex::CCommentProperties properties = m_context.foreign->GetCommentProperties(body);
    for (const auto& [element, value] : {std::pair{u"dc:creator", properties.author}, std::pair{u"dc:date", properties.date},
                                         std::pair{u"meta:creator-initials", properties.initials}})
        if (!value.IsEmpty())
        {
            auto* property = new CNamedExportItem(element);
            property->AppendChild(new CRawTextExportItem(value));
            root->AppendChild(property);
        }
    m_stories(body, *root);
    return root;
}

// Places a comment at the start of its range and an end element where the range ends, possibly
// paragraphs later. The wait for the end uses m_pendingBookmarks, keyed by the range object.
void COdfParagraphTreeBuilder::AddForeignCommentRanges()
{
    COdfForeignStories* foreign = m_context.foreign.get();
    Text::CObjectValues values;
    Text::CTextRanges ranges;
    m_copy->GetObjectAttributeRuns(Quillex::rangedAttributeName, values, ranges);
    CheckRuns(values, ranges);
    for (int i = 0; i < values.GetSize(); ++i)
    {
        Korv::IObject* object = values[i].Get();
        auto* comment = dynamic_cast<Quillex::ICommentRange*>(object);
        Quillex::CWordStoryMark mark;
        Text::IAuxBody* body = comment && comment->GetCommentMark(mark) ? foreign->FindComment(mark) : nullptr;
        Text::ITextRange* run = ranges[i].Get();
        if (!body || !run || !run->GetStart() || !run->GetEnd())
            continue;
        // Derived from the mark alone, so the start and the end get the same name even when they
        // are written in different paragraphs.
        const CUnicodeString name = u"__Annotation__" + Quillex::GetCommentRangeName(mark);
        if (!m_pendingBookmarks.count(object) && m_context.TryMarkWritten(object))
        {
            Korv::CPtr<Text::ITextRange> range =
                m_context.document->FindObjectRun(Quillex::rangedAttributeName, object, run->GetStart(), 0);
            if (!range || !range->GetStart() || !range->GetEnd() || !foreign->BeginStory(body))
                continue;
            // Closes the story on each way out of this block, including the early continue and an
            // exception. It is declared after BeginStory has succeeded, so a story that was not
            // opened is not closed.
            struct CEnd
            {
                COdfForeignStories* stories;
                Text::IAuxBody* body;
                ~CEnd() { stories->EndStory(body); }
            } const end{foreign, body};
            // A comment already written elsewhere gets no second annotation. As nothing becomes
            // pending, no end element is written for it either.
            if (!foreign->MarkCommentWritten(body))
                continue;
            std::unique_ptr<IExportItem> root = BuildForeignComment(body, name);
            const CRange at = GetOffsets(range.Get());
            m_anchoredRoots.insert(root.get());
            InsertItem(root.release(), at.first, at.first);
            m_pendingBookmarks[object] = range;
        }
        const auto pending = m_pendingBookmarks.find(object);
        if (pending != m_pendingBookmarks.end() && EndsHere(pending->second.Get()))
        {
            const int end = GetOffsets(pending->second.Get()).second;
            auto* item = new CNamedExportItem(u"office:annotation-end", {{u"office:name", name}});
            m_anchoredRoots.insert(item);
            InsertItem(item, end, end);
            m_pendingBookmarks.erase(pending);
        }
    }
}

void COdfParagraphTreeBuilder::AddForeignStories()
{
    COdfForeignStories* foreign = m_context.foreign.get();
    if (!foreign || !m_stories)
        return;
    // Must run before the reference characters are handled. MarkCommentWritten accepts a comment
    // once, and one with a range has to be placed where the range starts rather than at its
    // reference.
    AddForeignCommentRanges();
    for (const char16_t* mark : Quillex::wordReferenceMarkNames)
    {
        Text::CObjectValues values;
        Text::CTextRanges ranges;
        m_copy->GetObjectAttributeRuns(mark, values, ranges);
        CheckRuns(values, ranges);
        for (int i = 0; i < ranges.GetSize(); ++i)
        {
            Text::ITextRange* run = ranges[i].Get();
            if (!run || !run->GetStart())
                KORV_INTERNAL_ERROR();
            const CForeignReference reference = foreign->FindReference(run->GetStart());
            if (reference.kind == foreignNone || !foreign->BeginStory(reference.body))
                continue;
            struct CEnd
            {
                COdfForeignStories* stories;
                Text::IAuxBody* body;
                ~CEnd() { stories->EndStory(body); }
            } const end{foreign, reference.body};
            std::unique_ptr<IExportItem> root;
            if (reference.kind == foreignComment)
            {
                // A comment with a range was written where the range starts.
                if (!foreign->MarkCommentWritten(reference.body))
                    continue;
                root = BuildForeignComment(reference.body, {});
            }
            else
            {
                const bool endnote = reference.kind == foreignEndnote;
                // Taken only after the checks above, so a skipped reference uses up no citation.
                // The text serves as the visible citation and in the id: a footnote cited as 3
                // gets "ftn3", an endnote "edn3".
                const CUnicodeString citation = foreign->NextCitation(reference.kind);
                root = std::make_unique<CNamedExportItem>(
                    u"text:note", CNamedExportItem::CAttributeValues{
                                      {u"text:id", (endnote ? u"edn" : u"ftn") + citation},
                                      {u"text:note-class", endnote ? u"endnote" : u"footnote"}});
                auto* mark = new CNamedExportItem(u"text:note-citation");
                mark->AppendChild(new CRawTextExportItem(citation));
                root->AppendChild(mark);
                auto* body = new CNamedExportItem(u"text:note-body");
                root->AppendChild(body);
                m_stories(reference.body, *body);
            }
            // The note or comment stands in place of its reference character.
            const CRange at = GetOffsets(run);
            m_anchoredRoots.insert(root.get());
            // The run may be longer than the reference character. A run over 4 to 7 places the
            // note over 4 to 5, and the characters from 5 on are still written as text.
            InsertItem(root.release(), at.first, std::min(at.second, at.first + 1));
        }
    }
}

// Returns the offsets between two neighbours in the parent, using the parent's edges where a
// neighbour is null. In a paragraph of length 10 whose last item ends at 6, the final gap is 6 to
// 9. If that item ends at 10, the result is 9 to 9, which callers treat as empty.
COdfParagraphTreeBuilder::CRange COdfParagraphTreeBuilder::GetGap(IExportItem* parent, IExportItem* previous,
                                                                  IExportItem* next) const
{
    int start = previous ? GetItemRange(previous).second : GetItemRange(parent).first;
    int end = next ? GetItemRange(next).first : GetItemRange(parent).second;
    // The paragraph mark is never written.
    if (end == m_length)
    {
        end = m_length - 1;
        start = std::min(start, m_length - 1);
    }
    return {start, std::max(start, end)};
}

// Wraps each direct child of the paragraph in a span with the style found at the child's start,
// then adds spans for the styled text between them. A link is wrapped as a whole, so its text
// takes the style at the link's first character.
void COdfParagraphTreeBuilder::ApplySpans()
{
    // The children move into spans: the walk starts from the paragraph again.
    m_recent.fill(nullptr);
    Text::ITextDocument* document = m_context.document.Get();
    std::vector<IExportItem*> spans;
    for (IExportItem* child = m_item->GetFirstChild(); child;)
    {
        const int kind = m_anchoredRoots.count(child) ? itemAtom : child->GetKind();
        if (kind < itemParagraph || kind == itemSpan || kind == itemWhitespacedText || kind == itemRawText)
            KORV_INTERNAL_ERROR();
        // Read before the child moves into its span, since the walk must go on among the
        // paragraph's children.
        IExportItem* next = child->GetNext();
        const CRange range = GetItemRange(child);
        auto* span = new CSpanExportItem;
        Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(m_paragraph.Get(), range.first);
        span->styleName = m_styles.GetTextStyleName(at.Get());
        // The span is put in front of the child before the child is detached, which keeps its
        // place among the siblings.
        m_item->InsertChildBefore(span, child);
        span->AppendChild(child->Detach());
        // The span has exactly the child's range, so AddTextItems finds no gap beside the child
        // and writes no text twice.
        m_ranges[span] = range;
        spans.push_back(span);
        child = next;
    }
    // The gaps are filled in a second pass over the collected wrappers. Spans added for styled
    // runs go between two wrappers and are not in this list, so they do not disturb the neighbours
    // used to measure the next gap.
    IExportItem* previous = nullptr;
    for (IExportItem* span : spans)
    {
        AddStyledRuns(m_item, previous, span);
        previous = span;
    }
    AddStyledRuns(m_item, previous, nullptr);
}

// Adds a span for each piece of the gap that has a text style. In a gap of 2 to 9 where only 4 to
// 6 has a style name, one span over 4 to 6 is made. The stretches 2 to 4 and 6 to 9 stay free, and
// AddTextItems later writes them directly into the parent.
void COdfParagraphTreeBuilder::AddStyledRuns(IExportItem* parent, IExportItem* previous, IExportItem* next)
{
    const CRange gap = GetGap(parent, previous, next);
    if (gap.first >= gap.second)
        return;
    Text::ITextDocument* document = m_context.document.Get();
    Korv::CPtr<Text::ITextPosition> start = document->CreatePosition(m_paragraph.Get(), gap.first);
    Korv::CPtr<Text::ITextPosition> end = document->CreatePosition(m_paragraph.Get(), gap.second);
    Korv::CPtr<Text::ITextRange> range = document->CreateRange(start.Get(), end.Get());
    Quillex::CTextIterator pieces(range.Get(), Quillex::CTextIterator::breakCharFormat |
                                                   Quillex::CTextIterator::breakCharStyle);
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        const CRange at = GetOffsets(piece.Get());
        // A piece is held within the gap, so a span cannot overlap the neighbouring items.
        const int from = std::max(at.first, gap.first);
        const int to = std::min(at.second, gap.second);
        if (from >= to)
            continue;
        Korv::CPtr<Text::ITextPosition> position = document->CreatePosition(m_paragraph.Get(), from);
        const CUnicodeString style = m_styles.GetTextStyleName(position.Get());
        if (style.IsEmpty())
            continue;
        auto* span = new CSpanExportItem;
        span->styleName = style;
        if (next)
            parent->InsertChildBefore(span, next);
        else
            parent->AppendChild(span);
        m_ranges[span] = {from, to};
    }
}

// Fills the tree with text from the bottom up: children first, then the stretches between them
// that no child covers.
void COdfParagraphTreeBuilder::AddTextItems(IExportItem* item)
{
    Text::ITextDocument* document = m_context.document.Get();
    // Anchored content came with its own text from the callback that built it.
    if (m_anchoredRoots.count(item))
        return;
    switch (item->GetKind())
    {
    case itemBookmarker:
    case itemPicture:
    case itemAtom:
        return;
    case itemContainer:
    {
        // A container that already has children stands as it is. An empty one takes the characters
        // of its range as raw text, without paragraph marks, line separators and object
        // placeholders.
        if (item->HasChildren())
            return;
        const CRange range = GetItemRange(item);
        Korv::CPtr<Text::ITextPosition> at = document->CreatePosition(m_paragraph.Get(), range.first);
        const CUnicodeString kept = document->GetTextByLength(at.Get(), range.second - range.first, 0);
        std::u16string text;
        for (char16_t c : kept.Std())
            if (c != Text::paragraphMark && c != Text::objectReplacementChar && c != Text::lineSeparator)
                text += c;
        if (!text.empty())
            item->AppendChild(new CRawTextExportItem(CUnicodeString(std::move(text))));
        return;
    }
    case itemParagraph:
    case itemHyperlink:
    case itemSpan:
    {
        // The children are collected first because text items are inserted among them below. Those
        // have no range and must not be visited as children.
        std::vector<IExportItem*> children;
        for (IExportItem* child = item->GetFirstChild(); child; child = child->GetNext())
            children.push_back(child);
        for (IExportItem* child : children)
            AddTextItems(child);
        IExportItem* previous = nullptr;
        // Inserts the text between the previous child and the next one. For a span over 0 to 9
        // with a picture at 4 to 5, the calls give text over 0 to 4 and then 5 to 9.
        const auto addGap = [&](IExportItem* next) {
            const CRange gap = GetGap(item, previous, next);
            if (gap.first >= gap.second)
                return;
            auto* text = new CWhitespacedTextExportItem(m_paragraph.Get(), gap.first, gap.second);
            if (previous)
                previous->InsertAfter(text);
            else
                item->InsertFirstChild(text);
        };
        for (IExportItem* child : children)
        {
            addGap(child);
            previous = child;
        }
        // The stretch after the last child, or the item's whole range when it has no children.
        addGap(nullptr);
        return;
    }
    default:
        KORV_INTERNAL_ERROR();
    }
}
} // namespace Odf
