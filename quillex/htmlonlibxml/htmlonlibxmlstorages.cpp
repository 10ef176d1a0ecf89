/*
 * Keeps HTML nodes beside the imported text and moves them to and from the document archive. A tag
 * storage copies a node's name, text and attributes when it is built; the image storage adds a
 * size and either a picture file's path or a picture decoded from a data: URL, and later serves
 * that picture on request. Paths are accepted only through ResolvePicturePath. Storing and loading
 * must go through the fields in the same order, and the classes have to be registered under their
 * names at start-up.
 */
#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include "htmlfilter/htmlstorages.h"

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/filesystem.h>

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
// The archive holds 32-bit integers whatever the size of int, and the value is set only after the
// read has succeeded.
void LoadInt(Korv::CArchive& ar, int& value)
{
    std::int32_t v = 0;
    ar >> v;
    value = v;
}

// The fewest bytes an attribute record takes: version, an empty name's length, its count.
constexpr int minAttributeSize = 1 + 1 + 4;

// The path with all symbolic links resolved, or empty when it cannot be resolved, for instance
// because the file does not exist. realpath allocates its result when given a null buffer, hence
// the release through free.
CUnicodeString RealPath(const CUnicodeString& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.ToUtf8().c_str(), nullptr), &std::free);
    return resolved ? CUnicodeString::FromUtf8(resolved.get()) : CUnicodeString();
}
} // namespace

CHtmlOnLibxmlAttributeStorage::CHtmlOnLibxmlAttributeStorage(const CUnicodeString& n, const CUnicodeString& value)
    : name(n)
{
    if (name.IsEmpty())
        KORV_INTERNAL_ERROR();
    values.Add(value);
}

CHtmlOnLibxmlAttributeStorage& CHtmlOnLibxmlAttributeStorage::operator=(const CHtmlOnLibxmlAttributeStorage& other)
{
    // Assigning to itself is treated as a caller's mistake and not passed over silently.
    if (&other == this)
        KORV_INTERNAL_ERROR();
    name = other.name;
    values = other.values;
    return *this;
}

void CHtmlOnLibxmlAttributeStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << name;
        ar.WriteCount(values.GetSize());
        for (int i = 0; i < values.GetSize(); ++i)
            ar << values[i];
        return;
    }
    // Everything is read into locals and moved in at the end, so a failed read leaves this object
    // unchanged.
    ar.SerializeVersion(0);
    CUnicodeString loadedName;
    ar >> loadedName;
    // The same rule as in the constructor: an attribute without a name is not accepted.
    ar.Check(!loadedName.IsEmpty());
    // Each value takes at least its length byte.
    const int count = ar.ReadCount(1);
    Korv::CArray<CUnicodeString> loaded;
    loaded.SetSize(count);
    for (int i = 0; i < count; ++i)
        ar >> loaded[i];
    name = std::move(loadedName);
    values = std::move(loaded);
}

CHtmlOnLibxmlTagStorage::CHtmlOnLibxmlTagStorage(const CHtmlItem& node, const CUnicodeString& style, int number)
    : nodeNumber(number), nodeKind(node.GetType()), styleName(style)
{
    node.GetName(tagName);
    node.GetText(text);
    Korv::CArray<CHtmlAttribute> list;
    node.GetAttributes(list);
    for (int i = 0; i < list.GetSize(); ++i)
    {
        CHtmlOnLibxmlAttributeStorage record;
        // libxml2 never makes a nameless attribute; the kept record would be unloadable.
        if (!list[i].GetName(record.name) || record.name.IsEmpty())
            continue;
        // A valueless attribute is still added, with whatever pieces GetValues gives, since its
        // name alone carries meaning.
        list[i].GetValues(record.values);
        attributes.Add(record);
    }
    CHtmlItem child;
    CUnicodeString lower = tagName;
    lower.MakeLower();
    // A br without children is written as a single tag; an empty p is not, because HTML does not
    // define p as an empty element. The lookup uses a lowered copy, so tagName keeps the spelling
    // of the page.
    standAlone = nodeKind == itemElement && !node.GetFirstChild(child) && IsEmptyHtmlElement(lower);
}

