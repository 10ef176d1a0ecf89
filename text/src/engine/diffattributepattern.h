// The answer to a comparison of the formatting of two places: what each has that the other
// lacks, as two attribute patterns bound to the same validation callback.
#pragma once

#include "engine/attributepattern.h"

#include <text/pattern.h>

namespace Text
{
class TEXT_API CDiffAttributePattern : public virtual IDiffAttributePattern
{
public:
    // Both must be bound to the same callback (internal error otherwise).
    CDiffAttributePattern(const CAttributePattern& first, const CAttributePattern& second);

    IAttributePattern* GetFirstOnly() const override { return m_firstOnly.Get(); }
    IAttributePattern* GetSecondOnly() const override { return m_secondOnly.Get(); }

private:
    Korv::CPtr<CAttributePattern> m_firstOnly;
    Korv::CPtr<CAttributePattern> m_secondOnly;
};
} // namespace Text
