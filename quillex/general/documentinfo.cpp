/*
 * Archives the filter name behind a version number, with one function for both storing and
 * loading.
 */
#include "general/documentinfo.h"

#include <korv/archive.h>

namespace Quillex
{
Korv::CUnicodeString CDocumentInfo::GetSheetName(Text::IBlock*) const
{
    KORV_INTERNAL_ERROR();
}

void CDocumentInfo::Serialize(Korv::CArchive& ar)
{
    ar.SerializeVersion(0);
    if (ar.IsStoring())
        ar << m_filterName;
    else
        ar >> m_filterName;
}
} // namespace Quillex
