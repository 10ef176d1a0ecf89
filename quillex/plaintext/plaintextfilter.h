// The plain text filter "PlainTextFilter": text files of any common encoding into a document,
// one paragraph per line, and documents out as UTF-16LE text; also clipboard text in an open
// file, and previews.
#pragma once

#include <quillex/filters.h>
#include <quillex/plaintext.h>

namespace Quillex
{
class CPlainTextFilterParameters : public IPlainTextFilterParameters
{
public:
    void SetCodePage(int codePage) override { m_codePage = codePage; }
    int GetCodePage() const override { return m_codePage; }

private:
    int m_codePage = -1;
};

class CPlainTextFilter : public ITextFormatFilter, public IClipboardFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;

    // A cancel (progress answering false) raises the user exception. Cancelled while splitting,
    // the body is left empty; while building paragraphs, the main body is a new empty one.
    void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;
    // Writes through a temporary file: a failed or cancelled export leaves the target as it was.
    void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                Korv::IObject* parameters) override;

    // The file is read from its beginning.
    void ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                        Korv::IObject* parameters) override;
    // The text without a byte-order mark, then a terminating zero character.
    void ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                      Korv::IObject* parameters) override;

    // Every line of the first maxLength characters (-1: all) followed by CR LF.
    Korv::CUnicodeString GetPlainTextPreview(const Korv::CUnicodeString& path, int maxLength,
                                             Korv::IObject* parameters) const;
};

constexpr const char16_t* plainTextFilterName = u"PlainTextFilter";
Korv::CPtr<ITextFormatFilter> CreatePlainTextFilter();
// The preview reader's row of "PlainTextFilter".
Korv::CUnicodeString ReadPlainTextPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject* parameters);

void RegisterPlainTextClasses();
void UnregisterPlainTextClasses();
} // namespace Quillex
