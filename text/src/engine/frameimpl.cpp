#include "engine/frameimpl.h"

#include "format/stylecollection.h"

namespace Text
{
void CFrame::CreateStyleCollection()
{
    m_styles = Korv::CPtr<IStyleCollection>(new CStyleCollection());
}

IStyleCollection* CFrame::GetEnclosingStyleCollection() const
{
    return m_styles ? m_styles.Get() : CBlock::GetEnclosingStyleCollection();
}
} // namespace Text
