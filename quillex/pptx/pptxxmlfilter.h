// "PptxXmlFilter": PresentationML presentations in the single-file XML form.
#pragma once

#include "pptx/pptxfilter.h"

namespace Quillex
{
class CPptxXmlFilter : public CPptxFilterBase
{
public:
    Korv::CUnicodeString GetName() const override;
    // Not a zip package, and a single-file package whose main part is a presentation (a slide
    // show in this form is not taken).
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    bool WritesText() const override { return true; }
    // Appends "xml".
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;

protected:
    int GetPackageKind() const override;
};

Korv::CPtr<ITextFormatFilter> CreatePptxXmlFilter();
} // namespace Quillex
