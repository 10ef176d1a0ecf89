// "HtmlFilter": imports an HTML page, or clipboard HTML held in an open file, into a text document
// and attaches the HTML document information; exports a document as one page with its pictures
// beside it, or as clipboard HTML.
#pragma once

#include <quillex/filters.h>

#include <korv/archive.h>
#include <korv/file.h>

#include <cstdint>
#include <korv/string.h>

namespace Quillex
{
class CHTMLFilter : public ITextFormatFilter, public IClipboardFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }
    // Appends "html", then "htm".
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;

    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    void ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                        Korv::IObject* parameters) override;
    void ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                      Korv::IObject* parameters) override;
};

constexpr const char16_t* htmlFilterName = u"HtmlFilter";
Korv::CPtr<ITextFormatFilter> CreateHtmlFilter();
} // namespace Quillex

namespace Html
{
class CHtmlDomTree;

// The clipboard HTML format of the tree: the 92-byte header of offsets, the page, and the body's
// content between the fragment markers. The file must stand at its start.
void WriteClipboardHtml(CHtmlDomTree& tree, Korv::CBaseFile& file, IProgressCallback* progress);
// The clipboard header's four offset lines, 92 bytes with their CR LF ends, at the archive's
// position (anything else written is an internal error).
void WriteClipboardHeader(Korv::CArchive& ar, std::int64_t startHtml, std::int64_t endHtml, std::int64_t startFragment,
                          std::int64_t endFragment);
// The HTML stretch of clipboard data, from the file's position: the page offsets, or the fragment
// offsets when StartHTML is -1. ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT for anything else.
Korv::CUnicodeString ReadClipboardHtml(Korv::CBaseFile& file);
// The text after the first occurrence of the key up to the next CR or LF.
Korv::CString ReadClipboardHeaderValue(const Korv::CString& data, const Korv::CString& key);
} // namespace Html