// Apart from Serialize so that the image storage can place this record, with its own version,
// inside its larger one. A field added here changes both archive forms.
void CHtmlOnLibxmlTagStorage::SerializeTag(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << static_cast<std::int32_t>(nodeNumber);
        ar.WriteSmallValue(nodeKind);
        ar << standAlone << tagName << text << styleName;
        ar.WriteCount(attributes.GetSize());
        for (int i = 0; i < attributes.GetSize(); ++i)
            attributes[i].Serialize(ar);
        return;
    }
    ar.SerializeVersion(0);
    int number = 0;
    LoadInt(ar, number);
    const int kind = ar.ReadSmallValue();
    bool alone = false;
    CUnicodeString name;
    CUnicodeString content;
    CUnicodeString style;
    ar >> alone >> name >> content >> style;
    const int count = ar.ReadCount(minAttributeSize);
    Korv::CArray<CHtmlOnLibxmlAttributeStorage> loaded;
    loaded.SetSize(count);
    for (int i = 0; i < count; ++i)
        loaded[i].Serialize(ar);
    // The fields are assigned only after the last attribute has been read, so a failure above
    // leaves the old tag whole.
    nodeNumber = number;
    nodeKind = kind;
    standAlone = alone;
    tagName = std::move(name);
    text = std::move(content);
    styleName = std::move(style);
    attributes = std::move(loaded);
}

void CHtmlOnLibxmlTagStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        SerializeTag(ar);
    else
        Korv::LoadOrBadArchive(ar, [&] { SerializeTag(ar); });
}

CUnicodeString ResolvePicturePath(const CUnicodeString& pageFolder, const CUnicodeString& path)
{
    namespace FS = Korv::FileSystem;
    // A NUL would cut the name short in the system calls below, so the file checked would differ
    // from the path kept. Backslashes and absolute paths are refused outright.
    if (pageFolder.IsEmpty() || path.IsEmpty() || path.Find(u'\0') >= 0 || path.Find(u'\\') >= 0 ||
        FS::GetPathType(path) != FS::pathRelative)
        return {};
    const CUnicodeString folder = FS::CanonicalizePath(pageFolder);
    const CUnicodeString candidate = FS::MergePath(folder, path);
    // This test works on the path's text: with the folder "/pages", "img/a.png" passes, "../a.png"
    // leads outside, and "." names the folder itself.
    if (!FS::IsInsideFolder(folder, candidate) || FS::CanonicalizePath(candidate) == folder)
        return {};
    // A link inside the folder may still lead out of it.
    const CUnicodeString realFolder = RealPath(folder);
    // Both sides are resolved, because the folder may itself be reached through a link and would
    // otherwise not match the file's real path.
    const CUnicodeString realFile = RealPath(candidate);
    struct stat info{};
    // The file must exist at import time and be a regular file; a directory or a device gives an
    // empty result.
    if (realFolder.IsEmpty() || realFile.IsEmpty() || !FS::IsInsideFolder(realFolder, realFile) ||
        ::stat(realFile.ToUtf8().c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return {};
    // The path returned is the one through the given folder, not the resolved one.
    return candidate;
}

CHtmlOnLibxmlImageTagStorage::CHtmlOnLibxmlImageTagStorage(const CHtmlItem& img, const CUnicodeString& style,
                                                           int number, const CUnicodeString& pageFolder)
    : CHtmlOnLibxmlTagStorage(img, style, number)
{
    const CUnicodeString w = img.GetAttributeValue(u"width");
    const CUnicodeString h = img.GetAttributeValue(u"height");
    // The size counts only when both attributes are present. Each is then parsed alone, so one
    // that cannot be read stays 0, which means not given.
    if (!w.IsEmpty() && !h.IsEmpty())
    {
        int value = 0;
        if (w.Value(value, 10))
            width = value;
        value = 0;
        if (h.Value(value, 10))
            height = value;
    }
    // A page of another writer names its picture by src alone; the same folder rules hold for it.
    CUnicodeString named = img.GetAttributeValue(u"path");
    if (named.IsEmpty())
        named = img.GetAttributeValue(u"src");
    // Only one source is filled: a data: URL leaves path empty, and a path leaves dataPicture at
    // its default.
    if (Html::IsDataUrl(named))
        dataPicture = Html::DecodeDataPicture(named);
    else
        path = ResolvePicturePath(pageFolder, named);
}

void CHtmlOnLibxmlImageTagStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        // A picture of a data: URL adds to the form of a file's picture, which stays as it was.
        const bool data = dataPicture.type != Quillex::imageNone;
        ar.SerializeVersion(data ? 1 : 0);
        SerializeTag(ar);
        ar << static_cast<std::int32_t>(width) << static_cast<std::int32_t>(height) << path;
        if (data)
            Html::StoreDataPicture(ar, dataPicture);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        // Versions 0 and 1 are both read; the version returned tells whether a picture follows the
        // path.
        const int version = ar.SerializeVersion(1);
        SerializeTag(ar);
        int w = 0;
        int h = 0;
        CUnicodeString p;
        LoadInt(ar, w);
        LoadInt(ar, h);
        ar >> p;
        // A version 0 record resets dataPicture to its default, so a picture held before the load
        // does not hide the path just read.
        Html::CDataPicture loaded = version >= 1 ? Html::LoadDataPicture(ar) : Html::CDataPicture();
        width = w;
        height = h;
        path = std::move(p);
        dataPicture = std::move(loaded);
    });
}

