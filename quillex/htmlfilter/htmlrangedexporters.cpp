/*
 * Turns an object that covers characters of a paragraph into the markup before and after them.
 * CreateHtmlRangedExporter picks the exporter by the object's class; WriteStart then goes before
 * the covered text and WriteEnd after it, in that order, since links and kept tags carry state
 * from one to the other. Kept tags also share the caller's list of open tags, and pictures share
 * the page's picture folder, which takes their files. Names, link targets and attribute values
 * pass through EscapeHtmlText, while kept raw markup goes out as stored. All output ends in
 * WriteHtml.
 */
#include "htmlfilter/htmlrangedexporters.h"

#include "htmlfilter/htmlpicturefolder.h"
#include "htmlfilter/htmlstorages.h"

#include "general/imagefetcher.h"
#include "general/imagetools.h"
#include "general/storagefunctions.h"
#include "general/texttools.h"
#include "word/fieldcodes.h"

#include <text/attributeobjects.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <string>

namespace Html
{
namespace
{
// Lets a constructor check its pointer inside the initializer list, before the base class or a
// member gets it.
template <class T> T* Required(T* object)
{
    if (!object)
        KORV_INTERNAL_ERROR();
    return object;
}

void WriteAttribute(Korv::CUnicodeString& out, const Korv::CUnicodeString& name, const Korv::CUnicodeString& value)
{
    out += u" " + name + u"=\"" + EscapeHtmlText(value) + u"\"";
}

// Works on its own copy of the measure, which the conversion changes in place. A measure without a
// unit gives 0, which BuildElement takes as "write no attribute"; one that cannot be converted
// raises a user exception.
int PixelsOf(Text::measure m)
{
    if (m.Unit == Text::unitNone)
        return 0;
    if (!Quillex::GetStyleTools()->ConvertMeasure(m, Text::unitPixel, 0, Text::measure{}))
        Korv::ThrowUserException();
    return m.Value;
}
} // namespace

void WriteHtml(Korv::CArchive& ar, const Korv::CUnicodeString& text)
{
    // The length handed to the archive is that of the UTF-8 bytes, not of the characters: "é" is
    // one character but two bytes. An empty text, such as the element of a picture left out,
    // writes nothing.
    const std::string bytes = text.ToUtf8();
    if (!bytes.empty())
        ar.Write(bytes.data(), static_cast<int>(bytes.size()));
}

CHyperlinkExporter::CHyperlinkExporter(Text::IHyperLink* link) : CRangedExporter(Required(link)), m_link(link) {}

void CHyperlinkExporter::WriteStart(Korv::CArchive& ar)
{
    const Korv::CUnicodeString target = m_link->GetTarget();
    // A script link is written as its text: nothing that runs leaves through an export.
    m_written = Quillex::IsExportableLinkTarget(target);
    if (m_written)
        WriteHtml(ar, u"<A href=\"" + EscapeHtmlText(target) + u"\">");
}

void CHyperlinkExporter::WriteEnd(Korv::CArchive& ar)
{
    // Relies on the answer WriteStart stored, so that a link whose start was withheld gets no
    // stray end tag.
    if (m_written)
        WriteHtml(ar, u"</A>");
}

CBookmarkExporter::CBookmarkExporter(Text::IBookmark* bookmark)
    : CRangedExporter(Required(bookmark)), m_bookmark(bookmark)
{
}

void CBookmarkExporter::WriteStart(Korv::CArchive& ar)
{
    WriteHtml(ar, u"<SPAN id=\"" + EscapeHtmlText(m_bookmark->GetName()) + u"\">");
}

void CBookmarkExporter::WriteEnd(Korv::CArchive& ar)
{
    WriteHtml(ar, u"</SPAN>");
}

CStoredTagExporter::CStoredTagExporter(CTagStorage* tag, Text::ITextPosition* position, IOpenTagList* openTags)
    : CRangedExporter(Required(tag)), m_tag(tag), m_position(Required(position)), m_openTags(Required(openTags))
{
}

Korv::CUnicodeString CStoredTagExporter::GetAttributesText() const
{
    Korv::CUnicodeString text;
    // Names and values are parallel arrays; the shorter one sets the count, so neither is read
    // past its end.
    const int count = std::min(m_tag->attributeNames.GetSize(), m_tag->attributeValues.GetSize());
    for (int i = 0; i < count; ++i)
    {
        const Korv::CUnicodeString& name = m_tag->attributeNames[i];
        Korv::CUnicodeString value = m_tag->attributeValues[i];
        if (name == u"alt" || name == u"title")
        {
            // An edited text is found by the tag's source index and the attribute's name. An empty
            // one keeps the stored value, unlike in CImageTagExporter::GetTagText, where it
            // empties the attribute.
            Korv::CUnicodeString edited =
                Quillex::GetAuxStringText(m_position.Get(), MakeAuxStringName(m_tag->sourceIndex, name));
            if (!edited.IsEmpty())
                value = edited;
        }
        WriteAttribute(text, name, value);
    }
    return text;
}

void CStoredTagExporter::WriteStart(Korv::CArchive& ar)
{
    WriteHtml(ar, u"<" + m_tag->tagName + u" " + GetAttributesText() + u">");
    // Listed only once the start tag is written, so a write that raises leaves no entry behind.
    m_openTags->PushOpenTag(m_tag);
}

void CStoredTagExporter::WriteEnd(Korv::CArchive& ar)
{
    // Popped first: a tag that is not open raises here, before its end tag reaches the archive.
    m_openTags->PopOpenTag(m_tag);
    WriteHtml(ar, u"</" + m_tag->tagName + u">");
}

CStandAloneTagExporter::CStandAloneTagExporter(CStandaloneTagStorage* tag) : CRangedExporter(Required(tag)), m_tag(tag)
{
}

void CStandAloneTagExporter::WriteStart(Korv::CArchive& ar)
{
    WriteHtml(ar, m_tag->text);
}

// Finds the name in its exact case with "=" right behind it. In src="alt=1" alt="x" a search for
// "alt" jumps from the quote at 4 to the one at 10, matches at 12 and returns 16, the index of the
// opening quote of x.
int FindRawAttributeValue(const Korv::CUnicodeString& text, const Korv::CUnicodeString& name)
{
    if (name.IsEmpty())
        return -1;
    const int length = text.Length();
    for (int i = 0; i < length; ++i)
    {
        const char16_t c = text[i];
        if (c == u'"' || c == u'\'')
        {
            const int close = text.Find(c, i + 1);
            if (close < 0)
                return -1;
            // The loop's own step then moves past the closing quote, so text inside a value is
            // never taken for a name.
            i = close;
            continue;
        }
        if (c == name[0] && text.Mid(i, name.Length()) == name && i + name.Length() < length &&
            text[i + name.Length()] == u'=')
            return i + name.Length() + 1;
    }
    return -1;
}

Korv::CUnicodeString ReplaceRawAttributeValue(const Korv::CUnicodeString& text, int index,
                                              const Korv::CUnicodeString& value)
{
    // An index equal to the length is allowed: it is what the search gives for a text that ends in
    // "name=", and the quoted value is then appended.
    if (index < 0 || index > text.Length())
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString escaped = EscapeHtmlText(value);
    if (index < text.Length() && (text[index] == u'"' || text[index] == u'\''))
    {
        int close = text.Find(text[index], index + 1);
        // A quote never closed makes the value run to the end of the text, all of which is
        // replaced.
        if (close < 0)
            close = text.Length();
        return text.Left(index + 1) + escaped + text.Mid(close);
    }
    // An unquoted value gains quotes: in alt=old src=a, index 4 and the value new, the end is
    // found at 7 and the result is alt="new" src=a.
    int end = index;
    while (end < text.Length() && text[end] != u' ' && text[end] != u'>')
        ++end;
    return text.Left(index) + u"\"" + escaped + u"\"" + text.Mid(end);
}

CImageTagExporter::CImageTagExporter(CImageTagStorage* tag, Text::ITextPosition* position)
    : CRangedExporter(Required(tag)), m_tag(tag), m_position(Required(position))
{
}

Korv::CUnicodeString CImageTagExporter::GetTagText() const
{
    Korv::CUnicodeString text = m_tag->rawTagText;
    for (const char16_t* name : {u"alt", u"title"})
    {
        // Searched anew for each name, because replacing alt shifts whatever follows it. An
        // attribute the raw tag lacks is not added.
        const int at = FindRawAttributeValue(text, name);
        if (at < 0)
            continue;
        const Korv::CUnicodeString value =
            Quillex::GetAuxStringText(m_position.Get(), MakeAuxStringName(m_tag->sourceIndex, name));
        text = ReplaceRawAttributeValue(text, at, value);
    }
    return text;
}

void CImageTagExporter::WriteStart(Korv::CArchive& ar)
{
    WriteHtml(ar, GetTagText());
}

CImageExporter::CImageExporter(Quillex::IImageFetcher* picture, CHtmlPictureFolder* folder)
    : CRangedExporter(Required(picture)), m_picture(picture), m_folder(folder)
{
}

// The result is the type asked of WriteImage, not always that of the file: for imageDib,
// BuildElement makes a BMP file of the bits. An unknown type gives imageNone, hence an empty
// element and no exception.
int CImageExporter::GetSaveType(int imageType)
{
    switch (imageType)
    {
    case Quillex::imagePng:
    case Quillex::imageGif:
    case Quillex::imageJpeg:
    case Quillex::imageBmp:
    case Quillex::imageTiff:
        return imageType;
    case Quillex::imageWmf:
    case Quillex::imageEmf:
    case Quillex::imageDib:
        // Rendered or wrapped into a BMP file; an EMF has no renderer and is reported.
        return Quillex::imageDib;
    default:
        return Quillex::imageNone;
    }
}

Korv::CUnicodeString CImageExporter::BuildElement(Quillex::IImageFetcher* picture, CHtmlPictureFolder* folder,
                                                 const Korv::CUnicodeString& name, bool writeFile)
{
    int type = GetSaveType(picture->GetImageType());
    if (type == Quillex::imageNone)
        return {};
    // Past the page's budget for playing metafiles, a Windows metafile is written as it came.
    if (picture->GetImageType() == Quillex::imageWmf && !Quillex::CMetafileBudget::Allows(picture))
        type = Quillex::imageWmf;
    Korv::CUnicodeString url;
    if (writeFile)
    {
        // WriteStart turns this exception into a warning, so a page without a folder simply loses
        // the picture.
        if (!folder)
            Korv::ThrowUserException();
        const Korv::CUnicodeString extension =
            Quillex::ImageTypeToExtension(type == Quillex::imageDib ? Quillex::imageBmp : type);
        // The callback runs before AddPicture returns, so capturing by reference is sound. When it
        // raises, AddPicture drops the staged file and gives the name back.
        url = folder->AddPicture(
            extension,
            [&](const Korv::CUnicodeString& path)
            {
                Korv::CFile file(path, Korv::CFile::modeCreateWrite);
                if (type == Quillex::imageDib)
                {
                    // The bits are collected in memory first because DibToBmp takes them as one
                    // whole string.
                    Korv::CMemoryFile dib(1 << 16);
                    picture->WriteImage(type, &dib);
                    const std::string bmp = Quillex::DibToBmp(dib.ToString().Std());
                    file.Write(bmp.data(), static_cast<int>(bmp.size()));
                }
                else
                    picture->WriteImage(type, &file);
                // Closed inside the callback, so that an error raised by closing still reaches the
                // cleanup in AddPicture.
                file.Close();
            });
    }
    Korv::CUnicodeString element = u"<" + name + u" src=\"" + EscapeHtmlText(url) + u"\"";
    // A size of zero or less writes no attribute: a width of 120 pixels and a height without a
    // unit give width="120" alone.
    if (const int width = PixelsOf(picture->GetWidth()); width > 0)
        element += u" width=\"" + Korv::UnicodeStr(width) + u"\"";
    if (const int height = PixelsOf(picture->GetHeight()); height > 0)
        element += u" height=\"" + Korv::UnicodeStr(height) + u"\"";
    return element + u"/>";
}

void CImageExporter::WriteStart(Korv::CArchive& ar)
{
    // A picture that cannot be saved or measured is left out, and the warning hook hears of it.
    Korv::CUnicodeString element;
    // The element is assigned only when BuildElement returns, so after an exception it is still
    // empty and nothing is written.
    Korv::CallWarningOnException([&] { element = BuildElement(m_picture, m_folder, u"img", true); });
    WriteHtml(ar, element);
}

// The first matching cast wins, so the order of the tests decides for an object of several
// classes; a null object matches none. Kept tags need both position and openTags, kept IMG tags
// only position, and pictures may be null. The exporter holds openTags and pictures as plain
// pointers, so both must outlive it.
std::unique_ptr<Quillex::CRangedExporter> CreateHtmlRangedExporter(Korv::IObject* object,
                                                                   Text::ITextPosition* position,
                                                                   IOpenTagList* openTags,
                                                                   CHtmlPictureFolder* pictures)
{
    if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
        return std::make_unique<CHyperlinkExporter>(link);
    if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(bookmark);
    if (auto* tag = dynamic_cast<CTagStorage*>(object))
        return std::make_unique<CStoredTagExporter>(tag, position, openTags);
    if (auto* tag = dynamic_cast<CStandaloneTagStorage*>(object))
        return std::make_unique<CStandAloneTagExporter>(tag);
    if (auto* tag = dynamic_cast<CImageTagStorage*>(object))
        return std::make_unique<CImageTagExporter>(tag, position);
    if (auto* picture = dynamic_cast<Quillex::IImageFetcher*>(object))
        return std::make_unique<CImageExporter>(picture, pictures);
    return nullptr;
}
} // namespace Html
