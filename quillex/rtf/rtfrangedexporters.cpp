#include "rtf/rtfrangedexporters.h"

#include "rtf/rtfexporttools.h"
#include "rtf/rtffileheader.h"
#include "rtf/rtfstorage.h"

#include "general/imagetools.h"
#include "general/storagefunctions.h"
#include "word/fieldcodes.h"
#include "word/wordstorages.h"

#include <text/attributeobjects.h>
#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>

namespace Rtf
{
namespace
{
constexpr int shortenedTargetLength = 22;
constexpr int longestWholeTarget = 25;
constexpr int bitmapHeaderSize = 40;

struct CPictureKeyword
{
    int type;
    const char* keyword;
};
constexpr CPictureKeyword pictureKeywords[] = {{Quillex::imageWmf, "\\wmetafile1"},
                                               {Quillex::imageEmf, "\\emfblip"},
                                               {Quillex::imagePng, "\\pngblip"},
                                               {Quillex::imageJpeg, "\\jpegblip"},
                                               {Quillex::imageDib, "\\dibitmap0"}};

const char* PictureKeyword(int type)
{
    for (const CPictureKeyword& row : pictureKeywords)
        if (row.type == type)
            return row.keyword;
    return pictureKeywords[0].keyword;
}

std::unique_ptr<CRangedExporterFactory>& Factory()
{
    static std::unique_ptr<CRangedExporterFactory> factory;
    return factory;
}

std::int32_t ReadInt32(const unsigned char* p)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 |
                                     static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint16_t ReadInt16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

void PutHex(Korv::CArchive& ar, const unsigned char* data, int size)
{
    static constexpr char digits[] = "0123456789abcdef";
    char buffer[512];
    int used = 0;
    for (int i = 0; i < size; ++i)
    {
        buffer[used++] = digits[data[i] >> 4];
        buffer[used++] = digits[data[i] & 0xF];
        if (used == sizeof buffer)
        {
            ar.Write(buffer, used);
            used = 0;
        }
    }
    ar.Write(buffer, used);
}

void PutBytes(Korv::CArchive& ar, const CByteArray& bytes, int from, int to)
{
    if (to > from)
        ar.Write(bytes.Data() + from, to - from);
}
} // namespace

CHyperlinkExporter::CHyperlinkExporter(Text::IHyperLink* link) : CRangedExporter(link), m_target(link->GetTarget())
{
}

void CHyperlinkExporter::WriteStart(Korv::CArchive& ar)
{
    Put(ar, "{\\field{\\fldinst ");
    WriteAsciiText(Quillex::BuildHyperlinkFieldCode(m_target), ar);
    Put(ar, " }{\\fldrslt ");
    m_resultStart = ar.GetPosition();
}

void CHyperlinkExporter::WriteEnd(Korv::CArchive& ar)
{
    // A link over no text still needs something to click on.
    if (ar.GetPosition() == m_resultStart)
    {
        if (m_target.Length() > longestWholeTarget)
            WriteAsciiText(Korv::CUnicodeString(m_target.Str(), shortenedTargetLength) + u"...", ar);
        else
            WriteAsciiText(m_target, ar);
    }
    Put(ar, "}}");
}

CBookmarkExporter::CBookmarkExporter(Korv::IObject* bookmark, Korv::CUnicodeString name)
    : CRangedExporter(bookmark), m_name(std::move(name))
{
}

void CBookmarkExporter::WriteStart(Korv::CArchive& ar)
{
    Put(ar, "{\\*\\bkmkstart ");
    WriteAsciiText(m_name, ar);
    Put(ar, "}");
}

void CBookmarkExporter::WriteEnd(Korv::CArchive& ar)
{
    Put(ar, "{\\*\\bkmkend ");
    WriteAsciiText(m_name, ar);
    Put(ar, "}");
}

CFieldExporter::CFieldExporter(Korv::IObject* field) : CRangedExporter(field)
{
}

Quillex::CFieldStorage* CFieldExporter::Field() const
{
    auto* field = dynamic_cast<Quillex::CFieldStorage*>(GetObject());
    if (!field)
        KORV_INTERNAL_ERROR();
    return field;
}

void CFieldExporter::WriteStart(Korv::CArchive& ar)
{
    Quillex::CFieldStorage* field = Field();
    if (auto* kept = dynamic_cast<CRtfFieldStorage*>(field))
    {
        Put(ar, "\\plain");
        WriteStoredProperties(kept->properties, ar);
    }
    Put(ar, "{\\field");
    if (field->locked)
        Put(ar, "\\fldlock");
    if (field->privateResult)
        Put(ar, "\\fldpriv");
    Put(ar, "\\flddirty\\fldedit{\\*\\fldinst ");
    int next = WriteFieldText(ar, field->code, 0);
    Put(ar, "}{\\fldrslt ");
    next = WriteFieldText(ar, field->result, next);
    if (next != field->GetObjects().GetSize())
        KORV_INTERNAL_ERROR();
}

int CFieldExporter::WriteFieldText(Korv::CArchive& ar, const Korv::CUnicodeString& text, int firstObject)
{
    const Korv::CArray<Korv::CPtr<Korv::IObject>>& objects = Field()->GetObjects();
    int next = firstObject;
    int pieceStart = 0;
    for (int i = 0; i <= text.Length(); ++i)
    {
        if (i < text.Length() && text.Str()[i] != Text::objectReplacementChar)
            continue;
        if (i > pieceStart)
            WriteAsciiText(Korv::CUnicodeString(text.Str() + pieceStart, i - pieceStart), ar);
        pieceStart = i + 1;
        if (i == text.Length())
            break;
        // More marks than objects is the wrong-count error below.
        if (next >= objects.GetSize())
            KORV_INTERNAL_ERROR();
        CFieldExporter inner(objects[next].Get());
        inner.WriteStart(ar);
        Put(ar, "}}");
        ++next;
    }
    return next;
}

void CFieldExporter::WriteEnd(Korv::CArchive& ar)
{
    Put(ar, "}}");
}

namespace
{
// "{\*\", the mark's prefix, "start" or "end", a space, its name, "}".
void WriteKeptMark(Korv::IObject* object, const char* which, Korv::CArchive& ar)
{
    auto* mark = dynamic_cast<CBookmarkStorage*>(object);
    if (!mark)
        KORV_INTERNAL_ERROR();
    Put(ar, "{\\*\\");
    WriteAsciiText(mark->prefix, ar);
    Put(ar, which);
    WriteAsciiText(mark->name, ar);
    Put(ar, "}");
}
} // namespace

void CStoredBookmarkExporter::WriteStart(Korv::CArchive& ar)
{
    WriteKeptMark(GetObject(), "start ", ar);
}

void CStoredBookmarkExporter::WriteEnd(Korv::CArchive& ar)
{
    WriteKeptMark(GetObject(), "end ", ar);
}

void CCommentRangeExporter::WriteStart(Korv::CArchive& ar)
{
    Put(ar, "{\\*\\atrfstart ");
    WriteAsciiText(m_name, ar);
    Put(ar, "}");
}

void CCommentRangeExporter::WriteEnd(Korv::CArchive& ar)
{
    Put(ar, "{\\*\\atrfend ");
    WriteAsciiText(m_name, ar);
    Put(ar, "}");
}

void CDestinationExporter::WriteStart(Korv::CArchive& ar)
{
    auto* kept = dynamic_cast<CDestinationStorage*>(GetObject());
    if (!kept)
        KORV_INTERNAL_ERROR();
    Put(ar, kept->record.ignorable ? "{\\*\\" : "{\\");
    Put(ar, ToEightBit(kept->record.name));
    Put(ar, " ");
    Put(ar, kept->record.text);
    if (kept->record.name == u"xmlopen")
        Put(ar, "}");
}

void CDestinationExporter::WriteEnd(Korv::CArchive& ar)
{
    auto* kept = dynamic_cast<CDestinationStorage*>(GetObject());
    if (!kept)
        KORV_INTERNAL_ERROR();
    Put(ar, kept->record.name == u"xmlopen" ? "{\\*\\xmlclose}" : "}");
}

CPictureExporter::CPictureExporter(Korv::IObject* picture, Text::ITextDocument* document)
    : CRangedExporter(picture), m_document(document)
{
}

void CPictureExporter::WriteStart(Korv::CArchive& ar)
{
    auto* picture = dynamic_cast<CPictureStorage*>(GetObject());
    if (!picture)
        KORV_INTERNAL_ERROR();
    if (auto* dual = dynamic_cast<CDualPictureStorage*>(picture))
    {
        Put(ar, "{\\*\\shppict {\\pict");
        WritePictureBytes(dual, m_document, ar);
        Put(ar, "}}");
        if (dual->alternative)
        {
            Put(ar, "{\\nonshppict {\\pict");
            WritePictureBytes(dual->alternative.Get(), m_document, ar);
            Put(ar, "}}");
        }
        return;
    }
    Put(ar, "{\\pict");
    WritePictureBytes(picture, m_document, ar);
    Put(ar, "}");
}

void WritePictureBytes(CPictureStorage* picture, Text::ITextDocument* document, Korv::CArchive& ar)
{
    const CByteArray& bytes = picture->data;
    int cut = picture->cutPosition;
    if (cut < 0 || cut >= bytes.GetSize())
    {
        PutBytes(ar, bytes, 0, bytes.GetSize());
        return;
    }
    PutBytes(ar, bytes, 0, cut);
    Korv::CUnicodeString text;
    if (document)
        text = Quillex::GetAuxStringTextIn(document->GetBody(),
                                           u"ZVK.Qlx.Rtf.WA." + Korv::CUnicodeString::FromAscii(std::to_string(picture->wordArtId)));
    WriteText(text, -1, ar);
    PutBytes(ar, bytes, cut + 1, bytes.GetSize());
}

int GetExportImageType(Quillex::IImageFetcher* picture)
{
    int type = picture->GetImageType();
    switch (type)
    {
    case Quillex::imageWmf:
    case Quillex::imageEmf:
    case Quillex::imageDib:
    case Quillex::imagePng:
    case Quillex::imageJpeg:
        return type;
    case Quillex::imageGif:
    case Quillex::imageBmp:
        return Quillex::imagePng;
    case Quillex::imageTiff:
        return Quillex::imageJpeg;
    default:
        return Quillex::imageNone;
    }
}

void CImageExporter::WriteStart(Korv::CArchive& ar)
{
    auto* picture = dynamic_cast<Quillex::IImageFetcher*>(GetObject());
    if (!picture)
        KORV_INTERNAL_ERROR();
    int type = GetExportImageType(picture);
    if (type == Quillex::imageNone)
        return;
    Korv::CMemoryFile image(1024);
    std::pair<int, int> size;
    try
    {
        size = Quillex::GetImageSize(picture, 5);
        picture->WriteImage(type, &image);
    }
    catch (const Korv::CException&)
    {
        // A picture that cannot be measured or converted is left out; the text goes on.
        return;
    }
    const unsigned char* data = image.Data();
    std::int32_t height = 0;
    if (type == Quillex::imageDib)
    {
        // The header comes from the fetcher: a short one or one of no height is no bitmap. A
        // negative height is a top-down bitmap of that many rows.
        if (image.Size() < bitmapHeaderSize)
            return;
        long long rows = std::llabs(static_cast<long long>(ReadInt32(data + 8)));
        if (rows == 0)
            return;
        height = rows > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(rows);
    }
    Put(ar, "{\\*\\shppict{\\pict");
    Put(ar, PictureKeyword(type));
    if (type == Quillex::imageDib)
    {
        Put(ar, "\\wbmplanes");
        PutNumber(ar, ReadInt16(data + 12));
        Put(ar, "\\wbmbitspixel");
        PutNumber(ar, ReadInt16(data + 14));
        Put(ar, "\\wbmwidthbytes");
        PutNumber(ar, static_cast<std::uint32_t>(ReadInt32(data + 20)) / static_cast<std::uint32_t>(height));
        Put(ar, "\\picw");
        PutNumber(ar, ReadInt32(data + 4));
        Put(ar, "\\pich");
        PutNumber(ar, height);
    }
    Put(ar, "\\picwgoal");
    PutNumber(ar, size.first);
    Put(ar, "\\pichgoal");
    PutNumber(ar, size.second);
    Put(ar, " ");
    PutHex(ar, data, image.Size());
    Put(ar, "}}");
}

std::unique_ptr<Quillex::CRangedExporter> CRangedExporterFactory::CreateExporter(Korv::IObject* object,
                                                                                 Text::ITextPosition* position)
{
    if (auto* link = dynamic_cast<Text::IHyperLink*>(object))
    {
        if (!Quillex::IsUsableLinkTarget(link->GetTarget()))
            return nullptr;
        return std::make_unique<CHyperlinkExporter>(link);
    }
    if (auto* hidden = dynamic_cast<Quillex::CHiddenBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(object, hidden->GetName());
    if (auto* bookmark = dynamic_cast<Text::IBookmark*>(object))
        return std::make_unique<CBookmarkExporter>(object, bookmark->GetName());
    if (dynamic_cast<Quillex::CFieldStorage*>(object))
        return std::make_unique<CFieldExporter>(object);
    if (dynamic_cast<CBookmarkStorage*>(object))
        return std::make_unique<CStoredBookmarkExporter>(object);
    if (dynamic_cast<CDestinationStorage*>(object))
        return std::make_unique<CDestinationExporter>(object);
    if (auto* range = dynamic_cast<Quillex::ICommentRange*>(object))
    {
        Quillex::CWordStoryMark mark;
        return range->GetCommentMark(mark) ? std::make_unique<CCommentRangeExporter>(object, mark) : nullptr;
    }
    if (dynamic_cast<CPictureStorage*>(object))
    {
        Text::ITextDocument* document = nullptr;
        if (position && position->GetParagraph())
            document = position->GetParagraph()->GetDocument();
        return std::make_unique<CPictureExporter>(object, document);
    }
    if (dynamic_cast<Quillex::IImageFetcher*>(object) && !dynamic_cast<CShapeStorage*>(object))
        return std::make_unique<CImageExporter>(object);
    return nullptr;
}

CRangedExporterFactory* GetRangedExporterFactory()
{
    if (!Factory())
        KORV_INTERNAL_ERROR();
    return Factory().get();
}

void AddRangedExporterFactory()
{
    Factory() = std::make_unique<CRangedExporterFactory>();
}

void RemoveRangedExporterFactory()
{
    Factory().reset();
}
} // namespace Rtf
