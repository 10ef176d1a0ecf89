/*
 * Writes a text document as an HTML page: a tree of items is built beside the document's blocks,
 * and the items then write their start, children and end into one archive. CHtmlDomTreeBuilder
 * hangs items under a cursor, m_current, which each step has to put back. While writing, the items
 * share state in the tree: the stack of open kept tags, the open ranges of the running text and
 * the list counts. Starts and ends must therefore come in pairs and in document order. Formats are
 * written as differences from what parents and kept tags already give.
 */
#include "htmlfilter/htmlexporttree.h"

#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlexportcss.h"
#include "htmlfilter/htmlforeignstories.h"
#include "htmlfilter/htmlmarkupimporter.h"
#include "htmlfilter/htmlnullabletypes.h"
#include "htmlfilter/htmlstorages.h"

#include "general/outlinelevel.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>

namespace Html
{
namespace
{
constexpr int archiveBufferSize = 4096;

CTagStorage* KeptTagOf(Text::IBlock* block)
{
    // Null when the attribute is absent or holds another kind of object. A null block is accepted
    // too, so GetPrevious() of a first item can be passed straight in.
    return block ? dynamic_cast<CTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName)) : nullptr;
}

Text::IStyleTools* Tools()
{
    return Quillex::GetStyleTools();
}

// What the parent's effective format already gives, so that only what a block adds is written:
// the body's default alignment reaches every paragraph and is no CSS of theirs.
Text::CBlockFormat ParentBlockFormat(Text::IBlock* block)
{
    // A block without a parent starts from an empty format, so all it sets counts as its own.
    Text::IBlock* parent = block->GetParent();
    return parent ? parent->GetBlockFormat(true) : Text::CBlockFormat();
}
} // namespace

void WriteNewLine(Korv::CArchive& ar, int level)
{
    if (level < 1)
        KORV_INTERNAL_ERROR();
    // Level 1 gives a bare line break, level 3 a break and two tabs. Level 0 has to be refused
    // above, as level - 1 would turn into a huge size_t.
    const std::string text = "\n" + std::string(static_cast<size_t>(level - 1), '\t');
    ar.Write(text.data(), static_cast<int>(text.size()));
}

// The tree.

CHtmlDomTree::CHtmlDomTree(Text::ITextDocument* document, CHtmlPictureFolder* pictures)
    : m_document(document), m_pictures(pictures), m_state(this)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    auto* declarations = dynamic_cast<CTagStorageList*>(document->GetBody()->GetAttribute(htmlTagListName));
    // Appended here, before the builder adds the body, so that the declarations are the first
    // thing on the page.
    AppendChild(new CHtmlDeclarationItem(declarations));
    // This filter's import always leaves its declarations on the body.
    m_foreign = !declarations;
    // m_stories stays null for this filter's own imports and for documents without stories, and
    // AddBlock takes null to mean that there is no header, note, comment or footer to add.
    if (m_foreign)
        if (auto stories = std::make_unique<CForeignStories>(document); !stories->IsEmpty())
            m_stories = std::move(stories);
}

CHtmlDomTree::~CHtmlDomTree() = default;

void CHtmlDomTree::WriteToFile(Korv::CBaseFile* file, IProgressCallback* progress)
{
    Korv::CArchive ar(file, Korv::CArchive::store, archiveBufferSize);
    Write(ar, progress);
    // Ranges may still be open when the last item is done; their end markup has to reach the
    // archive before it is closed.
    CloseAllRanges(ar);
    ar.Close();
}

void CHtmlDomTree::CloseAllRanges(Korv::CArchive& ar)
{
    m_state.CloseRanges(ar, nullptr);
    m_state.CloseAll(ar, nullptr);
    // Comes last, since the two calls above decide whether any exporter is still open.
    if (!m_state.HasOpenExporters())
        m_state.DropPosition();
}

