/*
 * Writes a text document as HTML by walking its block tree and giving each block an exporter that
 * writes the markup before and after the block's children. An exporter uses the tag kept on the
 * block if there is one, else asks CreateDefaultTag, and writes no tag when that returns null.
 * Paragraph exporters also write their text, cut into runs at the ranged objects, which have
 * exporters of their own. State that outlives one block sits in the walker: the stack of open
 * tables, the list label counter, the inline elements already written and the stories of a
 * document without the import mark. Markup goes to the archive as it is produced, so the order of
 * calls is the order of the page.
 */
#include "htmlonlibxml/htmlonlibxmlexporter.h"

#include "htmlonlibxml/htmlonlibxmlexportcss.h"
#include "htmlonlibxml/htmlonlibxmlimporter.h"
#include "htmlonlibxml/htmlonlibxmltagimporter.h"
#include "htmlonlibxml/htmlonlibxmltagstable.h"
#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "general/outlinelevel.h"
#include "general/imagefetcher.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"

#include <htmlfilter/htmlexportcss.h>
#include <htmlfilter/htmlnullabletypes.h>
#include <htmlfilter/htmlforeignstories.h>
#include <htmlfilter/htmlrangedexporters.h>
#include <htmlfilter/htmlstorages.h>

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/list.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/style.h>
#include <text/styletools.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>
#include <utility>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
constexpr const char16_t* docType = u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\r\n"
                                    u"\t\"http://www.w3.org/TR/REC-html40/loose.dtd\">\r\n";
// This leaves HEAD open so that further head markup can follow; headEnd then closes HEAD and opens
// BODY, and pageEnd closes the two elements still open.
constexpr const char16_t* headStart =
    u"<HTML><HEAD><META http-equiv=\"content-type\" content=\"text/html; charset=UTF-8\">";
constexpr const char16_t* headEnd = u"</HEAD><BODY>";
constexpr const char16_t* pageEnd = u"</BODY></HTML>";

void WriteNewLineIndented(int level, Korv::CArchive& ar)
{
    // Level 1 gives a bare line break and level 3 a line break with two tabs. Level 0 writes
    // nothing, and returning here also keeps level - 1 from turning into a huge size_t.
    if (level < 1)
        return;
    Html::WriteHtml(ar, u"\n" + CUnicodeString(std::u16string(static_cast<size_t>(level - 1), u'\t')));
}

// Start and end tags both take their name from here, so a kept xmp opens and closes as PRE alike.
CUnicodeString UpperName(const CHtmlOnLibxmlTagStorage& tag)
{
    CUnicodeString name = tag.tagName;
    name.MakeUpper();
    // An xmp's escaped content reads back the same only as a pre's.
    return name == u"XMP" ? CUnicodeString(u"PRE") : name;
}

bool IsRawTextTag(const CHtmlOnLibxmlTagStorage& tag)
{
    return tag.tagName == u"pre" || tag.tagName == u"xmp";
}

// The tag made here is not attached to the block; the exporter that asked for it holds it until
// the end tag is written.
Korv::CPtr<CHtmlOnLibxmlTagStorage> DefaultTag(const char16_t* name)
{
    Korv::CPtr<CHtmlOnLibxmlTagStorage> tag(new CHtmlOnLibxmlTagStorage());
    tag->nodeKind = itemElement;
    tag->tagName = name;
    return tag;
}

void AddAttribute(CHtmlOnLibxmlTagStorage& tag, const char16_t* name, const CUnicodeString& value)
{
    tag.attributes.Add(CHtmlOnLibxmlAttributeStorage(name, value));
}

// Kept attributes, with alt, title and the element's extra kept ones taken from their aux
// strings (as edited) when those hold text; without the id when withId is false.
template <class AuxLookup>
CUnicodeString AttributeText(const CHtmlOnLibxmlTagStorage& tag, bool kept, bool altAndTitleOnly, AuxLookup lookup,
                             bool withId = true)
{
    Korv::CArray<CUnicodeString> extra;
    // With altAndTitleOnly the list stays empty, so inline elements look up only alt and title.
    if (kept && !altAndTitleOnly)
        GetExtraKeptAttributes(tag.tagName, extra);
    CUnicodeString text;
    for (const CHtmlOnLibxmlAttributeStorage& attribute : tag.attributes)
    {
        // CompareNoCase answers true for equal names, so an id is left out in whatever case it was
        // stored.
        if (!withId && attribute.name.CompareNoCase(u"id"))
            continue;
        if (kept)
        {
            bool fromAux = attribute.name == u"alt" || attribute.name == u"title";
            for (const CUnicodeString& name : extra)
                fromAux = fromAux || attribute.name == name;
            if (fromAux)
            {
                // The lookup name is built from the node number, which is why only kept tags get
                // here. An empty result falls through to the stored values below, so the attribute
                // is still written.
                const CUnicodeString value = lookup(MakeAuxStringName(tag.nodeNumber, attribute.name));
                if (!value.IsEmpty())
                {
                    text += u" " + attribute.name + u"=\"" + Html::EscapeHtmlText(value) + u"\"";
                    continue;
                }
            }
        }
        // An attribute with several stored values is written once for each of them, and one
        // without values leaves no trace.
        for (const CUnicodeString& piece : attribute.values)
            text += u" " + attribute.name + u"=\"" + Html::EscapeHtmlText(piece) + u"\"";
    }
    return text;
}

