// The markup an HTML import keeps beside the text because the model cannot hold it: a tag with
// its attributes, a piece of markup written back as it stood, an IMG tag that is also the
// picture, and the declarations before the root element. Their archive forms belong to the
// document archive. Also the two text helpers both HTML writers share.
#pragma once

#include "htmlfilter/htmldatapicture.h"

#include "general/imagefetcher.h"
#include "general/rangedexport.h"

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Html
{
class CAttributePair;

inline constexpr const char16_t* tagStorageClassName = u"ZVK.Qlx.Html.Tag";
inline constexpr const char16_t* standaloneTagStorageClassName = u"ZVK.Qlx.Html.SaTag";
inline constexpr const char16_t* imageTagStorageClassName = u"ZVK.Qlx.Html.Img";
inline constexpr const char16_t* tagStorageListClassName = u"ZVK.Qlx.Html.TagList";
// Followed by the element's source index in decimal and the attribute name.
inline constexpr const char16_t* auxStringPrefix = u"ZVK.Qlx.Html.AuxString.";

Korv::CUnicodeString MakeAuxStringName(int sourceIndex, const Korv::CUnicodeString& attributeName);

// One element whose tag is written back around its block or range.
class CTagStorage : public Quillex::CRangedObject
{
public:
    CTagStorage() = default;
    // A null pair is an internal error.
    CTagStorage(Korv::CUnicodeString tagName, const CAttributePair* attributes, int sourceIndex,
                Korv::CUnicodeString styleName);

    int GetSortKey() override { return sourceIndex; }
    void Serialize(Korv::CArchive& ar) override;

    Korv::CArray<Korv::CUnicodeString> attributeNames;
    Korv::CArray<Korv::CUnicodeString> attributeValues; // value i belongs to name i
    int sourceIndex = -1;
    Korv::CUnicodeString tagName;
    // The style the import made for the element: what formatting the tag already gives.
    Korv::CUnicodeString styleName;
};

// Markup written back exactly as it stood: a declaration, a comment, an element without content.
class CStandaloneTagStorage : public Quillex::CRangedObject
{
public:
    CStandaloneTagStorage() = default;
    CStandaloneTagStorage(Korv::CUnicodeString markup, int index) : text(std::move(markup)), sourceIndex(index) {}

    int GetSortKey() override { return sourceIndex; }
    void Serialize(Korv::CArchive& ar) override;

    Korv::CUnicodeString text;
    int sourceIndex = -1;
};

// A kept IMG start tag; the picture is read from the local file when it is written.
class CImageTagStorage : public Quillex::CRangedObject, public Quillex::IImageFetcher
{
public:
    CImageTagStorage() = default;
    CImageTagStorage(Korv::CUnicodeString rawTag, int index, Korv::CUnicodeString path, int pixelWidth,
                     int pixelHeight)
        : rawTagText(std::move(rawTag)), sourceIndex(index), picturePath(std::move(path)), width(pixelWidth),
          height(pixelHeight)
    {
    }

    int GetSortKey() override { return sourceIndex; }
    void Serialize(Korv::CArchive& ar) override;

    // The type of the file's extension (exact case); 0 when there is no regular file there.
    int GetImageType() override;
    Text::measure GetWidth() override;
    Text::measure GetHeight() override;
    // The file unchanged for its own type, else a conversion; type 0 is an internal error.
    void WriteImage(int type, Korv::CBaseFile* file) override;

    Korv::CUnicodeString rawTagText;
    int sourceIndex = -1;
    Korv::CUnicodeString picturePath; // empty: a picture without image
    int width = 0;                    // pixels, 0 when absent
    int height = 0;
    CDataPicture dataPicture; // the picture of a data: URL, which takes the place of a file
};

// The declarations before the root element, in source order, on the body block.
class CTagStorageList : public virtual Text::ITextAttribute
{
public:
    void Serialize(Korv::CArchive& ar) override;

    Korv::CArray<Korv::CPtr<CStandaloneTagStorage>> items;
};

// What a kept picture of either HTML filter does with its local file: the type of the file's
// extension (exact case), 0 when there is no regular file at the path; and the file written
// unchanged for its own type, else converted (type 0 is an internal error).
int GetPictureFileType(const Korv::CUnicodeString& path);
void WritePictureFile(Quillex::IImageFetcher* picture, const Korv::CUnicodeString& path, int type,
                      Korv::CBaseFile* file);

// For attribute values: "&", ">", "<", the double quote and U+2028 become references.
Korv::CUnicodeString EscapeHtmlText(const Korv::CUnicodeString& text);
// Appends "name: value", after "; " when the declarations are not empty.
void AppendStyleDeclaration(Korv::CUnicodeString& declarations, const Korv::CUnicodeString& name,
                            const Korv::CUnicodeString& value);

void RegisterHtmlStorages();
void UnregisterHtmlStorages();
} // namespace Html
