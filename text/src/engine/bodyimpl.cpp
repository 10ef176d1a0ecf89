#include "engine/bodyimpl.h"

namespace Text
{
void CBodyItem::InsertBefore(IBlock*)
{
    KORV_INTERNAL_ERROR();
}

void CBodyItem::InsertAfter(IBlock*)
{
    KORV_INTERNAL_ERROR();
}
} // namespace Text