std::unique_ptr<Quillex::CRangedExporter> CHtmlDomTree::CreateExporter(Korv::IObject* object,
                                                                       Text::ITextPosition* place)
{
    // Comment ranges are asked first, so an object that both factories would take becomes a
    // comment range. Null from here hands it on to the general one.
    if (auto range = CreateCommentRangeExporter(object, m_stories.get()))
        return range;
    return CreateHtmlRangedExporter(object, place, this, m_pictures);
}

void CHtmlDomTree::PushOpenTag(CTagStorage* tag)
{
    if (!tag)
        KORV_INTERNAL_ERROR();
    m_openTags.push_back(tag);
}

void CHtmlDomTree::PopOpenTag(CTagStorage* tag)
{
    // The search runs from the innermost tag outwards, so if a tag is open twice its later entry
    // goes first. A tag that was not pushed raises.
    auto last = std::find(m_openTags.rbegin(), m_openTags.rend(), tag);
    if (last == m_openTags.rend())
        KORV_INTERNAL_ERROR();
    // base() of a reverse iterator points one element past the one it stands for, so the step
    // comes first: for the last of three entries this erases index 2.
    m_openTags.erase(std::next(last).base());
}

Text::IStyle* CHtmlDomTree::FindTagStyle(const CTagStorage* tag)
{
    // Null tells both callers that the tag adds no format, and they go on to the next one.
    if (tag->styleName.IsEmpty())
        return nullptr;
    Text::IStyleCollection* styles = m_document->GetBody()->GetStyleCollection();
    return styles ? styles->FindStyle(tag->styleName) : nullptr;
}

// Goes from the innermost open tag outwards and lays what is gathered so far over each outer
// style, so the inner tag wins where both define a feature. The copy is there because format is
// input and result of the same call. The answer depends on the moment of the call, as the stack
// changes with each kept tag written.
Text::CCharFormat CHtmlDomTree::GetOpenTagsCharFormat()
{
    Text::CCharFormat format;
    for (auto it = m_openTags.rbegin(); it != m_openTags.rend(); ++it)
        if (Text::IStyle* style = FindTagStyle(*it))
            Tools()->CombineCharFormats(format, style->GetCharFormat(true), Text::CCharFormat(format));
    return format;
}

// Follows the item's parents instead of the open tags, so it does not depend on how far the
// writing has come. It begins with the item itself: the style of a block's own kept tag counts as
// already given. As with the character formats, the nearer style wins.
Text::CBlockFormat CHtmlDomTree::GetTagStylesBlockFormat(Quillex::CDomItem* item)
{
    Text::CBlockFormat format;
    for (Quillex::CDomItem* at = item; at; at = at->GetParent())
        if (CTagStorage* tag = KeptTagOf(at->GetBlock()))
            if (Text::IStyle* style = FindTagStyle(tag))
                Tools()->CombineBlockFormats(format, style->GetBlockFormat(false), Text::CBlockFormat(format));
    return format;
}

std::unique_ptr<Quillex::CDomItem> CHtmlDomTree::CreateItemForBlock(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // The kept tag is asked before the kind of block, so a table cell that carries one is written
    // with that tag and its attributes and not as a CHtmlDomCell.
    if (CTagStorage* tag = KeptTagOf(block))
    {
        auto item = std::make_unique<CDomStoredObject>(block, tag, this);
        // A kept block without child blocks holds its text itself. AddBlock finds no children
        // there, so this second item for the same block is what writes the text.
        if (!block->GetFirstChild())
            item->AppendChild(new CParagraphDomItem(block, this));
        return item;
    }
    if (dynamic_cast<Text::ITable*>(block))
        return std::make_unique<CHtmlDomTable>(block, this);
    if (dynamic_cast<Text::ITableCell*>(block))
        return std::make_unique<CHtmlDomCell>(block, this);
    if (dynamic_cast<Text::IParagraph*>(block))
        return std::make_unique<CParagraphDomItem>(block, this);
    if (dynamic_cast<Text::IListItem*>(block))
        return std::make_unique<CHtmlDomListItem>(block, this);
    if (dynamic_cast<Text::IList*>(block))
        return std::make_unique<CHtmlDomList>(block, this);
    if (dynamic_cast<Text::IBody*>(block))
        return std::make_unique<CHtmlDomBody>(block, this);
    // No item is no error: AddBlock then hangs the block's children under the current item, and
    // they are still written.
    return nullptr;
}

