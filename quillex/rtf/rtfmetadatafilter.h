// "RtfMetadataFilter": the RTF info group of a file as metadata, with the RTF text filter's file
// test, display name and extensions.
#pragma once

#include "metadata/metadataformatfilter.h"

namespace Quillex
{
class CRtfMetadataFormatFilter : public CReadOnlyMetadataFormatFilter
{
public:
    CRtfMetadataFormatFilter();
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) override;

private:
    // The text filter whose test, names and extensions these are.
    Korv::CPtr<ITextFormatFilter> m_textFilter;
};

constexpr const char16_t* rtfMetadataFilterName = u"RtfMetadataFilter";
Korv::CPtr<IMetadataFormatFilter> CreateRtfMetadataFilter();
} // namespace Quillex
