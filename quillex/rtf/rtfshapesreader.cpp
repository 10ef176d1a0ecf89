#include "rtf/rtfshapesreader.h"

#include "general/imagefetcher.h"
#include "general/storagefunctions.h"
#include "rtf/rtfdocumentinfo.h"
#include "rtf/rtfparser.h"
#include "word/texttreegenerator.h"
#include "word/wordstorages.h"

#include <quillex/errors.h>

#include <text/body.h>
#include <text/document.h>

#include <korv/exception.h>

namespace Rtf
{
namespace
{
constexpr int twipsUnit = 5;
constexpr int shapeTextPartKind = 6;
constexpr const char16_t* wordArtPrefix = u"ZVK.Qlx.Rtf.WA.";
const CHandlerKey textKey(ET_Text);
const CHandlerKey pictKey = CHandlerKey::Word(u"pict");

// The scaled size in 32-bit arithmetic; the product of two file values may overflow, so it wraps
// rather than being undefined.
std::int32_t Scaled(std::int32_t value, std::int32_t percent)
{
    const std::int64_t product = static_cast<std::int64_t>(value) * percent / 100;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(product)));
}

} // namespace

void CShapesReader::RegisterHandlers(CParser& parser)
{
    for (const char16_t* word : {u"shpgrp", u"shp"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnShape);
    for (const char16_t* word : {u"shpinst", u"picprop"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnIgnore);
    parser.AddHandler(CHandlerKey::Word(u"shprslt"), this, &CShapesReader::OnSkip);
    parser.AddHandler(CHandlerKey::Word(u"shptxt"), this, &CShapesReader::OnShapeText);
    parser.AddHandler(CHandlerKey::Word(u"shppict"), this, &CShapesReader::OnDualPicture);
    parser.AddHandler(CHandlerKey::Word(u"nonshppict"), this, &CShapesReader::OnAlternative);
    parser.AddHandler(pictKey, this, &CShapesReader::OnPicture);
    for (const char16_t* word : {u"wmetafile", u"emfblip", u"pngblip", u"jpegblip", u"dibitmap"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureType);
    for (const char16_t* word : {u"picwgoal", u"pichgoal"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureSize);
    for (const char16_t* word : {u"picscalex", u"picscaley"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureScale);
    parser.AddHandler(CHandlerKey::Word(u"sn"), this, &CShapesReader::OnPropertyName);
    parser.AddHandler(CHandlerKey::Word(u"sv"), this, &CShapesReader::OnPropertyValue);
}

Korv::IObject* CShapesReader::GetCurrentObject() const
{
    if (InShapeSource())
        return m_shape.Get();
    if (m_dual)
        return m_dual.Get();
    if (m_picture)
        return m_picture.Get();
    KORV_INTERNAL_ERROR();
}

void CShapesReader::CopyUpToHere(CParser& parser, CByteArray& data, std::int32_t& copyPosition)
{
    Korv::CString source;
    const int position = parser.GetPosition();
    parser.CopySource(copyPosition, position, source);
    const unsigned char* bytes = source.Bytes();
    for (int i = 0; i < source.Length(); ++i)
        data.Add(bytes[i]);
    copyPosition = position;
}

void CShapesReader::OnIgnore(const CHandlerKey&, CParser&) {}

void CShapesReader::OnSkip(const CHandlerKey&, CParser& parser)
{
    parser.SkipGroup();
}

void CShapesReader::OnShape(const CHandlerKey& event, CParser& parser)
{
    // Nested shapes and groups stay part of the outer shape's source, and a shape inside a
    // picture's source stays in the picture. A shape in a text box is a shape of that text.
    if ((m_shape && !m_inShapeText) || m_inPicture)
        return;
    if (m_shape)
    {
        // It must end before the text box holding it.
        if (parser.GetDepth() <= m_textDepth)
            Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
        m_outerShapes.push_back({m_shape, m_shapeCopyPosition, m_shapeDepth, m_textDepth, m_shapeContainer, m_textBody});
    }
    m_inShapeText = false;
    m_dual = nullptr;
    m_picture = nullptr;
    m_shape = new CShapeStorage;
    m_shape->data.Add('{');
    m_shape->data.Add('\\');
    for (char16_t c : event.keyword.Std())
        m_shape->data.Add(static_cast<std::uint8_t>(c));
    m_shape->data.Add(' ');
    m_shapeCopyPosition = parser.GetPosition();
    m_shapeDepth = parser.GetDepth();
    m_shapeContainer = m_generator.GetContainer();
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnShapeEnd);
    // The shape's own text stays in its source.
    parser.OverrideHandlers(textKey);
}

void CShapesReader::OnShapeEnd(const CHandlerKey&, CParser& parser)
{
    CopyUpToHere(parser, m_shape->data, m_shapeCopyPosition);
    if (m_shape->data.IsEmpty() || m_shape->data.Last() != '}')
        KORV_INTERNAL_ERROR();
    parser.RestoreHandlers(textKey);
    parser.Dispatch(CHandlerKey(ET_ObjectReady));
    m_shape = nullptr;
    m_shapeCopyPosition = -1;
    m_shapeDepth = -1;
    m_shapeContainer = nullptr;
    if (!m_outerShapes.empty())
    {
        // Back in the text box of the shape around this one.
        CShapeState& outer = m_outerShapes.back();
        m_shape = outer.shape;
        m_shapeCopyPosition = outer.copyPosition;
        m_shapeDepth = outer.depth;
        m_textDepth = outer.textDepth;
        m_shapeContainer = outer.container;
        m_textBody = outer.textBody;
        m_inShapeText = true;
        m_outerShapes.pop_back();
    }
}

void CShapesReader::OnShapeText(const CHandlerKey&, CParser& parser)
{
    // Outside a shape there is nothing to cut the text from: it stays in the flow.
    if (!m_shape)
        return;
    // A text must close before its shape and hold nothing of the shape's source open; a note or
    // comment begun in the shape's source would end out of turn with it.
    if (m_inShapeText || m_inPicture || m_inPropertyName || m_inWordArt || parser.GetDepth() <= m_shapeDepth ||
        m_generator.GetContainer() != m_shapeContainer.Get())
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnShapeTextEnd);
    parser.RestoreHandlers(textKey);
    m_textBody = m_generator.BeginAuxBody(m_generator.GetDocument()->GetBody());
    m_textDepth = parser.GetDepth();
    CopyUpToHere(parser, m_shape->data, m_shapeCopyPosition);
    m_inShapeText = true;
}

bool CShapesReader::IsInTextBody() const
{
    for (Text::IBlock* block = m_generator.GetContainer(); block; block = block->GetParent())
        if (block == m_textBody.Get())
            return true;
    return false;
}

void CShapesReader::OnShapeTextEnd(const CHandlerKey&, CParser& parser)
{
    // A note or comment begun in the text and ending in the same group is still open.
    if (!IsInTextBody())
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    if (m_generator.GetOpenParagraph())
        parser.Dispatch(CHandlerKey::Word(u"par"));
    Text::IAuxBody* body = m_generator.EndAuxBody();
    m_textBody = nullptr;
    body->SetAttribute(Quillex::commentPartAttributeName,
                       Korv::CPtr<Quillex::CAuxPartStorage>(new Quillex::CAuxPartStorage(shapeTextPartKind, m_nextTextId)).Get());
    m_shape->AddCut(m_nextTextId, ckShapeText);
    m_shape->data.Add('}');
    parser.OverrideHandlers(textKey);
    m_shapeCopyPosition = parser.GetPosition();
    ++m_nextTextId;
    m_inShapeText = false;
}

void CShapesReader::OnDualPicture(const CHandlerKey&, CParser& parser)
{
    // Inside a shape's or a picture's source the group stays part of that source.
    if (InShapeSource() || m_inPicture)
        return;
    m_dual = new CDualPictureStorage;
    m_picture = m_dual;
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnDualPictureEnd);
}

void CShapesReader::OnDualPictureEnd(const CHandlerKey&, CParser& parser)
{
    // An alternative nested inside the group has already dropped the dual picture: nothing to insert.
    if (m_dual)
        parser.Dispatch(CHandlerKey(ET_ObjectReady));
}

void CShapesReader::OnAlternative(const CHandlerKey&, CParser& parser)
{
    if (!m_dual || m_inPicture)
        return;
    m_picture = new CPictureStorage;
    m_dual->alternative = m_picture;
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnAlternativeEnd);
}

void CShapesReader::OnAlternativeEnd(const CHandlerKey&, CParser&)
{
    // A picture in the alternative's own group ends after it and still needs its storage.
    if (m_inPicture)
    {
        m_releaseDualAfterPicture = true;
        return;
    }
    m_dual = nullptr;
    m_picture = nullptr;
}

void CShapesReader::OnPicture(const CHandlerKey&, CParser& parser)
{
    if (InShapeSource())
    {
        // A shape keeps one picture; any further one stays in its source as it is.
        if (m_shape->picture)
            return;
        CopyUpToHere(parser, m_shape->data, m_shapeCopyPosition);
    }
    parser.OverrideHandlers(textKey);
    parser.OverrideHandlers(pictKey);
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnPictureEnd);
    if (!m_picture)
    {
        m_picture = new CPictureStorage;
        m_dual = nullptr;
    }
    m_pictureCopyPosition = parser.GetPosition();
    m_scaleX = 100;
    m_scaleY = 100;
    m_inPicture = true;
}