// Building.

CHtmlDomTreeBuilder::CHtmlDomTreeBuilder(Text::ITextDocument* document, CHtmlDomTree* tree)
    : m_document(document), m_tree(tree), m_current(tree)
{
    if (!document || !tree)
        KORV_INTERNAL_ERROR();
}

void CHtmlDomTreeBuilder::Build()
{
    AddBlock(m_document->GetBody());
    // The cursor has to be back at the tree; anything else means that a step did not restore it.
    if (m_current != m_tree)
        KORV_INTERNAL_ERROR();
}

void CHtmlDomTreeBuilder::AddBlock(Text::IBlock* block)
{
    std::unique_ptr<Quillex::CDomItem> item = m_tree->CreateItemForBlock(block);
    Quillex::CDomItem* made = nullptr;
    if (item)
    {
        made = m_current->AppendChild(item.release());
        m_current = made;
    }
    // The order of these steps is the order on the page: marked aux bodies, header, child blocks,
    // notes and comments, footer. The stories belong to the document's body alone and lie inside
    // its item.
    AddMarkedAuxBodies(block);
    const bool main = made && m_tree->GetForeignStories() && block == m_document->GetBody();
    if (main)
        AddHeader();
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        AddBlock(child);
    if (main)
        AddStoriesAtEnd();
    // Without an item the cursor was not moved, so there is nothing to restore.
    if (made)
        m_current = made->GetParent();
}

// The story's own block is not passed to AddBlock; the given item stands for it, and only its
// children are visited. The cursor ends where it was, which AddStoriesAtEnd relies on.
void CHtmlDomTreeBuilder::AddStory(Text::IBlock* story, std::unique_ptr<CHtmlStoryItem> item)
{
    Quillex::CDomItem* added = m_current->AppendChild(item.release());
    m_current = added;
    for (Text::IBlock* child = story->GetFirstChild(); child; child = child->GetNext())
        AddBlock(child);
    m_current = added->GetParent();
}

void CHtmlDomTreeBuilder::AddHeader()
{
    if (Text::IAuxBody* header = m_tree->GetForeignStories()->GetHeader())
        AddStory(header, std::make_unique<CHtmlStoryItem>(m_tree, headerStart, sectionEnd));
}

void CHtmlDomTreeBuilder::AddStoriesAtEnd()
{
    const CForeignStories* stories = m_tree->GetForeignStories();
    Quillex::CDomItem* body = m_current;
    // With two notes and then a comment, the first note finds the cursor at the body and opens the
    // section. The second finds it in the section, where AddStory left it, and joins in. The
    // comment moves it back to the body. Without notes no section is made.
    for (const CForeignStory& story : stories->GetStories())
    {
        // The notes come first and share a section.
        if (story.kind != foreignComment && m_current == body)
            m_current = m_current->AppendChild(new CHtmlStoryItem(m_tree, notesSectionStart, sectionEnd));
        if (story.kind == foreignComment)
            m_current = body;
        AddStory(story.body, std::make_unique<CHtmlStoryItem>(m_tree, &story));
    }
    // The last story may have been a note, with the cursor still in the section; the footer goes
    // directly under the body.
    m_current = body;
    if (Text::IAuxBody* footer = stories->GetFooter())
        AddStory(footer, std::make_unique<CHtmlStoryItem>(m_tree, footerStart, sectionEnd));
}

