// The plain-text import of an HTML page: text nodes become text, and by the mode line breaks in
// the text and block elements become paragraph breaks. No styles, tables, lists or kept markup.
// Also the loading that both libxml2 HTML imports share: the file decoded (a byte-order mark
// first, then the code page), passed through the HTML input guard and parsed.
#pragma once

#include <libxmlandwrapper/htmlitem.h>

#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

#include <memory>

class IProgressCallback;

namespace Quillex
{
class CTextTreeWriter;
}
namespace Text
{
class ITextDocument;
}

namespace HtmlOnLibxml
{
// The whole file from its start: UTF-16 by its mark (an odd length is ERR_BAD_TEXT_FILE), UTF-8
// by its mark, else the code page; NUL characters become spaces.
Korv::CUnicodeString LoadTextFile(Korv::CBaseFile& file, int codePage);
bool ReadUtf16Text(Korv::CBaseFile& file, Korv::CUnicodeString& text);
bool ReadUtf8BomText(Korv::CBaseFile& file, Korv::CUnicodeString& text);
Korv::CUnicodeString ReadCodePageText(Korv::CBaseFile& file, int length, int codePage);
// Every "\t\t" made "\t" until none is left.
void CollapseDoubledTabs(Korv::CUnicodeString& text);
// Tab, line feed, carriage return and form feed as one space per run of them.
void CollapseWhitespace(Korv::CUnicodeString& text);

// Decodes the file (codePage 0: detected as the HTML filter detects it, declarations that the
// bytes belie passed over), applies the HTML input guard (ERR_QLX_FILE_CORRUPT for too many
// open tags) and parses the page as UTF-8.
void LoadHtmlPage(Korv::CBaseFile& file, int codePage, CHtmlDocument& page);

class CHtmlOnLibxmlPlainTextImporter
{
public:
    // A null document is an internal error; the code page is always detected.
    CHtmlOnLibxmlPlainTextImporter(Text::ITextDocument* document, Korv::CBaseFile* file, int codePage,
                                   IProgressCallback* progress);
    virtual ~CHtmlOnLibxmlPlainTextImporter();
    CHtmlOnLibxmlPlainTextImporter(const CHtmlOnLibxmlPlainTextImporter&) = delete;
    CHtmlOnLibxmlPlainTextImporter& operator=(const CHtmlOnLibxmlPlainTextImporter&) = delete;

    // mode 1: text split at line breaks, element names ignored; 2: block elements start a
    // paragraph, br a line separator, whitespace collapsed; 3: as 2, text split at line breaks.
    // A cancel leaves the document with an empty main body and raises the user exception.
    void Import(int mode);

private:
    void ImportNodes(const CHtmlItem& root);
    void BreakAtTag(const CHtmlItem& element);
    void StartParagraph();
    void AppendLineBreak();
    void ImportText(const CHtmlItem& textNode);
    void ReportProgress(int counter);

    Korv::CPtr<Text::ITextDocument> m_document;
    Korv::CBaseFile* m_file;
    int m_codePage = 0;
    IProgressCallback* m_progress;
    int m_mode = 0;
    std::unique_ptr<Quillex::CTextTreeWriter> m_writer;
    int m_total = 0;
};

// The 41 element names of the plain-text modes 2 and 3: "br" a line separator, the others a
// new paragraph.
void InitPlainTextBlockTags();
void TermPlainTextBlockTags();
} // namespace HtmlOnLibxml