void CShapesReader::OnPictureEnd(const CHandlerKey&, CParser& parser)
{
    parser.RestoreHandlers(textKey);
    parser.RestoreHandlers(pictKey);
    m_inPicture = false;
    m_picture->width = Text::measure{twipsUnit, Scaled(m_picture->width.Value, m_scaleX)};
    m_picture->height = Text::measure{twipsUnit, Scaled(m_picture->height.Value, m_scaleY)};
    // The data holds what follows the control word up to the group's closing brace.
    CopyUpToHere(parser, m_picture->data, m_pictureCopyPosition);
    if (!m_picture->data.IsEmpty() && m_picture->data.Last() == '}')
        m_picture->data.RemoveAt(m_picture->data.GetSize() - 1);
    if (!m_dual)
    {
        if (InShapeSource())
        {
            m_shape->SetPicture(m_picture.Get());
            // The shape's source goes on with the picture group's closing brace.
            m_shapeCopyPosition = parser.GetPosition() - 1;
        }
        else
            parser.Dispatch(CHandlerKey(ET_ObjectReady));
    }
    m_picture = nullptr;
    if (m_releaseDualAfterPicture)
    {
        m_dual = nullptr;
        m_releaseDualAfterPicture = false;
    }
}

void CShapesReader::OnPictureType(const CHandlerKey& event, CParser&)
{
    if (!m_picture)
        return;
    if (event.keyword == u"wmetafile")
        m_picture->imageType = Quillex::imageWmf;
    else if (event.keyword == u"emfblip")
        m_picture->imageType = Quillex::imageEmf;
    else if (event.keyword == u"pngblip")
        m_picture->imageType = Quillex::imagePng;
    else if (event.keyword == u"jpegblip")
        m_picture->imageType = Quillex::imageJpeg;
    else if (event.keyword == u"dibitmap" && (!event.hasParameter || event.parameter == 0))
        m_picture->imageType = Quillex::imageDib;
}

