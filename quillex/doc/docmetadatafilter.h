// "DocMetadataFilter": the properties of a Word binary file, read by the .doc module's own reader.
#pragma once

#include "metadata/metadataformatfilter.h"

namespace Quillex
{
// "DocMetadataFilter": tests, names and lists files as the Word binary text filter does.
class CDocMetadataFormatFilter : public CReadOnlyMetadataFormatFilter
{
public:
    Korv::CUnicodeString GetName() const override;
    bool CanReadFile(const Korv::CUnicodeString& path) const override;
    Korv::CUnicodeString GetDisplayName() const override;
    Korv::CUnicodeString GetDefaultExtension() const override;
    void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const override;
    Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) override;
};

constexpr const char16_t* docMetadataFilterName = u"DocMetadataFilter";
Korv::CPtr<IMetadataFormatFilter> CreateDocMetadataFilter();
} // namespace Quillex