void CHtmlDomTreeBuilder::AddMarkedAuxBodies(Text::IBlock* block)
{
    for (int i = 0; i < block->GetAuxBodyCount(); ++i)
    {
        Text::IAuxBody* body = block->GetAuxBody(i);
        if (!body || !Quillex::HasMarkAttribute(body, htmlAuxMarkName))
            continue;
        Text::IBlock* child = body->GetFirstChild();
        // A marked aux body holds exactly one block; none, or a second one, raises.
        if (!child || child->GetNext())
            KORV_INTERNAL_ERROR();
        Quillex::CDomItem* guard = m_current->AppendChild(new CHtmlGuardItem(m_tree));
        // The cursor goes into the guard for the content and back to its parent afterwards, so the
        // next marked body gets a guard of its own beside this one.
        m_current = guard;
        AddBlock(child);
        m_current = guard->GetParent();
    }
}

// Items.

CHtmlDomItem::CHtmlDomItem(Text::IBlock* block, CHtmlDomTree* tree) : CDomItem(block), m_tree(tree)
{
    if (!tree)
        KORV_INTERNAL_ERROR();
}

// Takes the block's effective format, subtracts what its parent and the kept tags' styles give,
// and turns the rest into CSS. If the base centres the text and the block is centred on a yellow
// background, only "background-color" comes out. A feature that the base has and the block lacks
// is filled in from the base first, so it is no difference.
Korv::CUnicodeString CHtmlDomItem::GetBlockStyle()
{
    Text::IBlock* block = GetBlock();
    if (!block)
        return {};
    Text::CBlockFormat base;
    Tools()->CombineBlockFormats(base, ParentBlockFormat(block), m_tree->GetTagStylesBlockFormat(this));
    Text::CBlockFormat own = block->GetBlockFormat(true);
    // A block whose format no longer carries all its tags' features still differs only in what it has.
    if ((own.Mask & base.Mask) != base.Mask)
        Tools()->CombineBlockFormats(own, base, Text::CBlockFormat(own));
    Text::CBlockFormat difference;
    Tools()->DiffBlockFormats(difference, own, base);
    return BlockFormatToCss(difference);
}

CHtmlDeclarationItem::CHtmlDeclarationItem(CTagStorageList* declarations) : m_declarations(declarations) {}

void CHtmlDeclarationItem::WriteStart(Korv::CArchive& ar)
{
    // Null here is what makes the tree foreign, so such a document gets a fixed doctype. Otherwise
    // the kept texts are written in their order, and null entries are passed over.
    if (!m_declarations)
    {
        WriteHtml(ar, u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\r\n"
                      u"\t\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r\n");
        return;
    }
    for (const auto& item : m_declarations->items)
        if (item)
            WriteHtml(ar, item->text);
}