int CHtmlOnLibxmlImageTagStorage::GetImageType()
{
    // An embedded picture goes before the path, here as in WriteImage; the two must choose alike,
    // or the type reported would not be that of the picture written.
    return dataPicture.type != Quillex::imageNone ? dataPicture.type : Html::GetPictureFileType(path);
}

Text::measure CHtmlOnLibxmlImageTagStorage::GetWidth()
{
    // A width of 0 gives an unset measure and not a width of zero pixels.
    return width != 0 ? Text::measure{Text::unitPixel, width} : Text::measure{};
}

Text::measure CHtmlOnLibxmlImageTagStorage::GetHeight()
{
    return height != 0 ? Text::measure{Text::unitPixel, height} : Text::measure{};
}

void CHtmlOnLibxmlImageTagStorage::WriteImage(int type, Korv::CBaseFile* file)
{
    if (dataPicture.type != Quillex::imageNone)
        Html::WriteDataPicture(this, dataPicture, type, file);
    else
        Html::WritePictureFile(this, path, type, file);
}

// The mark has no data; its presence is the information. The version is still written, so that the
// form can be extended.
void CHtmlOnLibxmlImportMark::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { ar.SerializeVersion(0); });
}

void CHtmlOnLibxmlRowMark::Serialize(Korv::CArchive& ar)
{
    Korv::LoadOrBadArchive(ar, [&] { ar.SerializeVersion(0); });
}

// The names are constants shared through the header; the tag importers and the archive depend on
// their staying the same.
void RegisterHtmlOnLibxmlStorages()
{
    Korv::RegisterClass<CHtmlOnLibxmlTagStorage>(tagStorageClassName);
    Korv::RegisterClass<CHtmlOnLibxmlImageTagStorage>(imageTagStorageClassName);
    Korv::RegisterClass<CHtmlOnLibxmlImportMark>(importMarkClassName);
    Korv::RegisterClass<CHtmlOnLibxmlRowMark>(rowMarkClassName);
}

void UnregisterHtmlOnLibxmlStorages()
{
    // Undone in the reverse order of registration, and by type where registering went by name.
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlRowMark));
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlImportMark));
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlImageTagStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlTagStorage));
}
} // namespace HtmlOnLibxml
