// Turns a stretch of a loaded page into the blocks, paragraphs and text of a document: the walk
// drives one tag importer per element of the HTML namespace, text goes to the current paragraph;
// afterwards the frames' pages are loaded, the document is normalised and every paragraph is
// marked as coming from the source.
#pragma once

#include "htmlfilter/htmltag.h"

#include <html/htmlpage.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <vector>

class IProgressCallback;

namespace Text
{
class ITextDocument;
}

namespace Quillex
{
class CTextTreeWriter;
}

namespace Html
{
class CStyleIndex;

inline constexpr const char16_t* htmlTagListName = u"ZVK.Qlx.Html.TagList";
inline constexpr const char16_t* implicitParagraphMarkName = u"ZVK.Qlx.Html.ImplicitParagraphMark";
inline constexpr const char16_t* frameSourceName = u"ZVK.Qlx.Html.FrameSource";

// Elements nested deeper than this take no importer; their text still comes.
inline constexpr int maxImportedDepth = 256;
// Frames load pages this many frames deep at most.
inline constexpr int maxFrameDepth = 8;

// Which frame pages an import may load: only pages inside the first page's folder, never one
// that is being imported already, at most maxFrameDepth deep.
struct CFrameLoading
{
    Korv::CUnicodeString folder;                // with its trailing "/"
    std::vector<Korv::CUnicodeString> openPages; // the pages being imported, outermost first
};

class CHtmlMarkupImporter
{
public:
    // frames null: no frame page is loaded (clipboard imports). table null: the module's table.
    CHtmlMarkupImporter(const HtmlEngine::CPage* page, Text::ITextDocument* document, const Korv::CUnicodeString& path,
                        IProgressCallback* progress, CFrameLoading* frames = nullptr,
                        const CHtmlTagTable* table = nullptr);
    ~CHtmlMarkupImporter();
    CHtmlMarkupImporter(const CHtmlMarkupImporter&) = delete;
    CHtmlMarkupImporter& operator=(const CHtmlMarkupImporter&) = delete;

    // The steps [begin, end) of the page's walk; -1 for the start and the end of the page. A
    // stretch without steps imports nothing.
    void Import(int begin = -1, int end = -1);
    // The walk passes the element over as if it were not in the page (the clipboard markers).
    void RemoveElement(int sourceIndex) { m_removed.push_back(sourceIndex); }

private:
    void Init();
    void Walk(int begin, int end);
    void Step(const HtmlEngine::CMarkupEvent& event);
    void LoadFrames();
    void MarkParagraphs();
    CHTMLTagImporter* CreateTagImporter(const CTagImportContext& context);
    CHTMLTagImporter* FindOpenImporter(int sourceIndex);
    void CloseImportersAbove(int sourceIndex);
    void RemoveImporters(int sourceIndex);

    const HtmlEngine::CPage* m_page;
    Korv::CPtr<Text::ITextDocument> m_document;
    const CHtmlTagTable* m_table;
    Korv::CUnicodeString m_path;
    std::vector<std::unique_ptr<CHTMLTagImporter>> m_openImporters; // the innermost last
    std::unique_ptr<Quillex::CTextTreeWriter> m_writer;
    std::unique_ptr<CStyleIndex> m_styleIndex;
    CHTMLImporter_FrameSet* m_frameSet = nullptr;
    IProgressCallback* m_progress;
    CFrameLoading* m_frames;
    // The page's folder, for the pictures beside it; empty for a page from the clipboard.
    Korv::CUnicodeString m_pictureFolder;
    std::vector<int> m_removed;
};
} // namespace Html