// A kept inline element, comment or CDATA section.
class CTagStorageExporter : public Quillex::CRangedExporter
{
public:
    CTagStorageExporter(CHtmlOnLibxmlTagStorage* tag, Text::ITextPosition* position,
                        CHtmlOnLibxmlParagraphExporter* paragraph)
        : CRangedExporter(tag), m_tag(tag), m_position(position), m_paragraph(paragraph)
    {
        if (!tag || !position || !paragraph)
            KORV_INTERNAL_ERROR();
    }
    void WriteStart(Korv::CArchive& ar) override
    {
        switch (m_tag->nodeKind)
        {
        case itemElement:
        {
            Text::ITextPosition* at = m_position.Get();
            // An element over several paragraphs is written once in each; its id only in the
            // first, since a page may give an id to one element alone.
            const bool first = !m_paragraph->writtenElements || m_paragraph->writtenElements->insert(m_tag).second;
            const CUnicodeString attributes = AttributeText(
                *m_tag, true, true, [at](const CUnicodeString& name) { return Quillex::GetAuxStringText(at, name); },
                first);
            Html::WriteHtml(ar, u"<" + UpperName(*m_tag) + attributes + (m_tag->standAlone ? u"/>" : u">"));
            // The outer base is saved before the element's style replaces it. From here on
            // WriteRun compares text with the style's format instead of the paragraph's; without a
            // style of that name the outer base stays in force.
            m_previousBase = m_paragraph->baseFormat;
            Text::ITextDocument* document = m_paragraph->block->GetDocument();
            if (Text::IStyleCollection* styles = document ? document->GetBody()->GetStyleCollection() : nullptr)
                if (Text::IStyle* style = styles->FindStyle(m_tag->styleName))
                    m_paragraph->baseFormat = style->GetCharFormat(false);
            m_opened = true;
            break;
        }
        // Comment and CDATA text goes out as stored, without escaping.
        case itemComment: Html::WriteHtml(ar, u"<!--" + m_tag->text + u"-->"); break;
        case itemCData: Html::WriteHtml(ar, m_tag->text); break;
        default: break;
        }
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        // Comments and CDATA sections do not set m_opened: they are complete after WriteStart and
        // changed no base format, so there is nothing to close or restore.
        if (!m_opened)
            return;
        // What the element gave its text ends with it.
        m_paragraph->baseFormat = m_previousBase;
        if (!m_tag->standAlone)
            Html::WriteHtml(ar, u"</" + UpperName(*m_tag) + u">");
    }
    // Each element puts back the base format it saved at its start, which gives the right base
    // only when elements close in the reverse order of opening.
    bool MustNest() override { return true; }

private:
    CHtmlOnLibxmlTagStorage* m_tag;
    Korv::CPtr<Text::ITextPosition> m_position;
    CHtmlOnLibxmlParagraphExporter* m_paragraph;
    Text::CCharFormat m_previousBase;
    bool m_opened = false;
};

// A picture without kept markup: its file in the page's picture folder, or an empty src.
class CImageExporter : public Quillex::CRangedExporter
{
public:
    // A file is written only when it is asked for and there is a folder to take it; the folder
    // itself may be null.
    CImageExporter(Quillex::IImageFetcher* picture, bool writeFile, Html::CHtmlPictureFolder* pictures)
        : CRangedExporter(picture), m_picture(picture), m_writeFile(writeFile && pictures), m_pictures(pictures)
    {
        if (!picture)
            KORV_INTERNAL_ERROR();
    }
    void WriteStart(Korv::CArchive& ar) override
    {
        // A picture that cannot be saved or measured is left out.
        CUnicodeString element;
        // The element is built whole before anything reaches the archive, so a failure on the way
        // leaves no half-written tag in the page.
        Korv::CallWarningOnException(
            [&] { element = Html::CImageExporter::BuildElement(m_picture, m_pictures, u"IMG", m_writeFile); });
        Html::WriteHtml(ar, element);
    }
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return true; }

