#include "rtf/rtfshapesreader.h"

#include "general/imagefetcher.h"
#include "rtf/rtfparser.h"

#include <korv/exception.h>

namespace Rtf
{
namespace
{
constexpr int twipsUnit = 5;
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
    for (const char16_t* word : {u"shpinst", u"picprop"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnIgnore);
    parser.AddHandler(CHandlerKey::Word(u"shprslt"), this, &CShapesReader::OnSkip);
    parser.AddHandler(CHandlerKey::Word(u"shppict"), this, &CShapesReader::OnDualPicture);
    parser.AddHandler(CHandlerKey::Word(u"nonshppict"), this, &CShapesReader::OnAlternative);
    parser.AddHandler(pictKey, this, &CShapesReader::OnPicture);
    for (const char16_t* word : {u"wmetafile", u"emfblip", u"pngblip", u"jpegblip", u"dibitmap"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureType);
    for (const char16_t* word : {u"picwgoal", u"pichgoal"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureSize);
    for (const char16_t* word : {u"picscalex", u"picscaley"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CShapesReader::OnPictureScale);
}

Korv::IObject* CShapesReader::GetCurrentObject() const
{
    if (m_dual)
        return m_dual.Get();
    if (m_picture)
        return m_picture.Get();
    KORV_INTERNAL_ERROR();
}

void CShapesReader::OnIgnore(const CHandlerKey&, CParser&) {}

void CShapesReader::OnSkip(const CHandlerKey&, CParser& parser)
{
    parser.SkipGroup();
}

void CShapesReader::OnDualPicture(const CHandlerKey&, CParser& parser)
{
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
    if (!m_dual)
        return;
    m_picture = new CPictureStorage;
    m_dual->alternative = m_picture;
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnAlternativeEnd);
}

void CShapesReader::OnAlternativeEnd(const CHandlerKey&, CParser&)
{
    m_dual = nullptr;
    m_picture = nullptr;
}

void CShapesReader::OnPicture(const CHandlerKey&, CParser& parser)
{
    parser.OverrideHandlers(textKey);
    parser.OverrideHandlers(pictKey);
    parser.AddHandler(CHandlerKey(ET_GroupEndAtDepth), this, &CShapesReader::OnPictureEnd);
    if (!m_picture)
    {
        m_picture = new CPictureStorage;
        m_dual = nullptr;
    }
    m_copyPosition = parser.GetPosition();
    m_scaleX = 100;
    m_scaleY = 100;
}

void CShapesReader::OnPictureEnd(const CHandlerKey&, CParser& parser)
{
    parser.RestoreHandlers(textKey);
    parser.RestoreHandlers(pictKey);
    m_picture->width = Text::measure{twipsUnit, Scaled(m_picture->width.Value, m_scaleX)};
    m_picture->height = Text::measure{twipsUnit, Scaled(m_picture->height.Value, m_scaleY)};
    Korv::CString source;
    const int position = parser.GetPosition();
    parser.CopySource(m_copyPosition, position, source);
    // The data holds what follows the control word up to the group's closing brace.
    int length = source.Length();
    if (length > 0 && source[length - 1] == '}')
        --length;
    const unsigned char* bytes = source.Bytes();
    for (int i = 0; i < length; ++i)
        m_picture->data.Add(bytes[i]);
    m_copyPosition = position;
    if (!m_dual)
        parser.Dispatch(CHandlerKey(ET_ObjectReady));
    m_picture = nullptr;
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
} // namespace Rtf
