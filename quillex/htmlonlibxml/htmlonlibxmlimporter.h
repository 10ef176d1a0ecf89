// The full import of an HTML page through libxml2: the file decoded and parsed, the document's
// main body replaced, and the page walked depth first (without recursion) into blocks, text,
// styles and kept markup by the tag importers.
#pragma once

#include "general/progresscallbacks.h"
#include "htmlonlibxml/htmlonlibxmlstylecollection.h"

#include <libxmlandwrapper/htmlitem.h>

#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <vector>

class IProgressCallback;

namespace Quillex
{
class CTextTreeWriter;
class IHtmlOnLibxmlFilterParameters;
} // namespace Quillex
namespace Text
{
class ITextDocument;
}

namespace HtmlOnLibxml
{
inline constexpr const char16_t* importMarkAttributeName = u"HtmlOnLibxmlImportMark";
// Elements nested deeper than this take no importer; their text is still imported.
inline constexpr int maxImportedDepth = 256;

class CTextInstructionsStack
{
public:
    // collapsesWhitespace passes down: once an element keeps whitespace, all inside it do.
    void Push(bool importsText, bool collapsesWhitespace);
    void Pop();
    bool IsEmpty() const { return m_items.empty(); }
    bool ImportsText() const { return !m_items.empty() && m_items.back().importsText; }
    bool CollapsesWhitespace() const { return !m_items.empty() && m_items.back().collapsesWhitespace; }

private:
    struct CItem
    {
        bool importsText;
        bool collapsesWhitespace;
    };
    std::vector<CItem> m_items;
};

class CHtmlOnLibxmlImporter
{
public:
    // A null document is an internal error. codePage 0 detects it; pageFolder is the only folder
    // whose pictures the import reads (empty: none).
    CHtmlOnLibxmlImporter(Text::ITextDocument* document, Korv::CBaseFile* file, int codePage,
                          IProgressCallback* progress, const Korv::CUnicodeString& pageFolder = {});
    virtual ~CHtmlOnLibxmlImporter();
    CHtmlOnLibxmlImporter(const CHtmlOnLibxmlImporter&) = delete;
    CHtmlOnLibxmlImporter& operator=(const CHtmlOnLibxmlImporter&) = delete;

    // Without parameters style elements and "style" attributes are read. A cancel leaves the
    // document with an empty main body and raises the user exception.
    void Import(Quillex::IHtmlOnLibxmlFilterParameters* parameters);

private:
    void Walk(const CHtmlItem& root);
    void ReportProgress(int nodeNumber);
    void ImportText(const CHtmlItem& textNode);
    void AttachImportMark();

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CBaseFile* m_file;
    int m_codePage;
    // The walk reports through the scope, so that the loops without a callback of their own (gathering
    // the style sheets) ask with the percent last shown.
    QlxUtils::CCancelScope m_cancel;
    IProgressCallback* m_progress;
    Korv::CUnicodeString m_pageFolder;
    std::unique_ptr<Quillex::CTextTreeWriter> m_writer;
    std::unique_ptr<CHtmlOnLibxmlStyleCollection> m_styles;
    CTextInstructionsStack m_instructions;
};
} // namespace HtmlOnLibxml
