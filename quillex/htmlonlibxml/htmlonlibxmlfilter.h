// "HtmlOnLibxmlFilter": the HTML filter on libxml2, which the host may put in place of
// "HtmlFilter". Imports a page (in full, or as plain paragraphs by its parameters) or clipboard
// HTML held in a file; exports a document as one page with its pictures, or as clipboard HTML.
#pragma once

#include "general/documentinfo.h"
#include "htmlfilter/htmlfilter.h"

#include <quillex/filters.h>
#include <quillex/htmlonlibxml.h>

#include <korv/file.h>
#include <korv/string.h>

namespace HtmlOnLibxml
{
inline constexpr const char16_t* parametersClassName = u"Quillex.HtmlOnLibxmlFilterParameters";
inline constexpr const char16_t* documentInfoClassName = u"ZVK.Qlx.HtmlOnLibxml.HtmlDocumentInfoClass";

class CHtmlOnLibxmlFilterParameters : public Quillex::IHtmlOnLibxmlFilterParameters
{
public:
    void SetParseInlineStyles(bool parse) override { m_parseInlineStyles = parse; }
    bool GetParseInlineStyles() const override { return m_parseInlineStyles; }
    void SetPlainTextMode(int mode) override { m_plainTextMode = mode; }
    int GetPlainTextMode() const override { return m_plainTextMode; }
    void SetPictureExport(bool writePictureFiles, const Korv::CUnicodeString& pictureFolder) override;
    bool GetPictureExport(Korv::CUnicodeString& pictureFolder) const override;

private:
    bool m_parseInlineStyles = false;
    int m_plainTextMode = 0;
    bool m_writePictureFiles = true;
    Korv::CUnicodeString m_pictureFolder;
};

// Answers "HtmlFilter", as the page came from HTML whichever filter read it; the aux bodies of a
// block or position are this import's aux strings.
class CHtmlOnLibxmlDocumentInfo : public Quillex::CDocumentInfo
{
public:
    CHtmlOnLibxmlDocumentInfo() : Quillex::CDocumentInfo(Quillex::htmlFilterName) {}
    // A null block is an internal error.
    void GetBlockAuxBodies(Text::IBlock* block, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const override;
    void GetAnchoredAuxBodies(Text::ITextPosition* position, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                              Text::IAttributePattern* pattern) const override;
    void Serialize(Korv::CArchive& ar) override;
};
} // namespace HtmlOnLibxml

namespace Quillex
{
class CHtmlOnLibxmlFilter : public ITextFormatFilter, public IClipboardFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    // By the extension alone: "html" or "htm" in any case.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }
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

constexpr const char16_t* htmlOnLibxmlFilterName = u"HtmlOnLibxmlFilter";
Korv::CPtr<ITextFormatFilter> CreateHtmlOnLibxmlFilter();
} // namespace Quillex

namespace HtmlOnLibxml
{
void RegisterHtmlOnLibxmlFilterClasses();
void UnregisterHtmlOnLibxmlFilterClasses();
} // namespace HtmlOnLibxml