void CHtmlDomBody::WriteStart(Korv::CArchive& ar)
{
    // Reached only for a body without a kept tag, since CreateItemForBlock gives any other one a
    // CDomStoredObject. The whole head has to be written here, as no other item supplies it.
    WriteHtml(ar, u"<HTML>\n<HEAD>\n<META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">");
    if (m_tree->IsForeign())
        WriteHtml(ar, ForeignHeadMarkup(m_tree->GetDocument(), u"\n"));
    WriteHtml(ar, u"\n</HEAD>\n<BODY>");
}

void CHtmlStoryItem::WriteStart(Korv::CArchive& ar)
{
    // What the running text left open ends before the story: no markup spans into it.
    m_tree->CloseAllRanges(ar);
    WriteNewLine(ar, Level());
    // Notes and comments take their markup from the story, while sections use the fixed texts
    // handed to the constructor. WriteEnd has to choose by the same test.
    WriteHtml(ar, m_story ? ForeignStoryStartMarkup(*m_story) : m_start);
}

void CHtmlStoryItem::WriteEnd(Korv::CArchive& ar)
{
    // A range opened inside the story has to end before the closing markup, or the elements would
    // overlap.
    m_tree->CloseAllRanges(ar);
    WriteNewLine(ar, Level());
    WriteHtml(ar, m_story ? ForeignStoryEndMarkup(*m_story) : m_end);
}

void CHtmlDomBody::WriteEnd(Korv::CArchive& ar)
{
    // Same rule for the page: what the last paragraph left open ends inside BODY.
    m_tree->CloseAllRanges(ar);
    WriteHtml(ar, u"</BODY>\n</HTML>");
}

CDomStoredObject::CDomStoredObject(Text::IBlock* block, CTagStorage* tag, CHtmlDomTree* tree)
    : CHtmlDomItem(block, tree), m_tag(tag)
{
    if (!block || !tag)
        KORV_INTERNAL_ERROR();
}

Korv::CUnicodeString CDomStoredObject::GetAttributesText()
{
    Korv::CUnicodeString text;
    // Names and values are matched by index, so a name without a value is left out.
    const int count = std::min(m_tag->attributeNames.GetSize(), m_tag->attributeValues.GetSize());
    for (int i = 0; i < count; ++i)
    {
        const Korv::CUnicodeString& name = m_tag->attributeNames[i];
        Korv::CUnicodeString value = m_tag->attributeValues[i];
        if (name == u"title")
        {
            // A title can be edited as an aux string, whose name is made from the tag's source
            // index and the attribute's name. Its text replaces the kept value; an empty one
            // leaves that value in place.
            const Korv::CUnicodeString edited =
                Quillex::GetAuxStringTextIn(GetBlock(), MakeAuxStringName(m_tag->sourceIndex, name));
            if (!edited.IsEmpty())
                value = edited;
        }
        text += u" " + name + u"=\"" + EscapeHtmlText(value) + u"\"";
    }
    return text;
}

void CDomStoredObject::WriteStart(Korv::CArchive& ar)
{
    WriteNewLine(ar, Level());
    Korv::CUnicodeString start = u"<" + m_tag->tagName + GetAttributesText();
    if (const Korv::CUnicodeString style = GetBlockStyle(); !style.IsEmpty())
        start += u" style=\"" + style + u"\"";
    WriteHtml(ar, start + u">");
    // Pushed after the start tag and popped before the end tag, so the tag's style counts for the
    // text runs written in between. GetBlockStyle does not need it there, as it finds the tag
    // through the item.
    m_tree->PushOpenTag(m_tag.Get());
}

void CDomStoredObject::WriteEnd(Korv::CArchive& ar)
{
    m_tree->PopOpenTag(m_tag.Get());
    // Directly after a paragraph item the end tag follows without a break, which would add white
    // space behind the text.
    if (!dynamic_cast<CParagraphDomItem*>(GetLastChild()))
        WriteNewLine(ar, Level());
    WriteHtml(ar, u"</" + m_tag->tagName + u">");
}

CParagraphDomItem::CParagraphDomItem(Text::IBlock* block, CHtmlDomTree* tree) : CHtmlDomItem(block, tree)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        KORV_INTERNAL_ERROR();
    m_range = range->Clone();
}

bool CParagraphDomItem::WritesParagraphTags() const
{
    // Start and end both ask this, so a paragraph gets either both tags or neither.
    return !Quillex::HasMarkAttribute(GetBlock(), implicitParagraphMarkName);
}

Korv::CUnicodeString CParagraphDomItem::TagName() const
{
    // HTML has six heading levels; deeper outline levels are headings of the last.
    const int level = Quillex::GetHeadingLevel(GetBlock());
    // Level 0 gives "P", 3 gives "H3", and 8 is brought down to "H6".
    return level > 0 ? u"H" + Korv::UnicodeStr(std::min(level, 6)) : Korv::CUnicodeString(u"P");
}

void CParagraphDomItem::WriteStart(Korv::CArchive& ar)
{
    if (!WritesParagraphTags())
        return;
    WriteNewLine(ar, Level());
    const Korv::CUnicodeString style = GetBlockStyle();
    const Korv::CUnicodeString name = TagName();
    WriteHtml(ar, style.IsEmpty() ? u"<" + name + u">" : u"<" + name + u" style=\"" + style + u"\">");
}

