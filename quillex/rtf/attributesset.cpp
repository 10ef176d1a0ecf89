#include "rtf/attributesset.h"

namespace QlxUtils
{
void RaiseMissingAttribute()
{
    // A caller looked up or renamed a name that the set does not hold.
    KORV_INTERNAL_ERROR();
}
} // namespace QlxUtils