private:
    Quillex::IImageFetcher* m_picture;
    bool m_writeFile;
    Html::CHtmlPictureFolder* m_pictures;
};

// A body without a kept tag does not reach the base methods, so CreateDefaultTag is not asked:
// HTML, HEAD and BODY come from the constants, with m_head between them. A kept body is written
// like other kept blocks.
class CBodyExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    // head: the title and properties of another importer's document.
    CBodyExporter(Text::IBlock* body, CHtmlOnLibxmlTagStorage* keptTag, CUnicodeString head)
        : CHtmlOnLibxmlBlockExporter(body, keptTag), m_head(std::move(head))
    {
    }
    void WriteStart(Korv::CArchive& ar, bool& layout) override
    {
        if (kept)
            CHtmlOnLibxmlBlockExporter::WriteStart(ar, layout);
        else
            Html::WriteHtml(ar, headStart + m_head + headEnd);
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        if (kept)
            CHtmlOnLibxmlBlockExporter::WriteEnd(ar);
        else
            Html::WriteHtml(ar, pageEnd);
    }

private:
    // Ready markup, written without escaping; not used when the body has a kept tag.
    CUnicodeString m_head;
};

// Puts the row markup of the table exporter outside the cell's own: BeginCell runs before the TD
// start tag and EndCell after the TD end tag, so a TR never opens or closes inside a cell.
class CCellExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    CCellExporter(Text::IBlock* cell, CHtmlOnLibxmlTagStorage* keptTag, CHtmlOnLibxmlTableExporter* table)
        : CHtmlOnLibxmlBlockExporter(cell, keptTag), m_table(table)
    {
        if (!table || !dynamic_cast<Text::ITableCell*>(cell))
            KORV_INTERNAL_ERROR();
    }
    void WriteStart(Korv::CArchive& ar, bool& layout) override
    {
        m_table->BeginCell(block, ar);
        CHtmlOnLibxmlBlockExporter::WriteStart(ar, layout);
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        CHtmlOnLibxmlBlockExporter::WriteEnd(ar);
        m_table->EndCell(block, ar);
    }
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() override
    {
        // The constructor has already checked this cast, so the result is not null here.
        auto* cell = dynamic_cast<Text::ITableCell*>(block);
        const Korv::CSize span = cell->GetSpan();
        Korv::CPtr<CHtmlOnLibxmlTagStorage> td = DefaultTag(u"td");
        // Both spans are written even when they are 1: a cell two columns wide and one row high
        // gets colspan="2" rowspan="1".
        AddAttribute(*td, u"colspan", Korv::UnicodeStr(span.cx));
        AddAttribute(*td, u"rowspan", Korv::UnicodeStr(span.cy));
        const Text::CBlockFormat format = block->GetBlockFormat(true);
        CUnicodeString style;
        // Borders come first, then padding, joined by "; ". An empty part is skipped with its
        // separator, so a cell with padding alone does not begin with a semicolon.
        for (const CUnicodeString& part : {BordersToCssLibxml(format), Html::GetCellPaddingStyle(format)})
            if (!part.IsEmpty())
                style += (style.IsEmpty() ? u"" : u"; ") + part;
        AddAttribute(*td, u"style", style);
        return td;
    }

private:
    CHtmlOnLibxmlTableExporter* m_table;
};

// A list whose type is none (a heading's outline level) shows no label: it and its items are
// written without list markup, which every reader would number.
bool IsUnlabelledList(Text::IBlock* list)
{
    const Text::CBlockFormat format = list ? list->GetBlockFormat(true) : Text::CBlockFormat();
    // A null list answers false, which lets callers pass the parent of an item unchecked. A list
    // that does not define its type answers false too and gets list markup.
    return list && format.Defines(Text::bfListType) && format.ListType == Text::listNone;
}

class CListExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    CListExporter(Text::IBlock* block, CHtmlOnLibxmlTagStorage* keptTag, Quillex::CListLabelCounter& labels)
        : CHtmlOnLibxmlBlockExporter(block, keptTag), m_labels(labels)
    {
    }
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() override
    {
        // Without a tag the base class writes neither start nor end, and the items make the same
        // test on their parent, so no LI is left without a list.
        if (IsUnlabelledList(block))
            return {};
        const int type = block->GetBlockFormat(true).ListType;
        // Types 6, 7 and 8 become ul; the rest, such as 5 or 9, become ol.
        const bool bulleted = type >= 6 && type <= 8;
        Korv::CPtr<CHtmlOnLibxmlTagStorage> list = DefaultTag(bulleted ? u"ul" : u"ol");
        // A list that goes on counting, or starts elsewhere than at 1, says where its labels start;
        // before the type, since LibreOffice takes no start after type="1".
        if (const long long first = m_labels.FirstValueOf(*block); !bulleted && first != 1)
            AddAttribute(*list, u"start", Korv::UnicodeStr(first));
        AddAttribute(*list, u"type", GetListTypeText(type));
        // The style text is asked for whatever the type is; where it is empty, no style attribute
        // is added.
        if (const CUnicodeString style = Html::GetBulletListStyle(type); !style.IsEmpty())
            AddAttribute(*list, u"style", style);
        return list;
    }

