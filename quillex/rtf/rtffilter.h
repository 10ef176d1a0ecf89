// "RtfFilter": recognises RTF files and imports a file or clipboard content held in an open file
// into a text document, with the RTF document information attached afterwards.
#pragma once

#include <quillex/filters.h>

namespace Quillex
{
class CRtfFilter : public ITextFormatFilter, public IClipboardFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    // The content decides, not the extension.
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    bool CanExportDocumentFrom(const Korv::CUnicodeString&) const override { return true; }
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }
    // Appends; what the array held stays.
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

constexpr const char16_t* rtfFilterName = u"RtfFilter";
Korv::CPtr<ITextFormatFilter> CreateRtfFilter();
} // namespace Quillex