void CParagraphDomItem::WriteEnd(Korv::CArchive& ar)
{
    if (WritesParagraphTags())
        WriteHtml(ar, u"</" + TagName() + u">");
}

// Writes the paragraph in stretches, each reaching to the next run that FindRangedObjectRun
// reports or to the paragraph's end. An empty paragraph still makes one pass, so EnterParagraph is
// called for it although no text follows.
void CParagraphDomItem::WriteChildren(Korv::CArchive& ar, IProgressCallback*)
{
    Text::ITextPosition* end = m_range->GetEnd();
    Korv::CPtr<Text::ITextPosition> start = m_range->GetStart()->Clone();
    for (;;)
    {
        Korv::CPtr<Text::ITextPosition> next = Quillex::FindRangedObjectRun(start.Get(), m_tree, {});
        // The next run may begin beyond this paragraph, so the nearer position counts. With no
        // further run the stretch goes to the end.
        Korv::CPtr<Text::ITextPosition> stop =
            next ? Quillex::GetEarlierPosition(next.Get(), end) : end->Clone();
        // Called before the text of the stretch, so that markup due at its start comes out ahead
        // of it.
        m_tree->GetRangedState().EnterParagraph(ar, start.Get());
        WriteWithReferences(m_tree->GetForeignStories(), ar, start.Get(), stop.Get(),
                            [&](Text::ITextPosition* from, Text::ITextPosition* to) { WriteTextRun(ar, from, to); });
        // A run that does not move on ends the paragraph, so that no text is written twice.
        if (stop->Compare(end) >= 0 || stop->Compare(start.Get()) <= 0)
            break;
        start = stop;
    }
}

void CParagraphDomItem::WriteTextRun(Korv::CArchive& ar, Text::ITextPosition* start, Text::ITextPosition* end)
{
    Text::ITextDocument* document = m_tree->GetDocument();
    const Korv::CUnicodeString text = EscapeHtmlContent(document->GetText(start, end, 0));
    // A stretch of paragraph marks or object characters alone ends here, which also avoids an
    // empty SPAN.
    if (text.IsEmpty())
        return;
    // What the paragraph's blocks and the open kept tags give is no CSS of the run's.
    Text::CCharFormat inherited;
    Tools()->GetEffectiveCharFormat(inherited, GetBlock());
    Text::CCharFormat base;
    // The styles of the open tags are laid over the block's effective character format, and
    // together they are what the run inherits on the page.
    Tools()->CombineCharFormats(base, inherited, m_tree->GetOpenTagsCharFormat());
    // Read at the start only, so the whole stretch is written with this one format.
    Text::CCharFormat run = document->GetCharFormatAt(start);
    // Features that the run leaves undefined are taken from the base and cancel out below: if only
    // the base has a size, no font-size is written.
    if ((run.Mask & base.Mask) != base.Mask)
        Tools()->CombineCharFormats(run, base, Text::CCharFormat(run));
    Text::CCharFormat difference;
    Tools()->DiffCharFormats(difference, run, base);
    // The mask is tested because CharFormatToCss raises on an empty one. The CSS can be empty all
    // the same, as for a difference of just an automatic colour, and then the text needs no SPAN.
    const Korv::CUnicodeString css = difference.Mask ? CharFormatToCss(difference) : Korv::CUnicodeString();
    if (css.IsEmpty())
        WriteHtml(ar, text);
    else
        WriteHtml(ar, u"<SPAN style=\"" + css + u"\">" + text + u"</SPAN>");
}

void CHtmlDomTable::WriteStart(Korv::CArchive& ar)
{
    WriteNewLine(ar, Level());
    WriteHtml(ar, u"<TABLE width=\"100%\" cellspacing=\"0\" style=\"border-collapse: collapse\">");
}

