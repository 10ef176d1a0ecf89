/*
 * Turns one slide part into a tagged block of the text document. The shapes are copied, given
 * inherited positions where they have none, sorted top to bottom and then left to right, and each
 * is handed to a short-lived importer chosen by its element; comments follow as aux bodies. The
 * ids and kept XML left as attributes on blocks and cells are what the export side later reads.
 * One styles factory serves all shapes of the part, and its current level is shared state that is
 * set just before each style request.
 */
#include "pptx/slideimporter.h"

#include "drawingml/dmlparts.h"
#include "drawingml/graphicobject.h"
#include "general/imagetools.h"
#include "general/progresscallbacks.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"
#include "oxml/relationships.h"
#include "pptx/pptxtreetools.h"
#include "pptx/presentationpart.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>
#include <text/table.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <algorithm>

namespace OXml
{
// The extern declaration in the header gives this constant external linkage; without it, const
// would keep it local and the exporter could not link to it.
const char16_t* const DrawingMLTableNamespaceUri = u"http://schemas.openxmlformats.org/drawingml/2006/table";

namespace
{
// A blip id that leads to a relationship of another type is passed over, not reported.
const char16_t* const imageRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// The first child element of the name: a walk over the children, cheaper than a path query for
// the many cells of a table.
CXMLElement FirstChild(const CXMLElement& element, const char16_t* name)
{
    // Looks at direct children only and compares the name with its prefix; no match gives the
    // empty handle.
    for (CXMLElement child = element.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == name)
            return child;
    return {};
}

// Whether a paragraph of the text body holds a run.
bool HasRun(const CXMLElement& textBody)
{
    // Only an a:r directly under an a:p counts, so a body whose paragraphs hold nothing but end
    // properties has no run.
    for (CXMLElement paragraph = textBody.GetFirstChildElement(); !paragraph.IsEmpty();
         paragraph = paragraph.GetNextSiblingElement())
        if (paragraph.GetName() == u"a:p" && !FirstChild(paragraph, u"a:r").IsEmpty())
            return true;
    return false;
}

// A missing attribute, an unparsable value and an explicit false all give false.
bool IsTrue(const CXMLElement& element, const char16_t* name)
{
    bool value = false;
    Korv::CUnicodeString text;
    return element.FindAttribute(name, text) && ParseXmlBool(text, value) && value;
}
} // namespace

// Relationships and styles are held by reference and the theme by plain pointer, so they must
// outlive the importer; the shape entry is the importer's own copy.
CShapeTreeElementImporter::CShapeTreeElementImporter(Text::IBlock* target, const CShapeEntry& shape,
                                                     CRelationships& relationships, const CThemePart* theme,
                                                     CPptxStylesFactory& styles)
    : m_target(target), m_shape(shape), m_relationships(relationships), m_theme(theme), m_styles(styles)
{
    if (!target || shape.element.IsEmpty())
        KORV_INTERNAL_ERROR();
}

CShapeTreeElementImporter::~CShapeTreeElementImporter() = default;

Text::IStyle* CShapeTreeElementImporter::GetLevelStyle(int level)
{
    // The level comes from file data, so a bad one is reported as a corrupt file and not as an
    // internal error.
    CheckFileData(level >= 1 && level <= 9);
    // GetShapeStyle takes no level argument and reads the one set here. The factory is shared by
    // all shapes of the part, so without this call it would answer for the level of an earlier
    // request.
    m_styles.SetLevel(level);
    return m_styles.GetShapeStyle(m_styles.GetSlidePart(), m_shape);
}

void CShapeTreeElementImporter::ImportTextBody(const CXMLElement& textBody, Text::IBlock* container)
{
    if (textBody.IsEmpty() || !container)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(container);
    Quillex::SetKeepFlag(block.Get(), false);
    // Passing this object as the callback is what brings the paragraph levels to GetLevelStyle
    // while the import runs.
    CDmlTextImporter(textBody, block.Get(), m_theme, m_relationships, this).Import();
}

void CShapeImporter::Import()
{
    // Tested before anything is appended, so a shape without run text leaves no empty block
    // behind.
    if (m_shape.element.FindChild(u"p:txBody/a:p/a:r/a:t").IsEmpty())
        return;
    Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(m_target.Get());
    // The id goes on the outer block, the one that stands for the shape; the text lies in a second
    // block inside it.
    SetInt64Attribute(m_shape.shapeId, block.Get(), shapeIdAttributeName);
    ImportTextBody(m_shape.element.GetChild(u"p:txBody"), block.Get());
}

void CTableImporter::Import()
{
    const CXMLElement table = m_shape.element.GetChild(u"a:graphic/a:graphicData/a:tbl");
    // One run of text anywhere the path reaches is enough to import the whole grid, empty cells
    // included; otherwise no table is made.
    if (table.FindChild(u"a:tr/a:tc/a:txBody/a:p/a:r/a:t").IsEmpty())
        return;
    m_table = Korv::CreateObject<Text::ITable>(u"ZVK.Text.Table");
    if (!m_table)
        KORV_INTERNAL_ERROR();
    m_target->AppendChild(m_table.Get());
    SetInt64Attribute(m_shape.shapeId, m_table.Get(), shapeIdAttributeName);
    CTableCellIndex cells(m_table.Get()); // FindTableCell answers from it
    // Counts a:tr elements only, so a:tblPr and a:tblGrid ahead of them do not shift the row
    // numbers.
    int r = 0;
    for (CXMLElement row = table.GetFirstChildElement(); !row.IsEmpty(); row = row.GetNextSiblingElement())
    {
        QlxUtils::CCancelScope::Poll();
        if (row.GetName() == u"a:tr")
            ImportRow(row, r++, cells);
    }
    // The size is taken from the cells and not from a:tblGrid, so rows of unequal length fit. A
    // cell at column 2 spanning 2 gives at least 4 columns, and a last row made only of vMerge
    // cells counts through the spans that reach into it.
    long long columns = 0, rows = 0;
    for (Text::IBlock* child = m_table->GetFirstChild(); child; child = child->GetNext())
    {
        auto* cell = dynamic_cast<Text::ITableCell*>(child);
        columns = std::max(columns, static_cast<long long>(cell->GetPosition().x) + cell->GetSpan().cx);
        rows = std::max(rows, static_cast<long long>(cell->GetPosition().y) + cell->GetSpan().cy);
    }
    m_table->SetSize(static_cast<int>(columns), static_cast<int>(rows));
}

// Spans are worked out from the hMerge and vMerge flags of the covered cells; gridSpan and rowSpan
// are not read. A cell so flagged extends the cell to its left or above, and any other starts a
// new one. Rows must come in order from 0, since a vMerge looks up the row before.
void CTableImporter::ImportRow(const CXMLElement& row, int r, CTableCellIndex& cells)
{
    Text::IBlock* firstNew = nullptr;
    int c = 0;
    for (CXMLElement tc = row.GetFirstChildElement(); !tc.IsEmpty(); tc = tc.GetNextSiblingElement())
    {
        QlxUtils::CCancelScope::Poll();
        if (!(tc.GetName() == u"a:tc"))
            continue;
        Text::ITableCell* cell = nullptr;
        // vMerge is tried first, so a cell with both flags joins through the row above. In row 0,
        // or where nothing lies above, the lookup gives null and the cell starts on its own, as
        // does an hMerge in column 0.
        if (IsTrue(tc, u"vMerge"))
            cell = r > 0 ? FindTableCell(m_table.Get(), r - 1, c) : nullptr;
        else if (IsTrue(tc, u"hMerge"))
            cell = c > 0 ? FindTableCell(m_table.Get(), r, c - 1) : nullptr;
        if (cell)
        {
            const Korv::CPoint at = cell->GetPosition();
            // The span is counted from the origin to this position: an origin at column 1 reached
            // from column 3 needs 3 - 1 + 1 = 3 columns. Going through the index keeps later
            // lookups in step with the new span.
            cells.Widen(cell, c - at.x + 1, r - at.y + 1);
        }
        else
        {
            auto created = Korv::CreateObject<Text::ITableCell>(u"ZVK.Text.TableCell");
            if (!created)
                KORV_INTERNAL_ERROR();
            m_table->AppendChild(created.Get());
            created->SetPosition(c, r);
            created->SetSpan(1, 1);
            // Keeps the cell's formatting as XML for the table exporter, which puts it back after
            // the cell's text.
            KeepElementXml(created.Get(), FirstChild(tc, u"a:tcPr"));
            // Entered with position and span already set; the merge lookups of the next column and
            // the next row depend on finding it.
            cells.Add(created.Get());
            cell = created.Get();
            if (!firstNew)
                firstNew = cell;
        }
        const CXMLElement textBody = FirstChild(tc, u"a:txBody");
        // Runs inside a covered cell are not dropped: they go into the covering cell as a further
        // block. A cell without runs stays in the grid with no text block.
        if (!textBody.IsEmpty() && HasRun(textBody))
            ImportTextBody(textBody, cell);
        // Advances for covered cells too, because each a:tc takes one grid column whether merged
        // or not.
        ++c;
    }
    // A row has no object of its own, so its height rides on the first cell created in it. When
    // the row only continues cells from above, nothing is stored and "h" is not even required.
    if (firstNew)
        SetInt64Attribute(row.GetRequiredInt64Attribute(u"h"), firstNew, rowHeightAttributeName);
}

void CFrameImporter::Import()
{
    // Chart and diagram text goes into an aux body and not a child block, tagged with the shape id
    // like the other kinds.
    Text::IAuxBody* body = m_target->CreateAuxBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    SetInt64Attribute(m_shape.shapeId, body, shapeIdAttributeName);
    const CXMLElement graphic = m_shape.element.GetChild(u"a:graphic");
    // A diagram's text is read as the slide's; a chart's labels stay beside it.
    if (graphic.GetChildRequiredAttribute(u"a:graphicData", u"uri") == DiagramNamespaceUri)
        Quillex::SetMarkAttribute(true, body, Quillex::runningTextAttributeName);
    CGraphicObjectImporter(graphic, body, &m_relationships, m_theme).Import();
}

void CPictureImporter::Import()
{
    Korv::CUnicodeString id;
    const CXMLElement blip = m_shape.element.FindChild(u"p:blipFill/a:blip");
    // A blip without r:embed, such as one that only links to a picture, holds nothing to read.
    if (blip.IsEmpty() || !blip.FindAttribute(u"r:embed", id))
        return;
    // The slide's text was read before pictures were: a picture it cannot find is passed over
    // rather than failing the slide. An external target, or one outside the package folder, names
    // no part: nothing else is read.
    const auto& records = m_relationships.GetRecords();
    const auto found = std::find_if(records.begin(), records.end(), [&](const CRelationship& r) { return r.Id == id; });
    if (found == records.end())
        return;
    const CRelationship& record = *found;
    if (!(record.Type == imageRelationshipType) || record.external || record.Target.IsEmpty() ||
        !PartFileExists(record.Target))
        return;
    // Judged from the target's path, not from its bytes; a path of no known image type ends the
    // import here.
    const int type = Quillex::ImageTypeFromPath(record.Target);
    if (type == Quillex::imageNone)
        return;
    Korv::CPtr<Quillex::CImageStorage> image = Korv::MakeObject<Quillex::CImageStorage>();
    const Korv::CString bytes = ReadPartFile(record.Target);
    Korv::CMemoryFile file;
    file.Attach(bytes.Str(), bytes.Length());
    image->Load(type, file);
    // Without an extent the image keeps the size it has after loading. With one, both cx and cy
    // are required; they are in EMU, 914400 to the inch, so cx 1828800 is 2 inches wide.
    const CXMLElement extent = m_shape.element.FindChild(u"p:spPr/a:xfrm/a:ext");
    if (!extent.IsEmpty())
    {
        const CXMLAttributes attributes = extent.GetAttributes();
        image->width = {Text::unitEmu, attributes.GetRequiredIntAttribute(u"cx")};
        image->height = {Text::unitEmu, attributes.GetRequiredIntAttribute(u"cy")};
    }

    // Appended only now, after the last early return, so a picture that is passed over leaves no
    // block.
    Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(m_target.Get());
    SetInt64Attribute(m_shape.shapeId, block.Get(), shapeIdAttributeName);
    auto paragraph = Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph");
    if (!paragraph)
        KORV_INTERNAL_ERROR();
    // The paragraph joins the block before its document is asked for, since a null document is an
    // internal error below.
    block->AppendChild(paragraph.Get());
    Text::ITextDocument* document = paragraph->GetDocument();
    Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
    if (!document || !range)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
    Text::IPicture* picture = document->InsertPicture(start.Get());
    if (!picture)
        KORV_INTERNAL_ERROR();
    picture->SetImage(image.Get());
}

std::unique_ptr<CShapeTreeElementImporter> CreateShapeTreeElementImporter(Text::IBlock* target,
                                                                          const CShapeEntry& shape,
                                                                          CRelationships& relationships,
                                                                          const CThemePart* theme,
                                                                          CPptxStylesFactory& styles)
{
    const Korv::CUnicodeString name = shape.element.GetName();
    if (name == u"p:sp")
        return std::make_unique<CShapeImporter>(target, shape, relationships, theme, styles);
    if (name == u"p:pic")
        return std::make_unique<CPictureImporter>(target, shape, relationships, theme, styles);
    // Connectors, groups and other elements give null, which the caller takes as nothing to
    // import.
    if (!(name == u"p:graphicFrame"))
        return nullptr;
    const CXMLElement graphic = shape.element.GetChild(u"a:graphic");
    const Korv::CUnicodeString uri = graphic.GetChildRequiredAttribute(u"a:graphicData", u"uri");
    // Tables are recognised first because they have their own importer; only then is the graphic
    // checked for a chart or diagram that can be read.
    if (uri == DrawingMLTableNamespaceUri)
        return std::make_unique<CTableImporter>(target, shape, relationships, theme, styles);
    if (IsSupportedGraphic(graphic))
        return std::make_unique<CFrameImporter>(target, shape, relationships, theme, styles);
    return nullptr;
}

CSlideImporter::CSlideImporter(CSlidePart& part, const CPresentationPart& presentation, Text::IBlock* target)
    : m_target(target), m_part(part), m_presentation(presentation)
{
    if (!target)
        KORV_INTERNAL_ERROR();
    Text::ITextDocument* document = target->GetDocument();
    Text::IBody* body = document ? document->GetBody() : nullptr;
    if (!body || !body->GetStyleCollection())
        KORV_INTERNAL_ERROR();
    // Built once for the part and lent by reference to every shape importer, so it has to live as
    // long as this object.
    m_styles = std::make_unique<CPptxStylesFactory>(presentation, part, body->GetStyleCollection());
}

void CSlideImporter::Run()
{
    // Appended and tagged before any content is read, so a part with no text still has its block.
    Korv::CPtr<Text::IBlock> block = Quillex::AppendBlock(m_target.Get());
    SetIntAttribute(m_part.GetPartId(), block.Get(), slideIdAttributeName);
    ImportShapes(block.Get());
    ImportComments(block.Get());
}

bool CSlideImporter::IsSkipped(const CShapeEntry& shape) const
{
    if (!shape.hasPlaceholder)
        return false;
    if (shape.placeholderType < 0 || shape.placeholderType > placeholderLast)
        KORV_INTERNAL_ERROR();
    // Relies on the placeholder constants being numbered so that date through header form one
    // unbroken range; these are kept on every kind of part.
    if (shape.placeholderType >= placeholderDate && shape.placeholderType <= placeholderHeader)
        return false;
    // Other placeholders on a master hold prompt text, not content. The notes and handout masters
    // are of this class too and follow the same rule.
    if (dynamic_cast<const CMasterSlide*>(&m_part))
        return true;
    // A layout's prompt is kept only when hasCustomPrompt marks it as written for that layout; the
    // placeholders of the remaining kinds of part are always imported.
    if (dynamic_cast<const CLayoutSlide*>(&m_part))
        return !IsTrue(shape.element.FindChild(u"p:nvSpPr/p:nvPr/p:ph"), u"hasCustomPrompt");
    return false;
}

void CSlideImporter::ImportShapes(Text::IBlock* block)
{
    // A copy, so the inherited positions and the sort below leave the part's own list as it was.
    std::vector<CShapeEntry> shapes = m_part.GetShapes();
    for (CShapeEntry& shape : shapes)
    {
        if (!shape.hasPlaceholder)
            continue;
        // Position (0, 0) is taken as not set. The walk goes from base to base, for a slide its
        // layout and then the master, and stops at the first placeholder that gives a position
        // other than (0, 0).
        for (CSlidePart* base = m_part.GetBaseSlide(); base && shape.x == 0 && shape.y == 0;
             base = base->GetBaseSlide())
            if (const CShapeEntry* inherited = base->FindPlaceholder(shape.placeholderType, shape.placeholderIndex))
            {
                shape.x = inherited->x;
                shape.y = inherited->y;
            }
    }
    std::stable_sort(shapes.begin(), shapes.end(), [](const CShapeEntry& a, const CShapeEntry& b) {
        // By y, then by x: (0, 100), (500, 100), (0, 200). Being stable, the sort leaves shapes at
        // the same position in the order the part lists them.
        return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    const CThemePart* theme = GetPartTheme(m_part, m_presentation);
    for (const CShapeEntry& shape : shapes)
    {
        QlxUtils::CCancelScope::Poll();
        if (IsSkipped(shape))
            continue;
        // The importer lives for this one shape only; null means an element or graphic that is not
        // imported.
        if (auto importer = CreateShapeTreeElementImporter(block, shape, m_part.GetRelationships(), theme, *m_styles))
            importer->Import();
    }
}

void CSlideImporter::ImportComments(Text::IBlock* block)
{
    // Only presentation slides have a comments part; for masters, layouts and others the cast
    // gives null and nothing is added.
    auto* slide = dynamic_cast<CPresentationSlide*>(&m_part);
    CCommentsPart* comments = slide ? slide->GetCommentsPart() : nullptr;
    if (!comments)
        return;
    for (int i = 0; i < comments->GetCount(); ++i)
    {
        Text::IAuxBody* body = block->CreateAuxBody();
        if (!body)
            KORV_INTERNAL_ERROR();
        // The id is the comment's index within its part, the same number GetCommentText takes, so
        // a body can be matched to its comment again.
        SetIntAttribute(i, body, commentIdAttributeName);
        auto paragraph = Korv::CreateObject<Text::IParagraph>(u"ZVK.Text.Paragraph");
        if (!paragraph)
            KORV_INTERNAL_ERROR();
        body->AppendChild(paragraph.Get());
        Text::ITextDocument* document = paragraph->GetDocument();
        Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
        if (!document || !range)
            KORV_INTERNAL_ERROR();
        Korv::CPtr<Text::ITextPosition> start = range->GetStart()->Clone();
        // Start serves as both ends of the range, so this replaces nothing and simply inserts the
        // text into the new paragraph.
        document->ReplaceText(comments->GetCommentText(i), start.Get(), start.Get(), nullptr, 0);
    }
}
} // namespace OXml
