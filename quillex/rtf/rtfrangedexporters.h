// The RTF markup of objects over a range or at one character: hyperlinks as HYPERLINK fields,
// bookmarks, Word-family fields with code and result, and what an import kept (marks,
// destinations, pictures) written back as it was read; any other picture as a "\pict" group.
#pragma once

#include "general/imagefetcher.h"
#include "word/wordforeignstories.h"
#include "general/rangedexport.h"

#include <korv/string.h>

#include <cstdint>

namespace Text
{
class IHyperLink;
class ITextDocument;
} // namespace Text

namespace Quillex
{
class CFieldStorage;
}

namespace Rtf
{
class CPictureStorage;

class CHyperlinkExporter : public Quillex::CRangedExporter
{
public:
    explicit CHyperlinkExporter(Text::IHyperLink* link);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

private:
    Korv::CUnicodeString m_target;
    std::int64_t m_resultStart = -1;
};

class CBookmarkExporter : public Quillex::CRangedExporter
{
public:
    CBookmarkExporter(Korv::IObject* bookmark, Korv::CUnicodeString name);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }

private:
    Korv::CUnicodeString m_name;
};

class CFieldExporter : public Quillex::CRangedExporter
{
public:
    explicit CFieldExporter(Korv::IObject* field);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }

    // Each U+FFFC of the text stands for the next embedded object, written whole; answers the
    // index after the last one written.
    int WriteFieldText(Korv::CArchive& ar, const Korv::CUnicodeString& text, int firstObject);

private:
    Quillex::CFieldStorage* Field() const;
};

class CStoredBookmarkExporter : public Quillex::CRangedExporter
{
public:
    using CRangedExporter::CRangedExporter;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }
};

// The range of another importer's comment, as an annotation-reference mark named as the comment's
// "atnref" names it (Quillex::GetCommentRangeName).
class CCommentRangeExporter : public Quillex::CRangedExporter
{
public:
    CCommentRangeExporter(Korv::IObject* object, const Quillex::CWordStoryMark& mark)
        : CRangedExporter(object), m_name(Quillex::GetCommentRangeName(mark))
    {
    }
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return false; }

private:
    Korv::CUnicodeString m_name;
};

class CDestinationExporter : public Quillex::CRangedExporter
{
public:
    using CRangedExporter::CRangedExporter;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool MustNest() override { return true; }
};

class CPictureExporter : public Quillex::CRangedExporter
{
public:
    CPictureExporter(Korv::IObject* picture, Text::ITextDocument* document);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }

private:
    Text::ITextDocument* m_document;
};

class CImageExporter : public Quillex::CRangedExporter
{
public:
    using CRangedExporter::CRangedExporter;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive&) override {}
    bool MustNest() override { return false; }
};

class CRangedExporterFactory : public Quillex::IRangedExporterFactory
{
public:
    std::unique_ptr<Quillex::CRangedExporter> CreateExporter(Korv::IObject* object,
                                                             Text::ITextPosition* position) override;
};

// The one factory of every RTF export; made at start-up.
CRangedExporterFactory* GetRangedExporterFactory();
void AddRangedExporterFactory();
void RemoveRangedExporterFactory();

// The kept bytes with a cut WordArt text filled in from the document.
void WritePictureBytes(CPictureStorage* picture, Text::ITextDocument* document, Korv::CArchive& ar);
// The type a picture is written in: its own where RTF has a keyword, PNG for GIF and BMP, JPEG
// for TIFF, 0 (not written) otherwise.
int GetExportImageType(Quillex::IImageFetcher* picture);
} // namespace Rtf