private:
    Quillex::CListLabelCounter& m_labels;
};

// Null when the block carries nothing under this name and also when the object there is not a tag
// of this filter, so the callers take either case as "no kept markup".
CHtmlOnLibxmlTagStorage* KeptTagOf(Text::IBlock* block)
{
    return dynamic_cast<CHtmlOnLibxmlTagStorage*>(block->GetAttribute(Quillex::rangedAttributeName));
}

// An item that begins with a nested list goes on inside the element of the item before, unless
// that item writes kept markup of its own.
bool GoesOnInPreviousItem(Text::IBlock* item)
{
    // This is asked twice about the same pair of items: by the first one at its end, to leave its
    // LI open, and by the second one at its start, to write no LI. Both must get the same answer
    // or the LI tags stop pairing up.
    return item && !KeptTagOf(item) && item->GetPrevious() && !KeptTagOf(item->GetPrevious()) &&
           Quillex::ContinuesPreviousListItem(*item);
}

class CListItemExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    CListItemExporter(Text::IBlock* block, CHtmlOnLibxmlTagStorage* keptTag, Quillex::CListLabelCounter& labels)
        : CHtmlOnLibxmlBlockExporter(block, keptTag), m_labels(labels)
    {
    }
    void WriteStart(Korv::CArchive& ar, bool& layout) override
    {
        // The count goes on item by item, also where a list of no type writes no markup.
        if (auto* item = dynamic_cast<Text::IListItem*>(block))
            m_labels.ValueOf(*item);
        CHtmlOnLibxmlBlockExporter::WriteStart(ar, layout);
    }
    void WriteEnd(Korv::CArchive& ar) override
    {
        // An item that goes on in the one before has no tag, yet it must close the element that
        // one left open, so the end tag cannot depend on the tag member. For item A with text and
        // item B beginning with a nested list, A writes "<LI>" and its text, B writes the nested
        // list and then the single "</LI>". Items of an unlabelled list go to the base class,
        // which writes nothing without a tag.
        if (kept || IsUnlabelledList(block->GetParent()))
            CHtmlOnLibxmlBlockExporter::WriteEnd(ar);
        else if (!GoesOnInPreviousItem(block->GetNext()))
            Html::WriteHtml(ar, u"</LI>");
    }
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() override
    {
        if (IsUnlabelledList(block->GetParent()) || GoesOnInPreviousItem(block))
            return {};
        return DefaultTag(u"li");
    }

private:
    Quillex::CListLabelCounter& m_labels;
};

} // namespace

// The flag decides only how a line separator is spelled; the text is escaped either way. A
// separator between a and b gives "a<BR>b" with escape on and a carriage return between them with
// it off.
CUnicodeString EscapeLibxmlText(bool escape, const CUnicodeString& text)
{
    CUnicodeString out = Html::EscapeHtmlContent(text);
    // Any "<BR>" here stands for a line separator: a "<" of the text is escaped.
    if (!escape)
        out.Replace(u"<BR>", u"\r");
    return out;
}

// Null is accepted and is no row, so a block without a kept tag is never treated as one.
bool IsRowTag(const CHtmlOnLibxmlTagStorage* tag)
{
    return tag && tag->tagName.CompareNoCase(u"tr");
}

// ---- block exporters

CHtmlOnLibxmlBlockExporter::CHtmlOnLibxmlBlockExporter(Text::IBlock* exported, CHtmlOnLibxmlTagStorage* keptTag)
    : block(exported), tag(keptTag), kept(keptTag != nullptr), row(IsRowTag(keptTag))
{
    if (!block)
        KORV_INTERNAL_ERROR();
}

