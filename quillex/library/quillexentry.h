// The entry object "Quillex.1": the two filter collections and format detection.
#pragma once

#include "general/filtercollections.h"

namespace Quillex
{
class CQuillex : public IQuillex
{
public:
    // Both collections with every filter that is built, in their fixed order.
    CQuillex();
    ITextFormatFilterCollection* GetTextFormatFilters() const override { return m_textFilters.Get(); }
    ITextFormatFilter* DetectFilter(const Korv::CUnicodeString& path) const override;
    IMetadataFormatFilterCollection* GetMetadataFormatFilters() const override { return m_metadataFilters.Get(); }

private:
    Korv::CPtr<CTextFormatFilterCollection> m_textFilters;
    Korv::CPtr<CMetadataFormatFilterCollection> m_metadataFilters;
};
} // namespace Quillex
