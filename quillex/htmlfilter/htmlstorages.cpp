/*
 * Saves and restores the markup kept with an imported document, writes out the pictures of kept
 * image tags and builds the text of attributes and styles. Each Serialize handles both directions.
 * Storing writes a version and then the members. Loading reads in the same order into locals and
 * moves them into the members at the end, so a read that throws leaves the object as it was. A
 * change to one direction therefore needs the same change in the other. Image storages take their
 * picture from data held in memory if there is any, else from a local file.
 */
#include "htmlfilter/htmlstorages.h"

#include "htmlfilter/htmlattributes.h"

#include "general/imagetools.h"

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <text/paragraph.h>

#include <sys/stat.h>

#include <cstdint>

namespace Html
{
namespace
{
// A device, a pipe or a folder could hang or flood the export: only plain files are pictures.
bool IsRegularFile(const Korv::CUnicodeString& path)
{
    // stat follows symbolic links, so a link to a plain file counts as one. A path that cannot be
    // read gives false, the same as a missing file.
    struct stat info{};
    return !path.IsEmpty() && ::stat(path.ToUtf8().c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Integers are 32 bits wide in the archive, whatever the width of int. The storing branches cast
// to std::int32_t for the same reason.
void LoadInt(Korv::CArchive& ar, int& value)
{
    std::int32_t v = 0;
    ar >> v;
    value = v;
}
} // namespace

// Index 12 and the attribute "title" give the prefix followed by "12title".
Korv::CUnicodeString MakeAuxStringName(int sourceIndex, const Korv::CUnicodeString& attributeName)
{
    return auxStringPrefix + Korv::FormatString("%d", sourceIndex) + attributeName;
}

// Copies both arrays, so the storage does not depend on the attribute pair afterwards. The two
// sizes must be equal, because loading checks for that.
CTagStorage::CTagStorage(Korv::CUnicodeString name, const CAttributePair* attributes, int index,
                         Korv::CUnicodeString style)
    : sourceIndex(index), tagName(std::move(name)), styleName(std::move(style))
{
    KORV_ASSERT(attributes);
    KORV_ASSERT(attributes->names.GetSize() == attributes->values.GetSize());
    attributeNames = attributes->names;
    attributeValues = attributes->values;
}

void CTagStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << attributeNames << attributeValues << static_cast<std::int32_t>(sourceIndex) << tagName << styleName;
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        Korv::CArray<Korv::CUnicodeString> names;
        Korv::CArray<Korv::CUnicodeString> values;
        int index = -1;
        Korv::CUnicodeString name;
        Korv::CUnicodeString style;
        ar >> names >> values;
        // The writer pairs them by position.
        ar.Check(names.GetSize() == values.GetSize());
        LoadInt(ar, index);
        ar >> name >> style;
        attributeNames = std::move(names);
        attributeValues = std::move(values);
        sourceIndex = index;
        tagName = std::move(name);
        styleName = std::move(style);
    });
}

void CStandaloneTagStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << text << static_cast<std::int32_t>(sourceIndex);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        Korv::CUnicodeString markup;
        int index = -1;
        ar >> markup;
        LoadInt(ar, index);
        text = std::move(markup);
        sourceIndex = index;
    });
}

void CImageTagStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A picture of a data: URL adds to the form of a file's picture, which stays as it was.
        const bool data = dataPicture.type != Quillex::imageNone;
        // The version depends on the content: 0 without a data picture, 1 with one. Loading relies
        // on it to know whether picture data follows the height.
        ar.SerializeVersion(data ? 1 : 0);
        ar << rawTagText << static_cast<std::int32_t>(sourceIndex) << picturePath << static_cast<std::int32_t>(width)
           << static_cast<std::int32_t>(height);
        if (data)
            StoreDataPicture(ar, dataPicture);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        const int version = ar.SerializeVersion(1);
        Korv::CUnicodeString raw;
        Korv::CUnicodeString path;
        int index = -1;
        int w = 0;
        int h = 0;
        ar >> raw;
        LoadInt(ar, index);
        ar >> path;
        LoadInt(ar, w);
        LoadInt(ar, h);
        // A version 0 record ends with the height, so reading more here would run into whatever
        // comes next in the archive.
        CDataPicture data = version >= 1 ? LoadDataPicture(ar) : CDataPicture();
        rawTagText = std::move(raw);
        sourceIndex = index;
        picturePath = std::move(path);
        width = w;
        height = h;
        dataPicture = std::move(data);
    });
}