void CHtmlOnLibxmlBlockExporter::WriteStart(Korv::CArchive& ar, bool& layout)
{
    // A kept row writes no tag of its own here or in WriteEnd, because the table exporter writes
    // the TR tags as the cells come by.
    if (row)
        return;
    if (kept)
    {
        // The change goes back to ExportBlocks, which hands it on to the children, so no
        // indentation gets into preformatted text. Only kept tags need the test, since no
        // CreateDefaultTag here makes a pre or xmp.
        if (IsRawTextTag(*tag))
            layout = false;
    }
    else
        tag = CreateDefaultTag();
    // The block's children are written all the same. WriteEnd tests the same member, so a missing
    // start tag has no end tag either.
    if (!tag)
        return;
    Text::IBlock* at = block;
    const CUnicodeString name = UpperName(*tag);
    CUnicodeString start = u"<" + name + AttributeText(*tag, kept, false, [at](const CUnicodeString& auxName) {
                               return Quillex::GetAuxStringTextIn(at, auxName);
                           }) + u">";
    // The title's text comes from an aux string rather than from child blocks, so it is put
    // straight after the start tag; WriteEnd adds the closing one.
    if (kept && name == u"TITLE")
        start += Html::EscapeHtmlContent(
            Quillex::GetAuxStringTextIn(block, MakeAuxStringName(tag->nodeNumber, u"documentTitle")));
    Html::WriteHtml(ar, start);
}

void CHtmlOnLibxmlBlockExporter::WriteEnd(Korv::CArchive& ar)
{
    if (row || !tag)
        return;
    Html::WriteHtml(ar, u"</" + UpperName(*tag) + u">");
}

Korv::CPtr<CHtmlOnLibxmlTagStorage> CHtmlOnLibxmlTableExporter::CreateDefaultTag()
{
    Korv::CPtr<CHtmlOnLibxmlTagStorage> table = DefaultTag(u"table");
    AddAttribute(*table, u"width", u"100%");
    AddAttribute(*table, u"cellspacing", u"0");
    // Each default cell writes its own borders; without collapsing, neighbouring cells would show
    // two lines side by side.
    AddAttribute(*table, u"style", u"border-collapse: collapse");
    return table;
}

void CHtmlOnLibxmlTableExporter::WriteEnd(Korv::CArchive& ar)
{
    // A last row whose last cell did not reach the last column is still open.
    if (currentRow != -1)
        Html::WriteHtml(ar, u"</TR>");
    currentRow = -1;
    CHtmlOnLibxmlBlockExporter::WriteEnd(ar);
}

void CHtmlOnLibxmlTableExporter::BeginCell(Text::IBlock* cell, Korv::CArchive& ar)
{
    auto* tableCell = dynamic_cast<Text::ITableCell*>(cell);
    if (!tableCell)
        KORV_INTERNAL_ERROR();
    // The row number of the cell is compared with the row now open, where -1 stands for none. For
    // cells in rows 0, 0 and 1, the first opens a TR, the second finds it open, and the third
    // opens another, closing row 0 first if EndCell has not done so.
    const int cellRow = tableCell->GetPosition().y;
    if (cellRow == currentRow)
        return;
    if (currentRow != -1)
        Html::WriteHtml(ar, u"</TR>");
    Html::WriteHtml(ar, u"<TR>");
    currentRow = cellRow;
}

void CHtmlOnLibxmlTableExporter::EndCell(Text::IBlock* cell, Korv::CArchive& ar)
{
    auto* tableCell = dynamic_cast<Text::ITableCell*>(cell);
    auto* table = dynamic_cast<Text::ITable*>(block);
    if (!tableCell || !table)
        KORV_INTERNAL_ERROR();
    // A cell in column 1 spanning 2 columns of a 3-column table gives 1 + 2 = 3, which is not
    // below 3, so the row ends here. A cell in column 0 with span 1 gives 1 and leaves the row
    // open.
    if (tableCell->GetPosition().x + tableCell->GetSpan().cx < table->GetSize().cx)
        return;
    Html::WriteHtml(ar, u"</TR>");
    // Marks the row as closed, so that neither the next BeginCell nor the table's WriteEnd writes
    // a second "</TR>".
    currentRow = -1;
}

// ---- paragraphs

CHtmlOnLibxmlRangedExportersFactory::CHtmlOnLibxmlRangedExportersFactory(CHtmlOnLibxmlParagraphExporter* paragraph,
                                                                         bool writePictureFiles,
                                                                         Html::CHtmlPictureFolder* pictures)
    : m_paragraph(paragraph), m_writePictureFiles(writePictureFiles), m_pictures(pictures)
{
    if (!paragraph)
        KORV_INTERNAL_ERROR();
}