void CHtmlDomTable::WriteChildren(Korv::CArchive& ar, IProgressCallback* progress)
{
    // Children that are no cells are written at once and so come before the first row; the cells
    // wait until the loop is done.
    std::vector<CHtmlDomCell*> cells;
    for (Quillex::CDomItem* child = GetFirstChild(); child; child = child->GetNext())
    {
        if (auto* cell = dynamic_cast<CHtmlDomCell*>(child))
        {
            cells.push_back(cell);
            continue;
        }
        WriteNewLine(ar, Level() + 1);
        child->Write(ar, progress);
    }
    // A table without cells gets no TR at all.
    if (cells.empty())
        return;
    WriteNewLine(ar, Level() + 1);
    WriteHtml(ar, u"<TR>");
    // Cells are taken in child order, and a new row begins where the row number changes: rows 0,
    // 0, 1 give one TR with two cells and one with a single cell. The cells of a row therefore
    // have to stand together.
    int row = cells.front()->GetRow();
    for (CHtmlDomCell* cell : cells)
    {
        if (cell->GetRow() != row)
        {
            WriteNewLine(ar, Level() + 1);
            WriteHtml(ar, u"</TR>");
            WriteNewLine(ar, Level() + 1);
            WriteHtml(ar, u"<TR>");
            row = cell->GetRow();
        }
        cell->Write(ar, progress);
    }
    WriteNewLine(ar, Level() + 1);
    WriteHtml(ar, u"</TR>");
}

void CHtmlDomTable::WriteEnd(Korv::CArchive& ar)
{
    WriteNewLine(ar, Level());
    WriteHtml(ar, u"</TABLE>");
}

CHtmlDomCell::CHtmlDomCell(Text::IBlock* block, CHtmlDomTree* tree) : CHtmlDomItem(block, tree)
{
    auto* cell = dynamic_cast<Text::ITableCell*>(block);
    if (!cell)
        KORV_INTERNAL_ERROR();
    // Only what the cell sets itself, used for borders and padding; background and alignment come
    // from GetBlockStyle, which compares effective formats.
    m_format = block->GetBlockFormat(false);
    m_row = cell->GetPosition().y;
    m_columnSpan = cell->GetSpan().cx;
    m_rowSpan = cell->GetSpan().cy;
}

void CHtmlDomCell::WriteStart(Korv::CArchive& ar)
{
    WriteNewLine(ar, Level());
    Korv::CUnicodeString start = u"<TD";
    // HTML takes a missing span as 1, so only other values are written.
    if (m_columnSpan != 1)
        start += u" colspan=\"" + Korv::UnicodeStr(m_columnSpan) + u"\"";
    if (m_rowSpan != 1)
        start += u" rowspan=\"" + Korv::UnicodeStr(m_rowSpan) + u"\"";
    Korv::CUnicodeString style;
    // The three parts name different CSS properties, so they can share one attribute without
    // overriding each other. Empty parts are skipped to leave no stray separator.
    for (const Korv::CUnicodeString& part : {BordersToCss(m_format), GetCellPaddingStyle(m_format), GetBlockStyle()})
        if (!part.IsEmpty())
            style += (style.IsEmpty() ? u"" : u"; ") + part;
    if (!style.IsEmpty())
        start += u" style=\"" + style + u"\"";
    WriteHtml(ar, start + u">");
}

void CHtmlDomCell::WriteEnd(Korv::CArchive& ar)
{
    WriteNewLine(ar, Level());
    WriteHtml(ar, u"</TD>");
}

CHtmlDomList::CHtmlDomList(Text::IBlock* block, CHtmlDomTree* tree) : CHtmlDomItem(block, tree)
{
    m_format = block->GetBlockFormat(false);
    // Lists of other importers may leave the type to their styles or ancestors.
    if (!m_format.Defines(Text::bfListType))
        m_format = block->GetBlockFormat(true);
}

