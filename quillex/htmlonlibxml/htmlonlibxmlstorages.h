// What the libxml2 HTML import keeps beside the text so that the export can write it back: a
// kept node with its attributes, a kept img element that is also its picture's source, and the
// marks of an imported document and of a table row. Their archive forms belong to the document
// archive (.mltd).
#pragma once

#include "general/imagefetcher.h"
#include "htmlfilter/htmldatapicture.h"
#include "general/rangedexport.h"

#include <libxmlandwrapper/htmlitem.h>

#include <text/textattribute.h>

#include <korv/array.h>
#include <korv/string.h>

namespace HtmlOnLibxml
{
inline constexpr const char16_t* tagStorageClassName = u"HtmlOnLibxmlTagStorage";
inline constexpr const char16_t* imageTagStorageClassName = u"HtmlOnLibxmlImageTagStorage";
inline constexpr const char16_t* importMarkClassName = u"HtmlOnLibxmlImportMark";
inline constexpr const char16_t* rowMarkClassName = u"HtmlOnLibxmlRowMark";

// One attribute of a kept element: its name (never empty) and its value pieces (none for an
// attribute without a value).
class CHtmlOnLibxmlAttributeStorage
{
public:
    CHtmlOnLibxmlAttributeStorage() = default;
    // One value piece; an empty name is an internal error.
    CHtmlOnLibxmlAttributeStorage(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value);
    virtual ~CHtmlOnLibxmlAttributeStorage() = default;
    CHtmlOnLibxmlAttributeStorage(const CHtmlOnLibxmlAttributeStorage&) = default;
    // Copying an object onto itself is an internal error.
    CHtmlOnLibxmlAttributeStorage& operator=(const CHtmlOnLibxmlAttributeStorage& other);

    void Serialize(Korv::CArchive& ar);

    Korv::CUnicodeString name;
    Korv::CArray<Korv::CUnicodeString> values;
};

class CHtmlOnLibxmlTagStorage : public Quillex::CRangedObject
{
public:
    CHtmlOnLibxmlTagStorage() = default;
    CHtmlOnLibxmlTagStorage(const CHtmlItem& node, const Korv::CUnicodeString& styleName, int nodeNumber);

    int GetSortKey() override { return nodeNumber; }
    void Serialize(Korv::CArchive& ar) override;

    int nodeNumber = 0;
    // No child nodes and an empty element by libxml2's description: written as a single tag.
    bool standAlone = false;
    int nodeKind = itemEmpty;
    Korv::CUnicodeString tagName;
    Korv::CUnicodeString text;
    Korv::CUnicodeString styleName;
    Korv::CArray<CHtmlOnLibxmlAttributeStorage> attributes;

protected:
    void SerializeTag(Korv::CArchive& ar);
};

class CHtmlOnLibxmlImageTagStorage : public CHtmlOnLibxmlTagStorage, public Quillex::IImageFetcher
{
public:
    CHtmlOnLibxmlImageTagStorage() = default;
    // The "path" attribute is kept only when it names a regular file inside pageFolder by a
    // relative path that stays inside after normalising (symbolic links resolved); an empty
    // pageFolder (a clipboard import) keeps no path.
    CHtmlOnLibxmlImageTagStorage(const CHtmlItem& img, const Korv::CUnicodeString& styleName, int nodeNumber,
                                 const Korv::CUnicodeString& pageFolder);

    void Serialize(Korv::CArchive& ar) override;

    int GetImageType() override;
    Text::measure GetWidth() override;
    Text::measure GetHeight() override;
    void WriteImage(int type, Korv::CBaseFile* file) override;

    int width = 0;  // pixels, 0 when not given
    int height = 0;
    Korv::CUnicodeString path;
    Html::CDataPicture dataPicture; // the picture of a data: URL src, which takes the place of a file
};

class CHtmlOnLibxmlImportMark : public virtual Text::ITextAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;
};

class CHtmlOnLibxmlRowMark : public virtual Text::ITextAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;
};

// The file inside the folder that a relative path names, or empty: see the image storage.
Korv::CUnicodeString ResolvePicturePath(const Korv::CUnicodeString& pageFolder, const Korv::CUnicodeString& path);

void RegisterHtmlOnLibxmlStorages();
void UnregisterHtmlOnLibxmlStorages();
} // namespace HtmlOnLibxml