std::unique_ptr<Quillex::CRangedExporter> CHtmlOnLibxmlRangedExportersFactory::CreateExporter(Korv::IObject* object,
                                                                                              Text::ITextPosition* place)
{
    // The first match wins: an object that is a kept tag and also fits a later test is written as
    // the kept tag. An object that fits none gets no exporter.
    if (auto* tag = dynamic_cast<CHtmlOnLibxmlTagStorage*>(object))
        return std::make_unique<CTagStorageExporter>(tag, place, m_paragraph);
    if (auto range = Html::CreateCommentRangeExporter(object, m_paragraph->stories))
        return range;
    if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
        return std::make_unique<Html::CHyperlinkExporter>(link);
    if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
        return std::make_unique<Html::CBookmarkExporter>(bookmark);
    if (auto* picture = dynamic_cast<Quillex::IImageFetcher*>(object))
        return std::make_unique<CImageExporter>(picture, m_writePictureFiles, m_pictures);
    return nullptr;
}

CHtmlOnLibxmlParagraphExporter::CHtmlOnLibxmlParagraphExporter(Text::IBlock* paragraph, CHtmlOnLibxmlTagStorage* keptTag,
                                                               bool writePictureFiles,
                                                               Html::CHtmlPictureFolder* pictures)
    : CHtmlOnLibxmlBlockExporter(paragraph, keptTag), m_writePictureFiles(writePictureFiles), m_pictures(pictures)
{
}

Korv::CPtr<CHtmlOnLibxmlTagStorage> CHtmlOnLibxmlParagraphExporter::CreateDefaultTag()
{
    // Paragraphs of a page read by this filter had their P elements kept; the others had none.
    Text::IBlock* root = block->GetRoot();
    if (root && root->GetAttribute(importMarkAttributeName))
        return {};
    // HTML has six heading levels; deeper outline levels are headings of the last.
    static const char16_t* const headings[] = {u"h1", u"h2", u"h3", u"h4", u"h5", u"h6"};
    // Level 1 takes index 0, h1; level 9 is cut to 6 and takes index 5, h6. A level of 0 or less
    // means an ordinary paragraph.
    if (const int level = Quillex::GetHeadingLevel(block); level > 0)
        return DefaultTag(headings[std::min(level, 6) - 1]);
    return DefaultTag(u"p");
}

// Writes the whole content of the paragraph and not just its start tag, so the inherited WriteEnd
// has only the end tag left to add.
void CHtmlOnLibxmlParagraphExporter::WriteStart(Korv::CArchive& ar, bool& layout)
{
    // This comes first because a kept pre switches layout off here, and WriteRun below takes that
    // same flag as its escape argument.
    CHtmlOnLibxmlBlockExporter::WriteStart(ar, layout);
    Korv::CPtr<Text::ITextRange> range = block->GetRange();
    if (!range)
        KORV_INTERNAL_ERROR();
    CHtmlOnLibxmlRangedExportersFactory factory(this, m_writePictureFiles, m_pictures);
    Quillex::CRangedExportState state(&factory);
    // Must be set before the first exporter starts, since kept inline elements save this format,
    // replace it and put it back at their end.
    baseFormat = block->GetCharFormat(true);
    Korv::CPtr<Text::ITextPosition> end = range->GetEnd();
    Korv::CPtr<Text::ITextPosition> start = range->GetStart();
    while (start->Compare(end.Get()) < 0)
    {
        Korv::CPtr<Text::ITextPosition> next = Quillex::FindRangedObjectRun(start.Get(), &factory, {});
        // Without a further ranged object the run reaches to the paragraph's end, and one found
        // beyond the end is cut back to it, so text of the next paragraph is not taken in.
        Korv::CPtr<Text::ITextPosition> stop = next ? Quillex::GetEarlierPosition(next.Get(), end.Get()) : end;
        // Called at the start of each run, not once for the paragraph, and before the run's text
        // is written.
        state.EnterParagraph(ar, start.Get());
        Html::WriteWithReferences(stories, ar, start.Get(), stop.Get(),
                                  [&](Text::ITextPosition* from, Text::ITextPosition* to) { WriteRun(ar, from, to, layout); });
        // A run that does not move on ends the paragraph, so that no text is written twice.
        if (stop->Compare(start.Get()) <= 0)
            break;
        start = stop;
    }
    // Ranges are closed here so that inline end tags come before the paragraph's own, which
    // WriteEnd writes later. An empty paragraph skips the loop and comes straight here.
    state.CloseRanges(ar, nullptr);
    state.CloseAll(ar, nullptr);
}

