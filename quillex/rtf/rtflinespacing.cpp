/*
 * Translates line spacing between the pair of kind and value and a block format's rule, measure
 * and mask bit, in both directions.
 */
#include "rtf/rtflinespacing.h"

#include "general/texttools.h"

#include <korv/exception.h>

namespace Rtf
{
void SetLineSpacing(Text::CBlockFormat& format, int kind, int value)
{
    if (kind == 0)
    {
        format.Mask &= ~Text::bfLineSpacing;
        return;
    }
    if (kind < 1 || kind > 3)
        KORV_INTERNAL_ERROR();
    // Kind 1 shares the exact rule with kind 3 and differs by its unit: kind 1 with 360 is stored
    // as 360 of 240 parts, 1.5 lines. GetLineSpacing tries that unit before it looks at the rule.
    format.LineSpacingRule = kind == 2 ? Text::lineSpacingAtLeast : Text::lineSpacingExactly;
    format.LineSpacing = Text::measure{kind == 1 ? Text::unit240th : Text::unitTwip, value};
    format.Mask |= Text::bfLineSpacing;
}

CLineSpacing GetLineSpacing(const Text::CBlockFormat& format)
{
    if (!format.Defines(Text::bfLineSpacing))
        return {0, 0};
    if (format.LineSpacingRule == Text::lineSpacingSingle)
        return {2, 0};
    // No reference size: an absolute spacing does not turn into a share of a line.
    Text::measure m = format.LineSpacing;
    if (Quillex::GetStyleTools()->ConvertMeasure(m, Text::unit240th, 0, Text::measure{}))
        return {1, m.Value};
    // The twip conversion starts from the stored measure again, not from what the failed attempt
    // left.
    m = format.LineSpacing;
    if (!Quillex::GetStyleTools()->ConvertMeasure(m, Text::unitTwip, 0, Text::measure{}))
        return {2, 0};
    if (format.LineSpacingRule == Text::lineSpacingAtLeast)
        return {2, m.Value};
    if (format.LineSpacingRule == Text::lineSpacingExactly)
        return {3, m.Value};
    KORV_INTERNAL_ERROR();
}
} // namespace Rtf
