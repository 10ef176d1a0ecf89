#include "docx/docximageexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "general/imagefetcher.h"
#include "general/imagetools.h"
#include "oxml/contenttypes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/packagefiles.h"
#include "oxml/relationships.h"

#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace OXml
{
namespace
{
const char16_t* const imageRelationshipType = u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
constexpr int unitPoint = 3;
constexpr std::uint32_t fileHeaderSize = 14;

std::uint32_t ReadLe(const std::string& bytes, size_t at, int size)
{
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

void AppendLe(std::string& bytes, std::uint32_t value, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>(value >> (8 * i) & 0xFF);
}

// A device-independent bitmap becomes a BMP file: the file header names where the pixels start,
// after the info header, the colour masks and the palette.
std::string DibToBmp(const std::string& dib)
{
    CheckFileData(dib.size() >= 40 && dib.size() < 0x7FFFFFFF);
    const std::uint32_t headerSize = ReadLe(dib, 0, 4);
    CheckFileData(headerSize >= 40 && headerSize <= dib.size());
    const std::uint32_t bitCount = ReadLe(dib, 14, 2);
    const std::uint32_t compression = ReadLe(dib, 16, 4);
    std::uint32_t colours = ReadLe(dib, 32, 4);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    CheckFileData(colours <= 256 || bitCount > 8);
    std::uint64_t offset = std::uint64_t{fileHeaderSize} + headerSize + std::uint64_t{colours} * 4;
    if (headerSize == 40 && (compression == 3 || compression == 6))
        offset += compression == 3 ? 12 : 16;
    CheckFileData(offset <= fileHeaderSize + dib.size());
    std::string bmp = "BM";
    AppendLe(bmp, static_cast<std::uint32_t>(fileHeaderSize + dib.size()), 4);
    AppendLe(bmp, 0, 4);
    AppendLe(bmp, static_cast<std::uint32_t>(offset), 4);
    return bmp + dib;
}

// The type the part is written in: the source's own, a bitmap without file header as a BMP.
int WrittenType(int type) { return type == Quillex::imageDib ? Quillex::imageBmp : type; }
} // namespace

bool IsExportablePicture(Korv::IObject* picture, Text::ITextPosition* position)
{
    if (!picture || !position)
        KORV_INTERNAL_ERROR();
    if (!dynamic_cast<CWmlImageStorage*>(picture))
        return true;
    Text::ITextDocument* document = position->GetParagraph() ? position->GetParagraph()->GetDocument() : nullptr;
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CPtr<Text::IAttributePattern> pattern = document->GetAttributePatternAt(position);
    if (!pattern)
        KORV_INTERNAL_ERROR();
    std::vector<Korv::CPtr<Korv::IObject>> values;
    pattern->GetObjectAttributeValues(values, Quillex::rangedAttributeName);
    for (const auto& value : values)
        if (dynamic_cast<CObjectAttribute*>(value.Get()))
            return false;
    return true;
}

CImageExporter::CImageExporter(Quillex::IImageFetcher* picture, CXMLWriter& writer, CDocxPackage& package,
                               CRelationships& relationships, CImageNumbers& numbers)
    : CRangedExporter(picture), m_picture(picture), m_writer(writer), m_package(package),
      m_relationships(relationships), m_numbers(numbers)
{
}

Korv::CUnicodeString CImageExporter::ChoosePath(int type)
{
    const Korv::CUnicodeString folder = m_relationships.GetSourceFolder();
    const Korv::CUnicodeString extension = Quillex::ImageTypeToExtension(type);
    int& next = m_numbers[Korv::FileSystem::MergePath(folder, u"media/image") + extension];
    for (;; ++next)
    {
        if (next == INT_MAX)
            KORV_INTERNAL_ERROR();
        const Korv::CUnicodeString path =
            Korv::FileSystem::MergePath(folder, u"media/image" + Korv::UnicodeStr(next) + extension);
        if (!PartFileExists(path))
        {
            ++next;
            return path;
        }
    }
}

Korv::CUnicodeString CImageExporter::WritePart(int type)
{
    Korv::CMemoryFile picture(1 << 16);
    m_picture->WriteImage(type, &picture);
    Korv::CString bytes = picture.ToString();
    if (type == Quillex::imageDib)
        bytes = Korv::CString(DibToBmp(bytes.Std()));
    const int written = WrittenType(type);
    const Korv::CUnicodeString path = ChoosePath(written);
    WritePartFile(path, std::move(bytes));
    m_package.GetContentTypes().SetPartContentType(path, Quillex::ImageTypeToMimeType(written));
    return m_relationships.AddRelationship(imageRelationshipType, path);
}

void CImageExporter::WriteStart(Korv::CArchive&)
{
    const int type = m_picture->GetImageType();
    if (type == Quillex::imageNone)
        return;
    Korv::CUnicodeString id;
    Korv::CallWarningOnException([&] { id = WritePart(type); });
    if (id.IsEmpty())
        return;
    CXMLElement pict = m_writer.GetDocument().CreateRoot(u"w:pict");
    CXMLElement shape = pict.AddChild(u"v:shape");
    Korv::CallWarningOnException([&] {
        const auto [width, height] = Quillex::GetImageSize(m_picture.Get(), unitPoint);
        shape.SetAttribute(u"style", u"width:" + Korv::UnicodeStr(width) + u"pt;height:" + Korv::UnicodeStr(height) + u"pt");
    });
    shape.AddChild(u"v:imagedata").SetAttribute(u"r:id", id);
    m_writer.StartElement(u"w:r");
    m_writer.WriteElement(pict);
    m_writer.EndElement(u"w:r");
}
} // namespace OXml