void CHtmlOnLibxmlParagraphExporter::WriteRun(Korv::CArchive& ar, Text::ITextPosition* start, Text::ITextPosition* end,
                                              bool escape)
{
    Text::ITextDocument* document = block->GetDocument();
    const CUnicodeString text = EscapeLibxmlText(escape, document->GetText(start, end, 0));
    // An empty run would otherwise leave an empty SPAN in the page.
    if (text.IsEmpty())
        return;
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    Text::CCharFormat run = document->GetCharFormatAt(start);
    // A run that lacks a field the base defines is combined with the base before the two are
    // compared. With base bits 111 and run bits 101 the test gives 101, not 111, so they are
    // combined. The run is copied for the call because it is also the result.
    if ((run.Mask & baseFormat.Mask) != baseFormat.Mask)
        tools->CombineCharFormats(run, baseFormat, Text::CCharFormat(run));
    Text::CCharFormat difference;
    tools->DiffCharFormats(difference, run, baseFormat);
    // An empty mask must not reach CharFormatToCssLibxml, which takes it as an internal error. The
    // CSS can be empty even for a real difference, when no value has a text, so the choice below
    // tests the CSS and not the mask.
    const CUnicodeString css = difference.Mask ? CharFormatToCssLibxml(difference) : CUnicodeString();
    if (css.IsEmpty())
        Html::WriteHtml(ar, text);
    else
        Html::WriteHtml(ar, u"<SPAN style=\"" + css + u"\">" + text + u"</SPAN>");
}

// ---- the walk

CHtmlOnLibxmlExporter::CHtmlOnLibxmlExporter(Text::ITextDocument* document, Korv::CArchive& ar, IProgressCallback*,
                                             bool writePictureFiles, Html::CHtmlPictureFolder* pictures)
    : m_document(document), m_ar(ar), m_writePictureFiles(writePictureFiles), m_pictures(pictures)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::IBody* body = document->GetBody();
    // Without the import mark on its body the document did not come from this filter's import, and
    // it then gets its own head markup and stories.
    m_foreign = body && !body->GetAttribute(importMarkAttributeName);
    // The pointer is set only when there is something to write, so later code needs no test beyond
    // null.
    if (m_foreign)
        if (auto stories = std::make_unique<Html::CForeignStories>(document); !stories->IsEmpty())
            m_stories = std::move(stories);
}

// Defined here, where the story class is complete, as deleting it through a unique_ptr requires.
CHtmlOnLibxmlExporter::~CHtmlOnLibxmlExporter() = default;

void CHtmlOnLibxmlExporter::Run()
{
    Html::WriteHtml(m_ar, docType);
    // Level 0 puts no line break before the body's start tag, and its children at level 1 get a
    // line break without tabs. The last argument marks this as the walk that also writes the
    // stories.
    ExportBlocks(m_document->GetBody(), 0, true);
}

// The start and end texts are ready markup and go out unescaped, each on a line of its own.
void CHtmlOnLibxmlExporter::ExportStory(Text::IBlock* story, const CUnicodeString& start, const CUnicodeString& end)
{
    WriteNewLineIndented(1, m_ar);
    Html::WriteHtml(m_ar, start);
    // Each child gets a walk of its own at level 2, one tab deeper than the markup around it.
    // Passing false keeps that walk from writing the header and the notes again inside a story.
    for (Text::IBlock* child = story->GetFirstChild(); child; child = child->GetNext())
        ExportBlocks(child, 2, false);
    WriteNewLineIndented(1, m_ar);
    Html::WriteHtml(m_ar, end);
}

void CHtmlOnLibxmlExporter::ExportStoriesAtEnd()
{
    const std::vector<Html::CForeignStory>& stories = m_stories->GetStories();
    // The notes section runs from here to the first comment in the list, or to the list's end, so
    // notes are expected ahead of comments. For note, note, comment, the section opens, takes two
    // stories and closes before the comment; the test after the loop then finds it closed.
    const auto notes = std::find_if(stories.begin(), stories.end(),
                                    [](const Html::CForeignStory& s) { return s.kind != Html::foreignComment; });
    if (notes != stories.end())
    {
        WriteNewLineIndented(1, m_ar);
        Html::WriteHtml(m_ar, Html::notesSectionStart);
    }
    bool inNotes = notes != stories.end();
    for (const Html::CForeignStory& story : stories)
    {
        if (inNotes && story.kind == Html::foreignComment)
        {
            WriteNewLineIndented(1, m_ar);
            Html::WriteHtml(m_ar, Html::sectionEnd);
            inNotes = false;
        }
        ExportStory(story.body, Html::ForeignStoryStartMarkup(story), Html::ForeignStoryEndMarkup(story));
    }
    if (inNotes)
    {
        WriteNewLineIndented(1, m_ar);
        Html::WriteHtml(m_ar, Html::sectionEnd);
    }
    // The footer comes last, after the notes and the comments.
    if (Text::IAuxBody* footer = m_stories->GetFooter())
        ExportStory(footer, Html::footerStart, Html::sectionEnd);
}