bool CHtmlDomList::IsBulleted() const
{
    // Relies on the bullet kinds lying side by side in the numbering. A type outside that range
    // counts as numbered and is written as OL.
    return m_format.Defines(Text::bfListType) && m_format.ListType >= Text::listBullet &&
           m_format.ListType <= Text::listHyphenBullet;
}

bool CHtmlDomList::HasLabels() const
{
    // A list whose type is not defined still counts as having labels. For listNone no list element
    // is written, and InListWithLabels leaves out the LI tags as well.
    return !m_format.Defines(Text::bfListType) || m_format.ListType != Text::listNone;
}

void CHtmlDomList::WriteStart(Korv::CArchive& ar)
{
    if (!HasLabels())
        return;
    WriteNewLine(ar, Level());
    CNullableListType type;
    type.SetValue(m_format.Defines(Text::bfListType) ? m_format.ListType : Text::listNone);
    // A numbered list that begins at 4 gets start="4" below, one that begins at 1 gets none, and a
    // bulleted list never does.
    Korv::CUnicodeString start = IsBulleted() ? u"<UL" : u"<OL";
    // A list that goes on counting, or starts elsewhere than at 1, says where its labels start;
    // before the type, since LibreOffice takes no start after type="1".
    if (const long long first = m_tree->GetListLabels().FirstValueOf(*GetBlock()); !IsBulleted() && first != 1)
        start += u" start=\"" + Korv::UnicodeStr(first) + u"\"";
    start += u" type=\"" + type.ToText() + u"\"";
    if (const Korv::CUnicodeString style = GetBulletListStyle(type.GetValue()); !style.IsEmpty())
        start += u" style=\"" + style + u"\"";
    WriteHtml(ar, start + u">");
}

void CHtmlDomList::WriteEnd(Korv::CArchive& ar)
{
    if (!HasLabels())
        return;
    WriteNewLine(ar, Level());
    WriteHtml(ar, IsBulleted() ? u"</UL>" : u"</OL>");
}

namespace
{
bool InListWithLabels(const Quillex::CDomItem& item)
{
    // An item whose parent is no CHtmlDomList, such as a list written from its kept tag, keeps its
    // LI.
    const auto* list = dynamic_cast<const CHtmlDomList*>(item.GetParent());
    return !list || list->HasLabels();
}

// An item that begins with a nested list goes on inside the element of the item before, unless
// that item writes kept markup of its own.
bool GoesOnInPreviousItem(Text::IBlock* item)
{
    // The kept tags are tested because a CDomStoredObject writes its own start and end whatever
    // its neighbours do, so there is no open LI to share with it.
    return item && !KeptTagOf(item) && !KeptTagOf(item->GetPrevious()) && Quillex::ContinuesPreviousListItem(*item);
}
} // namespace

void CHtmlDomListItem::WriteStart(Korv::CArchive& ar)
{
    // The count goes on item by item, also where a list of no type writes no markup.
    if (auto* item = dynamic_cast<Text::IListItem*>(GetBlock()))
        m_tree->GetListLabels().ValueOf(*item);
    // Comes after the count, since an item that returns here must still be counted for the numbers
    // that follow.
    if (!InListWithLabels(*this) || GoesOnInPreviousItem(GetBlock()))
        return;
    WriteNewLine(ar, Level());
    WriteHtml(ar, u"<LI>");
}

void CHtmlDomListItem::WriteEnd(Korv::CArchive& ar)
{
    // Puts to the next item the very question that item asks in WriteStart, so an end left out
    // here matches a start left out there. If B begins with a nested list, A and B give one LI:
    // A's content, B's content, then the end written by B. The last item passes null, gets false
    // and closes its element.
    if (!InListWithLabels(*this) || GoesOnInPreviousItem(GetBlock()->GetNext()))
        return;
    WriteNewLine(ar, Level());
    WriteHtml(ar, u"</LI>");
}
} // namespace Html
