// The markup of the objects that cover characters of an exported paragraph: hyperlinks,
// bookmarks, kept inline tags, kept stand-alone markup, kept IMG tags and other pictures. The
// hyperlink and bookmark exporters and the output helpers serve every HTML writer.
#pragma once

#include "general/rangedexport.h"

#include <korv/string.h>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IBookmark;
class IHyperLink;
class ITextPosition;
} // namespace Text

namespace Quillex
{
class IImageFetcher;
}

namespace Html
{
class CHtmlPictureFolder;
class CImageTagStorage;
class CStandaloneTagStorage;
class CTagStorage;

// The text as UTF-8 bytes, straight into the archive.
void WriteHtml(Korv::CArchive& ar, const Korv::CUnicodeString& text);

// What the stored-tag exporter needs of the export: the open kept tags that format the text.
class IOpenTagList
{
public:
    virtual ~IOpenTagList() = default;
    virtual void PushOpenTag(CTagStorage* tag) = 0;
    // The last occurrence goes; a tag that is not open is an internal error.
    virtual void PopOpenTag(CTagStorage* tag) = 0;
};

// An A element; a target that may not be exported (a script link) writes the text alone.
class CHyperlinkExporter : public Quillex::CRangedExporter
{
public:
    explicit CHyperlinkExporter(Text::IHyperLink* link);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

private:
    Text::IHyperLink* m_link;
    bool m_written = false;
};

// A SPAN with the bookmark's name as its id.
class CBookmarkExporter : public Quillex::CRangedExporter
{
public:
    explicit CBookmarkExporter(Text::IBookmark* bookmark);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

private:
    Text::IBookmark* m_bookmark;
};

// A kept inline tag, its alt and title taken from their aux strings when those hold text.
class CStoredTagExporter : public Quillex::CRangedExporter
{
public:
    CStoredTagExporter(CTagStorage* tag, Text::ITextPosition* position, IOpenTagList* openTags);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }
    Korv::CUnicodeString GetAttributesText() const;

private:
    CTagStorage* m_tag;
    Korv::CPtr<Text::ITextPosition> m_position;
    IOpenTagList* m_openTags;
};

// Kept markup written back as it stood.
class CStandAloneTagExporter : public Quillex::CRangedExporter
{
public:
    explicit CStandAloneTagExporter(CStandaloneTagStorage* tag);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return true; }

private:
    CStandaloneTagStorage* m_tag;
};

// A kept IMG start tag with its alt and title refreshed from their aux strings.
class CImageTagExporter : public Quillex::CRangedExporter
{
public:
    CImageTagExporter(CImageTagStorage* tag, Text::ITextPosition* position);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return true; }
    Korv::CUnicodeString GetTagText() const;

private:
    CImageTagStorage* m_tag;
    Korv::CPtr<Text::ITextPosition> m_position;
};

// Any other picture: an img element and its file in the page's picture folder. Without a folder
// (clipboard HTML), or when the picture cannot be written, the element is left out and the
// warning hook hears why.
class CImageExporter : public Quillex::CRangedExporter
{
public:
    CImageExporter(Quillex::IImageFetcher* picture, CHtmlPictureFolder* folder);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return true; }

    // The type the picture is saved in, 0 when it cannot be saved: PNG, GIF, JPEG and BMP files
    // as they are, TIFF as TIFF, device-independent bitmaps and WMF as BMP.
    static int GetSaveType(int imageType);
    // The element "<" + name, src, width and height, "/>". With writeFile the picture's file goes
    // into the folder (none is a user exception) and src names it; without, src is empty and no
    // file is written. Empty for a picture that cannot be saved.
    static Korv::CUnicodeString BuildElement(Quillex::IImageFetcher* picture, CHtmlPictureFolder* folder,
                                             const Korv::CUnicodeString& name, bool writeFile);

private:

    Quillex::IImageFetcher* m_picture;
    CHtmlPictureFolder* m_folder;
};

// The exporter the object's class calls for, or null: hyperlinks, bookmarks, kept tags, kept
// stand-alone markup, kept IMG tags (before other pictures), pictures.
std::unique_ptr<Quillex::CRangedExporter> CreateHtmlRangedExporter(Korv::IObject* object,
                                                                   Text::ITextPosition* position,
                                                                   IOpenTagList* openTags,
                                                                   CHtmlPictureFolder* pictures);

// The index just after "name=" in a raw start tag, quoted stretches skipped; -1 when absent. A
// quote never closed ends the scan at the end of the text.
int FindRawAttributeValue(const Korv::CUnicodeString& text, const Korv::CUnicodeString& name);
// Puts the value in at the index FindRawAttributeValue gave: between the quotes of a quoted
// value, else in double quotes in place of the characters up to the next space or ">".
Korv::CUnicodeString ReplaceRawAttributeValue(const Korv::CUnicodeString& text, int index,
                                              const Korv::CUnicodeString& value);
} // namespace Html
