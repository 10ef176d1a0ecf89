// The import of an HTML file, or of clipboard HTML held in a file: the page is loaded, the
// stretch to import chosen (the whole page, or the marked fragment widened to its formatting
// context) and walked into the document.
#pragma once

#include "htmlfilter/htmltag.h"

#include <html/htmlpage.h>

#include <korv/exception.h>
#include <korv/object.h>
#include <korv/string.h>

class IProgressCallback;

namespace Text
{
class ITextDocument;
}

namespace Html
{
inline constexpr Korv::CError ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT{u"ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT"};

// The clipboard fragment: the steps after the start marker up to the end marker.
struct CClipboardFragment
{
    int begin = -1;
    int end = -1;
    int startMarker = -1; // source indexes of the two comments, which are not imported
    int endMarker = -1;
};

// The first "<!--StartFragment-->" and the first "<!--EndFragment-->" comment of the page, each
// wherever it stands; ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT without both.
CClipboardFragment FindClipboardFragment(const HtmlEngine::CPage& page);
// Moves the fragment's ends outward over the formatting elements that contain its start, a whole
// list or table around it, and stops at a list item or a table cell.
void WidenFragmentToContext(const HtmlEngine::CPage& page, CClipboardFragment& fragment);

class CHTMLImporter
{
public:
    // table null: the module's tag table.
    CHTMLImporter(const Korv::CUnicodeString& path, Text::ITextDocument* document, bool clipboard,
                  IProgressCallback* progress, const CHtmlTagTable* table = nullptr);
    // A cancel leaves the document with an empty main body, and the user exception goes on.
    void Import();

private:
    Korv::CUnicodeString m_path;
    Korv::CPtr<Text::ITextDocument> m_document;
    bool m_clipboard;
    IProgressCallback* m_progress;
    const CHtmlTagTable* m_table;
};

} // namespace Html
