// The export of the libxml2 HTML filter: one walk over the block tree, each block written by a
// block exporter as its kept tag (or a default one), its children, and its end tag, with one line
// per block outside pre elements; paragraphs write their text in runs with inline CSS and the
// markup of the objects over their characters.
#pragma once

#include "htmlonlibxml/htmlonlibxmlstorages.h"

#include "general/listlabelcounter.h"
#include "general/rangedexport.h"

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <unordered_set>
#include <vector>

class IProgressCallback;

namespace Korv
{
class CArchive;
}
namespace Text
{
class IBlock;
class ITextDocument;
class ITextPosition;
} // namespace Text
namespace Html
{
class CForeignStories;
class CHtmlPictureFolder;
} // namespace Html

namespace HtmlOnLibxml
{
// Element content: escaped as HTML II escapes it. Inside pre (escape false) too, so that kept
// text never becomes markup, with line separators as carriage returns instead of BR.
Korv::CUnicodeString EscapeLibxmlText(bool escape, const Korv::CUnicodeString& text);
// The tag's name in upper case equals "TR"; false without a tag.
bool IsRowTag(const CHtmlOnLibxmlTagStorage* tag);

class CHtmlOnLibxmlBlockExporter
{
public:
    CHtmlOnLibxmlBlockExporter(Text::IBlock* block, CHtmlOnLibxmlTagStorage* keptTag);
    virtual ~CHtmlOnLibxmlBlockExporter() = default;
    CHtmlOnLibxmlBlockExporter(const CHtmlOnLibxmlBlockExporter&) = delete;
    CHtmlOnLibxmlBlockExporter& operator=(const CHtmlOnLibxmlBlockExporter&) = delete;

    // Switches layout off inside a kept pre or xmp.
    virtual void WriteStart(Korv::CArchive& ar, bool& layout);
    virtual void WriteEnd(Korv::CArchive& ar);
    virtual Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() { return {}; }

    Text::IBlock* block;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> tag;
    bool kept;
    bool row;
};

class CHtmlOnLibxmlTableExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    using CHtmlOnLibxmlBlockExporter::CHtmlOnLibxmlBlockExporter;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() override;
    void WriteEnd(Korv::CArchive& ar) override;
    // Rows open before a cell of a new grid row and close after a cell that reaches the last
    // column.
    void BeginCell(Text::IBlock* cell, Korv::CArchive& ar);
    void EndCell(Text::IBlock* cell, Korv::CArchive& ar);

    int currentRow = -1;
};

// The objects over a paragraph's characters: kept inline tags, comments and CDATA, hyperlinks,
// bookmarks and pictures.
class CHtmlOnLibxmlParagraphExporter;
class CHtmlOnLibxmlRangedExportersFactory : public Quillex::IRangedExporterFactory
{
public:
    CHtmlOnLibxmlRangedExportersFactory(CHtmlOnLibxmlParagraphExporter* paragraph, bool writePictureFiles,
                                        Html::CHtmlPictureFolder* pictures);
    std::unique_ptr<Quillex::CRangedExporter> CreateExporter(Korv::IObject* object,
                                                             Text::ITextPosition* place) override;

private:
    CHtmlOnLibxmlParagraphExporter* m_paragraph;
    bool m_writePictureFiles;
    Html::CHtmlPictureFolder* m_pictures;
};

class CHtmlOnLibxmlParagraphExporter : public CHtmlOnLibxmlBlockExporter
{
public:
    CHtmlOnLibxmlParagraphExporter(Text::IBlock* block, CHtmlOnLibxmlTagStorage* keptTag, bool writePictureFiles,
                                   Html::CHtmlPictureFolder* pictures);
    void WriteStart(Korv::CArchive& ar, bool& layout) override;
    Korv::CPtr<CHtmlOnLibxmlTagStorage> CreateDefaultTag() override;

    // What the open kept inline elements give: no CSS of the runs'.
    Text::CCharFormat baseFormat;
    // The kept inline elements of the page that a paragraph before has written a piece of; null
    // when no one keeps count.
    std::unordered_set<const CHtmlOnLibxmlTagStorage*>* writtenElements = nullptr;
    // The notes and comments of another importer's document, whose references link to them.
    const Html::CForeignStories* stories = nullptr;

private:
    void WriteRun(Korv::CArchive& ar, Text::ITextPosition* start, Text::ITextPosition* end, bool escape);

    bool m_writePictureFiles;
    Html::CHtmlPictureFolder* m_pictures;
};

class CHtmlOnLibxmlExporter
{
public:
    // pictures: where picture files go; null writes none (every picture gets an empty src).
    CHtmlOnLibxmlExporter(Text::ITextDocument* document, Korv::CArchive& ar, IProgressCallback* progress,
                          bool writePictureFiles, Html::CHtmlPictureFolder* pictures);
    ~CHtmlOnLibxmlExporter();
    CHtmlOnLibxmlExporter(const CHtmlOnLibxmlExporter&) = delete;
    CHtmlOnLibxmlExporter& operator=(const CHtmlOnLibxmlExporter&) = delete;
    void Run();

private:
    std::unique_ptr<CHtmlOnLibxmlBlockExporter> CreateBlockExporter(Text::IBlock* block);
    // The block and what it holds; at the main body of another importer's document also its
    // header first and its notes, comments and footer last.
    void ExportBlocks(Text::IBlock* root, int level, bool main);
    // The blocks of an aux body inside the markup around them.
    void ExportStory(Text::IBlock* story, const Korv::CUnicodeString& start, const Korv::CUnicodeString& end);
    void ExportStoriesAtEnd();

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CArchive& m_ar;
    bool m_writePictureFiles;
    Html::CHtmlPictureFolder* m_pictures;
    // The open tables, innermost last.
    std::vector<CHtmlOnLibxmlTableExporter*> m_tables;
    std::unordered_set<const CHtmlOnLibxmlTagStorage*> m_writtenElements;
    // The labels of the lists as a reader counts them, asked for as the page is written.
    Quillex::CListLabelCounter m_listLabels;
    // Whether another importer made the document: a page this filter read keeps its own head,
    // notes and all in its markup.
    bool m_foreign = false;
    // Null without notes, comments, header or footer of another importer.
    std::unique_ptr<Html::CForeignStories> m_stories;
};
} // namespace HtmlOnLibxml
