/*
 * Stores pictures of the text as image parts of the package and writes a w:pict run with a VML
 * shape for them. WriteStart drives the work: WritePart saves the bytes under a free path from
 * ChoosePath and registers content type and relationship, and the relationship id then goes into
 * the markup. The number table comes from the caller, so numbering can carry on from picture to
 * picture.
 */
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
// The type the part is written in: the source's own, a bitmap without file header as a BMP.
int WrittenType(int type) { return type == Quillex::imageDib ? Quillex::imageBmp : type; }
} // namespace

bool IsExportablePicture(Korv::IObject* picture, Text::ITextPosition* position)
{
    if (!picture || !position)
        KORV_INTERNAL_ERROR();
    // Only a picture held as CWmlImageStorage can be refused, and only when a CObjectAttribute
    // covers the same position. Other pictures pass without a look at the attributes there.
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
    // Each folder and extension has its own counter. With the counter at 3 and image3.png and
    // image4.png present, the loop returns image5.png and leaves 6, so the next search skips the
    // known names.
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
    // A DIB lacks the file header, so it is converted, and the extension and content type below go
    // by BMP as well.
    if (type == Quillex::imageDib)
        bytes = Korv::CString(Quillex::DibToBmp(bytes.Std()));
    const int written = WrittenType(type);
    const Korv::CUnicodeString path = ChoosePath(written);
    WritePartFile(path, std::move(bytes));
    m_package.GetContentTypes().SetPartContentType(path, Quillex::ImageTypeToMimeType(written));
    // Comes last, so a failed write leaves no relationship that points at a missing part.
    return m_relationships.AddRelationship(imageRelationshipType, path);
}

void CImageExporter::WriteStart(Korv::CArchive&)
{
    const int type = m_picture->GetImageType();
    if (type == Quillex::imageNone)
        return;
    Korv::CUnicodeString id;
    // When the part cannot be written the id stays empty and the picture is left out. Nothing has
    // reached m_writer yet, so no open run is left behind.
    Korv::CallWarningOnException([&] { id = WritePart(type); });
    if (id.IsEmpty())
        return;
    CXMLElement pict = m_writer.GetDocument().CreateRoot(u"w:pict");
    CXMLElement shape = pict.AddChild(u"v:shape");
    // Failing to get the size costs only the style attribute; the picture itself is still written.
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