std::unique_ptr<CHtmlOnLibxmlBlockExporter> CHtmlOnLibxmlExporter::CreateBlockExporter(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    CHtmlOnLibxmlTagStorage* kept = KeptTagOf(block);
    if (dynamic_cast<Text::IParagraph*>(block))
    {
        auto paragraph = std::make_unique<CHtmlOnLibxmlParagraphExporter>(block, kept, m_writePictureFiles, m_pictures);
        // The set belongs to the walker and is shared by its paragraphs, which is how a later
        // paragraph knows that an element's id has been written.
        paragraph->writtenElements = &m_writtenElements;
        paragraph->stories = m_stories.get();
        return paragraph;
    }
    if (dynamic_cast<Text::ITable*>(block))
    {
        auto table = std::make_unique<CHtmlOnLibxmlTableExporter>(block, kept);
        // The stack holds plain pointers to exporters owned by ExportBlocks, which removes each
        // one before destroying its exporter. The innermost table is on top, so a cell of a nested
        // table finds its own.
        m_tables.push_back(table.get());
        return table;
    }
    // A cell met with no table open passes null, which the cell exporter's constructor reports as
    // an internal error.
    if (dynamic_cast<Text::ITableCell*>(block))
        return std::make_unique<CCellExporter>(block, kept, m_tables.empty() ? nullptr : m_tables.back());
    if (dynamic_cast<Text::IList*>(block))
        return std::make_unique<CListExporter>(block, kept, m_listLabels);
    if (dynamic_cast<Text::IListItem*>(block))
        return std::make_unique<CListItemExporter>(block, kept, m_listLabels);
    // Head markup is made only for the main body of a document without the import mark; another
    // body gets an empty text.
    if (dynamic_cast<Text::IBody*>(block))
        return std::make_unique<CBodyExporter>(block, kept,
                                               m_foreign && block == m_document->GetBody()
                                                   ? Html::ForeignHeadMarkup(m_document.Get(), {})
                                                   : CUnicodeString());
    return std::make_unique<CHtmlOnLibxmlBlockExporter>(block, kept);
}

// Depth first without recursion: each open block keeps its exporter, level and layout until its
// children are written. With layout on, a block starts on a new line indented by its level - 1.
void CHtmlOnLibxmlExporter::ExportBlocks(Text::IBlock* root, int level, bool main)
{
    struct COpenBlock
    {
        std::unique_ptr<CHtmlOnLibxmlBlockExporter> exporter;
        int level;
        bool layout;
        Text::IBlock* next;
    };
    std::vector<COpenBlock> open;
    const auto enter = [&](Text::IBlock* block, int level, bool layout) {
        std::unique_ptr<CHtmlOnLibxmlBlockExporter> exporter = CreateBlockExporter(block);
        if (layout)
            WriteNewLineIndented(level, m_ar);
        // WriteStart may clear layout, which is this lambda's own copy. The line break before a
        // pre is therefore written already, while its children and its end tag, which use the
        // stored value, get none.
        exporter->WriteStart(m_ar, layout);
        open.push_back({std::move(exporter), level, layout, block->GetFirstChild()});
    };
    enter(root, level, true);
    // The body's start tag is out and none of its children are, so the header becomes the first
    // content of the page.
    if (main && m_stories)
        if (Text::IAuxBody* header = m_stories->GetHeader())
            ExportStory(header, Html::headerStart, Html::sectionEnd);
    while (!open.empty())
    {
        COpenBlock& top = open.back();
        if (Text::IBlock* child = top.next)
        {
            // Everything needed from top is read before enter pushes a new entry, since the push
            // may move the vector's elements and leave the reference dangling. The loop then
            // starts over and fetches top again.
            top.next = child->GetNext();
            enter(child, top.level + 1, top.layout);
            continue;
        }
        // One open block means that the root has run out of children, so the stories land before
        // the body's end tag.
        if (main && m_stories && open.size() == 1)
            ExportStoriesAtEnd();
        if (top.layout)
            WriteNewLineIndented(top.level, m_ar);
        top.exporter->WriteEnd(m_ar);
        if (auto* table = dynamic_cast<CHtmlOnLibxmlTableExporter*>(top.exporter.get()))
        {
            // Tables must close in the reverse order of opening; with another table on top, cells
            // would have written their rows into the wrong one.
            if (m_tables.empty() || m_tables.back() != table)
                KORV_INTERNAL_ERROR();
            // Removed before pop_back destroys the exporter, so the stack holds no pointer to a
            // destroyed table.
            m_tables.pop_back();
        }
        open.pop_back();
    }
}
} // namespace HtmlOnLibxml
