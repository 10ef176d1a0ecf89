/*
 * Builds the two halves of a comparison by running the same difference twice with the arguments
 * swapped.
 */
#include "engine/diffattributepattern.h"

namespace Text
{
namespace
{
// Runs in the first initializer, so a callback mismatch is caught before either pattern is made.
IPatternValidateCallback* SharedCallback(const CAttributePattern& first, const CAttributePattern& second)
{
    KORV_ASSERT(first.GetValidateCallback() == second.GetValidateCallback());
    return first.GetValidateCallback();
}
} // namespace

CDiffAttributePattern::CDiffAttributePattern(const CAttributePattern& first, const CAttributePattern& second)
    : m_firstOnly(new CAttributePattern(SharedCallback(first, second))),
      m_secondOnly(new CAttributePattern(first.GetValidateCallback()))
{
    m_firstOnly->FillDifference(first, second);
    m_secondOnly->FillDifference(second, first);
}
} // namespace Text
