/*
 * Fills both filter collections once, on construction, and answers detection from the text
 * collection alone.
 */
#include "library/quillexentry.h"

#include "general/formatdetector.h"

namespace Quillex
{
CQuillex::CQuillex()
    : m_textFilters(new CTextFormatFilterCollection), m_metadataFilters(new CMetadataFormatFilterCollection)
{
    m_textFilters->AddFilters(GetTextFilterSlots());
    m_metadataFilters->AddFilters(GetMetadataFilterSlots());
}

ITextFormatFilter* CQuillex::DetectFilter(const Korv::CUnicodeString& path) const
{
    // The detector lives for this one call; metadata filters take no part.
    return CFormatDetector(m_textFilters.Get()).DetectFilter(path);
}
} // namespace Quillex