void CShapesReader::OnPictureSize(const CHandlerKey& event, CParser&)
{
    if (!m_picture)
        return;
    const Text::measure size{twipsUnit, event.hasParameter ? event.parameter : 0};
    if (event.keyword == u"picwgoal")
        m_picture->width = size;
    else
        m_picture->height = size;
}

void CShapesReader::OnPictureScale(const CHandlerKey& event, CParser&)
{
    const std::int32_t percent = event.hasParameter ? event.parameter : 100;
    if (event.keyword == u"picscalex")
        m_scaleX = percent;
    else
        m_scaleY = percent;
}

void CShapesReader::OnPropertyName(const CHandlerKey&, CParser& parser)
{
    m_propertyName.Empty();
    if (!m_shape && !m_inPicture)
        return;
    // A property opens inside another one only in a damaged file.
    if (m_inPropertyName || m_inWordArt)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    BeginCollecting(parser, m_propertyName);
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnPropertyNameEnd);
    m_inPropertyName = true;
}

void CShapesReader::BeginCollecting(CParser& parser, Korv::CUnicodeString& target)
{
    parser.OverrideHandlers(textKey);
    parser.AddHandler(textKey, this, &CShapesReader::OnCollectedText);
    m_collected = &target;
}

void CShapesReader::OnCollectedText(const CHandlerKey& event, CParser&)
{
    if (m_collected)
        *m_collected += event.keyword;
}

void CShapesReader::EndCollecting(CParser& parser)
{
    parser.RemoveHandler(textKey, this, &CShapesReader::OnCollectedText);
    parser.RestoreHandlers(textKey);
    m_collected = nullptr;
}

void CShapesReader::OnPropertyNameEnd(const CHandlerKey&, CParser& parser)
{
    EndCollecting(parser);
    m_inPropertyName = false;
}

void CShapesReader::OnPropertyValue(const CHandlerKey&, CParser& parser)
{
    m_propertyValue.Empty();
    if (m_propertyName != u"gtextUNICODE")
        return;
    // The name may have outlived its shape; inside a shape's text there is no source to cut.
    if (!m_inPicture && !InShapeSource())
        return;
    if (m_inPropertyName || m_inWordArt)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    // A picture keeps one cut text; a further one stays in its source as it is.
    if (m_inPicture && m_picture->cutKind == ckWordArt)
        return;
    BeginCollecting(parser, m_propertyValue);
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnWordArtEnd);
    if (m_inPicture)
        CopyUpToHere(parser, m_picture->data, m_pictureCopyPosition);
    else
        CopyUpToHere(parser, m_shape->data, m_shapeCopyPosition);
    m_inWordArt = true;
    m_wordArtInPicture = m_inPicture;
}

void CShapesReader::OnWordArtEnd(const CHandlerKey&, CParser& parser)
{
    EndCollecting(parser);
    m_inWordArt = false;
    // The value and the picture holding it must close in that order.
    if (m_wordArtInPicture != m_inPicture)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT);
    const int position = parser.GetPosition();
    if (m_inPicture)
    {
        m_picture->cutKind = ckWordArt;
        m_picture->cutPosition = m_picture->data.GetSize();
        m_picture->wordArtId = m_nextWordArtId;
        m_picture->data.Add(0);
        m_picture->data.Add('}');
        m_pictureCopyPosition = position;
    }
    else
    {
        m_shape->AddCut(m_nextWordArtId, ckWordArt);
        m_shape->data.Add('}');
        m_shapeCopyPosition = position;
    }
    Quillex::AddAuxString(m_generator.GetDocument()->GetBody(), wordArtPrefix + Korv::UnicodeStr(m_nextWordArtId),
                          m_propertyValue);
    ++m_nextWordArtId;
}
} // namespace Rtf
