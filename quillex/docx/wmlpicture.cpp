/*
 * Turns a run's w:drawing, w:pict or w:object element into one picture character that carries the
 * element's XML. ImportWmlPicture inserts the character, lets the reader for DrawingML or VML look
 * for the image, and passes one list of names through the importers of text boxes and other
 * graphics. Both readers go from an attribute through the relationships to a file, and hand it to
 * LoadImage with the size the element states. Without an image the character still stays, so the
 * kept element is not lost.
 */
#include "docx/wmlpicture.h"

#include "docx/docxmainimporter.h"
#include "docx/wmldrawingtext.h"
#include "docx/wmlimportcontext.h"
#include "general/imagetools.h"
#include "general/rangedexport.h"
#include "oxml/oxmlcommon.h"
#include "oxml/packagefiles.h"
#include "oxml/relationships.h"

#include <text/attributeobjects.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <climits>
#include <cmath>

namespace OXml
{
namespace
{
const char16_t* const imageRelationshipType =
    u"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";

// Links a unit name of VML style text to an engine unit. Lengths are stored as integers, so the
// scale keeps the decimals: 2.54cm is held as 2540 thousandths of a centimetre, while 10.5pt, with
// scale 1, rounds to 11 points.
struct CVmlUnit
{
    const char16_t* name;
    int unit;
    int scale; // stored value per unit of the text
};

const CVmlUnit vmlUnits[] = {
    {u"mm", Text::unitMicrometre, 1000}, {u"in", Text::unitThousandthInch, 1000},
    {u"pt", Text::unitPoint, 1},         {u"px", Text::unitPixel, 1},
    {u"%", Text::unitPercent, 1},        {u"cm", Text::unitThousandthCm, 1000},
    {u"pc", Text::unitPica, 1},          {u"em", Text::unitCharHundredth, 100},
    {u"ex", Text::unit200th, 100},
};

// The image file the relationship names; empty for a target that names no file of the package.
// A missing id or another type is "ERR_QLX_FILE_CORRUPT".
Korv::CUnicodeString FindImagePath(const CRelationships& relationships, const Korv::CUnicodeString& id)
{
    // The type is tested before the external flag, so an external relationship of another type is
    // an error too and not merely an absent image.
    const CRelationship record = relationships.GetRelationship(id);
    CheckFileData(record.Type == imageRelationshipType);
    // An external target is a path or URL of the writer's choosing, never a part of the package.
    if (record.external)
        return {};
    return record.Target;
}

// Makes the storage in one of two ways: by naming the entry in the source copy of the package,
// which leaves the image compressed until it is written, or by reading the bytes now when there is
// no such entry or copy.
Korv::CPtr<CWmlImageStorage> LoadImage(const Korv::CUnicodeString& path, Text::measure width,
                                       Text::measure height)
{
    const int type = Quillex::ImageTypeFromPath(path);
    CPackageFiles* files = FindPackageFiles(path);
    const Korv::CUnicodeString entry = files ? files->GetSourceEntryName(path) : Korv::CUnicodeString();
    Korv::CPtr<CWmlImageStorage> image;
    if (!entry.IsEmpty() && files->GetSourceCopy())
        image = Korv::CPtr<CWmlImageStorage>(new CWmlImageStorage(type, files->GetSourceCopy(), entry)); // inflated when written
    else
    {
        image = Korv::CPtr<CWmlImageStorage>(new CWmlImageStorage);
        // Declared before the memory file, so the bytes outlive the file attached to them.
        const Korv::CString bytes = ReadPartFile(path);
        Korv::CMemoryFile file;
        file.Attach(bytes.Str(), bytes.Length());
        image->Load(type, file);
    }
    image->width = width;
    image->height = height;
    return image;
}

// The usable image file that the element's attribute names, or empty.
Korv::CUnicodeString FindImageFile(const CRelationships& relationships, const CXMLElement& element,
                                   const char16_t* attribute)
{
    // An empty element is accepted, which lets callers pass a FindChild result without a test. A
    // missing attribute means no image, but an id that is present must resolve to an image
    // relationship.
    Korv::CUnicodeString id;
    if (element.IsEmpty() || !element.FindAttribute(attribute, id))
        return {};
    const Korv::CUnicodeString path = FindImagePath(relationships, id);
    if (path.IsEmpty() || !IsUsableImageFile(path))
        return {};
    return path;
}
} // namespace

bool IsUsableImageFile(const Korv::CUnicodeString& path)
{
    if (path == u"NULL" || !PartFileExists(path))
        return false;
    return Quillex::ImageTypeFromPath(path) != Quillex::imageNone;
}

Korv::CPtr<CWmlImageStorage> ReadDrawingMLPicture(const CXMLElement& element,
                                                  const CRelationships& relationships)
{
    CXMLElement container = element.FindChild(u"wp:inline");
    if (container.IsEmpty())
        container = element.FindChild(u"wp:anchor");
    if (container.IsEmpty())
        return nullptr;
    // A graphic without pic:pic, such as a chart or a shape, ends here with no image.
    const Korv::CUnicodeString path = FindImageFile(
        relationships, container.FindChild(u"a:graphic/a:graphicData/pic:pic/pic:blipFill/a:blip"),
        u"r:embed");
    if (path.IsEmpty())
        return nullptr;
    Text::measure width{0, 0};
    Text::measure height{0, 0};
    // A missing extent leaves {0, 0}, while one that is there is read with both numbers as
    // required. The values are EMU, 914400 to the inch, and are stored unconverted.
    const CXMLElement extent = container.FindChild(u"wp:extent");
    if (!extent.IsEmpty())
    {
        const CXMLAttributes attributes = extent.GetAttributes();
        width = {Text::unitEmu, attributes.GetRequiredIntAttribute(u"cx")};
        height = {Text::unitEmu, attributes.GetRequiredIntAttribute(u"cy")};
    }
    return LoadImage(path, width, height);
}

Korv::CPtr<CWmlImageStorage> ReadVmlPicture(const CXMLElement& element, const CRelationships& relationships)
{
    // Only a v:shape directly under the element counts; an image in a shape nested deeper gives
    // null.
    const CXMLElement shape = element.FindChild(u"v:shape");
    if (shape.IsEmpty())
        return nullptr;
    const Korv::CUnicodeString path = FindImageFile(relationships, shape.FindChild(u"v:imagedata"), u"r:id");
    if (path.IsEmpty())
        return nullptr;
    Text::measure width{0, 0};
    Text::measure height{0, 0};
    Korv::CUnicodeString style;
    if (shape.FindAttribute(u"style", style))
    {
        width = FindVmlStyleLength(u"width:", style);
        height = FindVmlStyleLength(u"height:", style);
    }
    return LoadImage(path, width, height);
}

Text::measure FindVmlStyleLength(const Korv::CUnicodeString& name, const Korv::CUnicodeString& style)
{
    // For "width:" in "width:72pt;height:36pt" the name is at 0, start is 6 and end is 10, which
    // leaves "72pt". The last property may lack its semicolon and then runs to the end of the
    // text.
    const int at = style.Find(name);
    if (at < 0)
        return {0, 0};
    const int start = at + name.Length();
    int end = style.Find(u';', start);
    if (end < 0)
        end = style.Length();
    return ParseVmlLength(style.Mid(start, end - start));
}

Text::measure ParseVmlLength(const Korv::CUnicodeString& text)
{
    const std::u16string& units = text.Std();
    // Splits the text at the first character that cannot belong to a number: "0.5in" gives a
    // number part of 3 characters and the rest "in". Without such a character the whole text is
    // the number and the rest is empty.
    const std::size_t length = units.find_first_not_of(u"-0123456789.,");
    const std::size_t numberLength = length == std::u16string::npos ? units.size() : length;
    double number = 0;
    if (!text.Left(static_cast<int>(numberLength)).Value(number))
        return {0, 0};
    const Korv::CUnicodeString rest = text.Mid(static_cast<int>(numberLength));
    // Stays in force when no row of the table matches.
    CVmlUnit unit{u"", Text::unitPixel, 1};
    for (const CVmlUnit& row : vmlUnits)
        if (rest.CompareNoCase(row.name))
            unit = row;
    // Rounded and compared as a double, because casting a value outside int is undefined.
    // 3000000in would be 3000000000 thousandths and gives {0, 0}; the negated test also catches a
    // NaN.
    const double value = std::round(number * unit.scale);
    // A length the engine cannot hold is no length.
    if (!(value >= INT_MIN && value <= INT_MAX))
        return {0, 0};
    return {unit.unit, static_cast<int>(value)};
}

void ImportWmlPicture(CWmlImportContext& context, const CXMLElement& element)
{
    // Within a field's code no picture is made and the element is passed over.
    if (context.GetFields().IsInFieldCode())
        return;
    Text::ITextDocument& document = context.GetDocument();
    // Taken before the insertion, as end is taken after it, so that the two enclose the picture
    // character for the attribute set below.
    const Korv::CPtr<Text::ITextPosition> start = context.GetEndPosition();
    Text::IPicture* picture = document.InsertPicture(start.Get());
    if (!picture)
        KORV_INTERNAL_ERROR();
    const Korv::CPtr<Text::ITextPosition> end = context.GetEndPosition();
    // Goes into the object attribute. On export CObjectExporter finds the bodies by these names
    // and pairs them by index with the places in the element, so their order matters.
    Korv::CArray<Korv::CUnicodeString> names;
    const Korv::CUnicodeString name = element.GetName();
    if (name == u"w:drawing")
    {
        picture->SetImage(ReadDrawingMLPicture(element, context.GetRelationships()).Get());
        // A text box shape (wps:txbx) keeps its text in w:txbxContent as VML does: without this
        // its text would be lost to every writer but the kept element.
        ImportWmlTextBoxes(element, context, names);
        ImportWmlGraphicObjects(element, context, names);
    }
    else if (name == u"w:pict" || name == u"w:object")
    {
        picture->SetImage(ReadVmlPicture(element, context.GetRelationships()).Get());
        ImportWmlTextBoxes(element, context, names);
        ImportWmlWordArt(element, context, names);
    }
    else
        KORV_INTERNAL_ERROR();
    // The level decides how CObjectExporter writes the element back: 1 on its own, 2 inside a w:r
    // with run properties.
    Korv::CPtr<CObjectAttribute> object(new CObjectAttribute(context.GetLevel(), element.GetXml(), names));
    document.SetObjectAttribute(Quillex::rangedAttributeName, object.Get(), start.Get(), end.Get());
}
} // namespace OXml