int GetPictureFileType(const Korv::CUnicodeString& path)
{
    if (!IsRegularFile(path))
        return Quillex::imageNone;
    return Quillex::ImageTypeFromPath(path);
}

// The type is looked up again from the path. A file that has gone since then gives imageNone,
// which differs from the wanted type, so the call goes to the conversion and not to the copy.
void WritePictureFile(Quillex::IImageFetcher* picture, const Korv::CUnicodeString& path, int type,
                      Korv::CBaseFile* file)
{
    if (type == Quillex::imageNone || !file)
        KORV_INTERNAL_ERROR();
    if (type != GetPictureFileType(path))
    {
        Quillex::ConvertImage(picture, type, file);
        return;
    }
    Korv::CFile source(path, Korv::CFile::modeRead);
    Quillex::CopyFileContents(source, *file);
}

int CImageTagStorage::GetImageType()
{
    // Data held in memory comes before the path, here and in WriteImage. Both must choose alike,
    // or the type reported would not be that of the picture written.
    return dataPicture.type != Quillex::imageNone ? dataPicture.type : GetPictureFileType(picturePath);
}

Text::measure CImageTagStorage::GetWidth()
{
    return width != 0 ? Text::measure{6, width} : Text::measure{};
}

Text::measure CImageTagStorage::GetHeight()
{
    return height != 0 ? Text::measure{6, height} : Text::measure{};
}

void CImageTagStorage::WriteImage(int type, Korv::CBaseFile* file)
{
    if (dataPicture.type != Quillex::imageNone)
        WriteDataPicture(this, dataPicture, type, file);
    else
        WritePictureFile(this, picturePath, type, file);
}

void CTagStorageList::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar.WriteCount(items.GetSize());
        for (int i = 0; i < items.GetSize(); ++i)
            ar.WriteObject(items[i].Get());
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        // Each item takes at least its class name's length byte.
        const int count = ar.ReadCount(1);
        // Items gather in a local array, so a list that breaks off halfway does not replace the
        // old one.
        Korv::CArray<Korv::CPtr<CStandaloneTagStorage>> loaded;
        for (int i = 0; i < count; ++i)
            loaded.Add(ar.ReadObject<CStandaloneTagStorage>());
        items = std::move(loaded);
    });
}

// Meant for attribute values. Were "<" replaced before the ampersand, its reference would be
// escaped a second time and come out as "&amp;lt;".
Korv::CUnicodeString EscapeHtmlText(const Korv::CUnicodeString& text)
{
    Korv::CUnicodeString escaped = text;
    // The ampersand first, so that the references made after it stay as they are.
    escaped.Replace(u"&", u"&amp;");
    escaped.Replace(u">", u"&gt;");
    escaped.Replace(u"<", u"&lt;");
    escaped.Replace(u"\"", u"&quot;");
    // One line separator becomes two references, carriage return and line feed.
    escaped.Replace(Text::lineSeparatorText, u"&#13;&#10;");
    return escaped;
}

// Starting from empty, adding "color" with "red" and then "width" with "5px" gives "color: red;
// width: 5px". No semicolon follows the last one.
void AppendStyleDeclaration(Korv::CUnicodeString& declarations, const Korv::CUnicodeString& name,
                            const Korv::CUnicodeString& value)
{
    if (!declarations.IsEmpty())
        declarations += u"; ";
    declarations += name;
    declarations += u": ";
    declarations += value;
}

void RegisterHtmlStorages()
{
    Korv::RegisterClass<CTagStorage>(tagStorageClassName);
    Korv::RegisterClass<CStandaloneTagStorage>(standaloneTagStorageClassName);
    Korv::RegisterClass<CImageTagStorage>(imageTagStorageClassName);
    Korv::RegisterClass<CTagStorageList>(tagStorageListClassName);
}

// Goes by type and not by name, in the reverse order of registration. A class added to one of the
// two functions belongs in the other as well.
void UnregisterHtmlStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CTagStorageList));
    Korv::UnregisterCreateObjectFunction(typeid(CImageTagStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CStandaloneTagStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CTagStorage));
}
} // namespace Html
