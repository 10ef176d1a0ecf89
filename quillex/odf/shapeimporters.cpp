/*
 * Turns a shape element into a block and decides, when the element ends, where that block finally
 * lives. The start handler saves the context's container, paragraph and space flag, places the
 * shape block and points the context at an inner text block, so content read in between lands
 * there. The end handler restores that state, so the two must stay paired. Inside a paragraph an
 * anchor character stands for the shape; elsewhere the block stays in its container if it has
 * text, and otherwise moves to an auxiliary block found by id.
 */
#include "odf/shapeimporters.h"

#include "general/imagetools.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "odf/importtools.h"
#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"

#include <text/attributeobjects.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

namespace Odf
{
namespace
{
// A draw:frame's image has to be in this list, because OnElementEnd looks for it in
// EpilogueChildren, which is filled under these names.
const char16_t* const frameEpilogue[] = {
    u"draw:object",          u"draw:object-ole",   u"draw:applet",     u"draw:floating-frame",
    u"draw:plugin",          u"draw:image",        u"office:event-listeners", u"draw:glue-point",
    u"draw:image-map",       u"svg:title",         u"svg:desc",        u"draw:contour-polygon",
    u"draw:contour-path",
};

// Reading order: top to bottom, then left to right. Equal points count as "at", so a later shape
// at the same place goes after the earlier one.
bool ComesBeforeOrAt(const Korv::CPoint& a, const Korv::CPoint& b)
{
    return a.y < b.y || (a.y == b.y && a.x <= b.x);
}

// A failed read gives a fresh measure, so the caller need not tell a missing length from an
// unreadable one.
Text::measure ReadLengthOrEmpty(const CXMLAttributesBase& attributes, const char16_t* name)
{
    Text::measure length;
    if (!ReadOdfLengthAttribute(attributes, name, length))
        return {};
    return length;
}

// Some paragraph below holds a picture with its image and some other text: the frame is a figure
// and that text its caption.
bool IsCaptionedFigure(Text::ITextDocument& document, Text::IBlock* block)
{
    Korv::CArray<Korv::CPtr<Text::IParagraph>> paragraphs;
    Quillex::CollectParagraphs(block, paragraphs);
    bool image = false;
    bool caption = false;
    // The two findings add up over all paragraphs, so the picture and its caption may stand in
    // different ones. White space alone is no caption, and an object character counts only if its
    // picture already has an image.
    for (const auto& paragraph : paragraphs)
    {
        const Korv::CPtr<Text::ITextRange> range = paragraph->GetRange();
        const Korv::CUnicodeString text = document.GetText(range->GetStart(), range->GetEnd(), 0);
        for (int i = 0; i < text.Length() && !(image && caption); ++i)
            if (text[i] != Text::objectReplacementChar)
                caption = caption || !Korv::IsSpace(text[i]);
            else if (!image)
            {
                const Korv::CPtr<Text::ITextPosition> at = document.CreatePosition(paragraph.Get(), i);
                Text::IPicture* picture = at ? document.GetPicture(at.Get()) : nullptr;
                image = picture && picture->GetImage();
            }
    }
    return image && caption;
}
} // namespace

// Leading "./" is stripped in a loop, so "././Pictures/a.png" becomes "Pictures/a.png". The
// emptiness test must come before name[0] is read. The colon test refuses anything with a scheme
// or a drive letter, and ".." is refused wherever it occurs in the name.
Korv::CUnicodeString GetPackageEntryName(const Korv::CUnicodeString& href)
{
    Korv::CUnicodeString name = href;
    while (name.StartsWith(u"./"))
        name = name.Mid(2);
    if (name.IsEmpty() || name[0] == u'/' || name.Find(u'\\') >= 0 || name.Find(u':') >= 0 ||
        name.Find(u"..") >= 0 || name.Find(u'\0') >= 0)
        return {};
    return name;
}

// Both coordinates must be present and convertible. On false the caller's position is left
// untouched.
bool GetShapePosition(const CXMLAttributesBase& attributes, Korv::CPoint& position)
{
    Text::measure x;
    Text::measure y;
    if (!ReadOdfLengthAttribute(attributes, u"svg:x", x) || !ReadOdfLengthAttribute(attributes, u"svg:y", y))
        return false;
    // INT32_MIN marks a failed conversion, because 0 and ordinary negative values are valid
    // coordinates.
    constexpr int fail = INT32_MIN;
    const int px = Quillex::ConvertMeasureOr(x, Text::unitPoint, fail);
    const int py = Quillex::ConvertMeasureOr(y, Text::unitPoint, fail);
    if (px == fail || py == fail)
        return false;
    position = Korv::CPoint{px, py};
    return true;
}

// Climbs through blocks without element data, such as the inner text blocks of shapes, and through
// draw:g groups. The first other element decides, so a shape nested in groups on a page still
// counts as being on it.
bool IsOnDrawPage(Text::IBlock* block)
{
    for (; block; block = block->GetParent())
    {
        auto data = GetAttributeAs<CElementData>(block, elementDataAttributeName);
        if (!data || data->ElementName == u"draw:g")
            continue;
        return data->ElementName == u"draw:page";
    }
    return false;
}

// Takes the first image when a frame holds several; -1 means there is none.
int FindImageChild(const Korv::CArray<CXMLElement>& children)
{
    for (int i = 0; i < children.GetSize(); ++i)
        if (children[i].GetName() == u"draw:image")
            return i;
    return -1;
}

void CShapeImporter::Init(const Korv::CUnicodeString& name, COdfImportContext* context)
{
    CContainerElementImporter::Init(name, context);
    if (name == u"draw:frame")
    {
        for (const char16_t* child : frameEpilogue)
            EpilogueNames.Add(child);
        return;
    }
    for (const char16_t* child : {u"svg:title", u"svg:desc", u"office:event-listeners", u"draw:glue-point"})
        PreludeNames.Add(child);
    EpilogueNames.Add(u"draw:enhanced-geometry");
}

// The shape block gets its place in the tree first, then its inner text block. Clearing the
// current paragraph keeps the shape's text out of the paragraph that surrounds the shape.
void CShapeImporter::OnElementStart()
{
    COdfImportContext& context = Context();
    m_savedContainer = context.GetCurrentContainer();
    m_savedParagraph = context.CurrentParagraph;
    m_savedAfterSpace = context.AfterSpace;
    m_shapeBlock = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    PlaceShapeBlock();
    m_shapeBlock->SetAttribute(elementDataAttributeName, ElementData().Get());
    AssignZIndex();
    Korv::CPtr<Text::IBlock> textBlock = NewBlock<Text::IBlock>(u"ZVK.Text.Block");
    m_shapeBlock->AppendChild(textBlock.Get());
    SetKeepOption(textBlock.Get(), false);
    Korv::CUnicodeString styleName;
    // A presentation style wins over a graphic one. A shape that names neither gets the default
    // graphic style.
    if (KeptAttributes().FindAttribute(u"presentation:style-name", styleName))
        m_shapeBlock->SetStyle(GetOrCreateOdfStyle(context.StyleCollection.Get(), familyPresentation, styleName));
    else
        m_shapeBlock->SetStyle(GetOrCreateOdfStyle(
            context.StyleCollection.Get(), familyGraphic,
            KeptAttributes().GetValueOrDefault(u"draw:style-name", defaultStyleName)));
    context.CurrentContainer = textBlock;
    context.CurrentParagraph = nullptr;
}

// On a draw page, shapes that have a position are kept in reading order; elsewhere they are
// appended in file order. The block must not have a parent yet.
void CShapeImporter::PlaceShapeBlock()
{
    if (!m_savedContainer || m_shapeBlock->GetParent())
        KORV_INTERNAL_ERROR();
    Korv::CPoint position;
    if (GetShapePosition(KeptAttributes(), position) && IsOnDrawPage(m_savedContainer.Get()))
    {
        // Searches from the end for the nearest sibling at or before the new shape and skips
        // siblings without a position. With siblings at (10,10) and (10,50), a shape at (20,30)
        // fails against the second, passes against the first and goes between them. If none
        // passes, it becomes the first child.
        for (Text::IBlock* child = m_savedContainer->GetLastChild(); child; child = child->GetPrevious())
        {
            Korv::CPoint other;
            Korv::CPtr<CContainerElementData> data = GetContainerElementData(child);
            if (data && GetShapePosition(data->Attributes, other) && ComesBeforeOrAt(other, position))
            {
                child->InsertAfter(m_shapeBlock.Get());
                return;
            }
        }
        m_savedContainer->PrependChild(m_shapeBlock.Get());
        return;
    }
    m_savedContainer->AppendChild(m_shapeBlock.Get());
}

void CShapeImporter::AssignZIndex()
{
    COdfImportContext& context = Context();
    // The counter advances even when the shape brings its own index, so a generated value reflects
    // the shape's place among all shapes read. If the counter starts at 0 and the second shape
    // says 9, the third still gets 2. A value that is not a number is replaced.
    const int next = context.NextZIndex++;
    Korv::CUnicodeString value;
    int read = 0;
    if (KeptAttributes().FindAttribute(u"draw:z-index", value) && value.Value(read))
        return;
    KeptAttributes().SetAttribute(u"draw:z-index", Korv::UnicodeStr(next));
}

// Appends a picture character to the saved paragraph and returns the range of just that character.
// The object may stay without an image; it then serves as a plain anchor.
Korv::CPtr<Text::ITextRange> CShapeImporter::InsertAnchorCharacter(Text::IPicture*& picture)
{
    Text::ITextDocument* document = Context().Document.Get();
    Korv::CPtr<Text::ITextPosition> at = GetParagraphEndPosition(m_savedParagraph.Get());
    picture = document->InsertPicture(at.Get());
    if (!picture)
        KORV_INTERNAL_ERROR();
    // The start is made anew from the offset once the character exists, and the end lies one step
    // further. An empty range would leave nothing to carry the aux id or the element data.
    at = document->CreatePosition(m_savedParagraph.Get(), at->GetOffset());
    Korv::CPtr<Text::ITextPosition> end = document->CreateMovedPosition(at.Get(), 1);
    Korv::CPtr<Text::ITextRange> range = document->CreateRange(at.Get(), end.Get());
    if (!range || range->GetStart()->IsEqual(range->GetEnd()))
        KORV_INTERNAL_ERROR();
    return range;
}

// Each early return leaves the picture without an image but keeps the anchor, so a missing entry
// or an unknown format does not stop the import.
void CShapeImporter::LoadFramePicture(const CXMLElement& image, Text::IPicture* picture)
{
    if (image.IsEmpty() || !picture)
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString href;
    if (!image.FindAttribute(u"xlink:href", href))
        return;
    // Pictures come from the package only: a reference that leaves it names no picture.
    const Korv::CUnicodeString entry = GetPackageEntryName(href);
    COdfPackage* package = Context().Package;
    if (entry.IsEmpty() || !package || !package->HasFile(entry))
        return;
    Korv::CUnicodeString extension = Korv::FileSystem::GetNameExt(entry);
    extension.MakeLower();
    // The entry's extension alone picks the format, lowercased first so that ".PNG" and ".png"
    // agree.
    const int type = Quillex::ImageTypeFromPath(extension);
    if (type == Quillex::imageNone)
        return;
    const Korv::CString bytes = package->ReadFile(entry);
    Korv::CMemoryFile file(bytes.Bytes(), bytes.Length());
    Korv::CPtr<Quillex::CImageStorage> storage = Korv::MakeObject<Quillex::CImageStorage>();
    storage->Load(type, file);
    // The size comes from the frame's attributes, not from the image element.
    storage->width = ReadLengthOrEmpty(KeptAttributes(), u"svg:width");
    storage->height = ReadLengthOrEmpty(KeptAttributes(), u"svg:height");
    picture->SetImage(storage.Get());
}

void CShapeImporter::OnElementEnd()
{
    COdfImportContext& context = Context();
    if (!m_shapeBlock || !m_shapeBlock->GetParent())
        KORV_INTERNAL_ERROR();
    // The state goes back before the anchor is inserted, so that what follows the shape continues
    // in the surrounding paragraph.
    context.CurrentContainer = m_savedContainer;
    context.CurrentParagraph = m_savedParagraph;
    context.AfterSpace = m_savedAfterSpace;
    if (m_savedParagraph)
    {
        Text::IPicture* picture = nullptr;
        Korv::CPtr<Text::ITextRange> anchor = InsertAnchorCharacter(picture);
        // The anchor is now the last character of the paragraph, so the flag saved before the
        // shape no longer holds.
        context.AfterSpace = false;
        if (GetName() == u"draw:frame")
            if (const int image = FindImageChild(EpilogueChildren); image >= 0)
                LoadFramePicture(EpilogueChildren[image], picture);
        // The shape leaves the container in either case. With kept content it moves into an
        // auxiliary block, and the same id object on block and anchor ties them together. Without
        // such content the block is dropped and the anchor carries the element data itself.
        Korv::CPtr<Text::IBlock> shape = m_shapeBlock->GetParent()->RemoveChild(m_shapeBlock.Get());
        if (HasKeptContent(shape.Get()))
        {
            Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
            aux->AppendChild(shape.Get());
            Korv::CPtr<Korv::IObject> id = MakeAuxIdObject(NewAuxId());
            aux->SetAttribute(auxIdAttributeName, id.Get());
            context.Document->SetObjectAttribute(auxIdAttributeName, id.Get(), anchor->GetStart(), anchor->GetEnd());
            // A picture's caption, as the word processors write one, is read as the text at the
            // frame's place; a text box that holds no picture stays apart, as the peers keep it.
            if (GetName() == u"draw:frame" && IsCaptionedFigure(*context.Document, shape.Get()))
                Quillex::SetMarkAttribute(true, aux, Quillex::runningTextAttributeName);
        }
        else
            context.Document->SetObjectAttribute(elementDataAttributeName, ElementData().Get(), anchor->GetStart(),
                                                 anchor->GetEnd());
        return;
    }
    // Outside a paragraph there is no anchor. A shape without text moves to an auxiliary block,
    // and its id is recorded on the container so that it can still be found from there.
    if (HasText(m_shapeBlock.Get()))
        return;
    Korv::CPtr<Text::IBlock> shape = m_shapeBlock->GetParent()->RemoveChild(m_shapeBlock.Get());
    Text::IBlock* aux = context.AuxBlocks.CreateAuxBlock();
    aux->AppendChild(shape.Get());
    const int id = NewAuxId();
    aux->SetAttribute(auxIdAttributeName, MakeAuxIdObject(id).Get());
    AddExtraChild(m_savedContainer.Get(), id);
}
} // namespace Odf
