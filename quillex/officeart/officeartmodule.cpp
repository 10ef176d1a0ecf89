/*
 * Defines a module named officeart whose one initializer step pairs filling the blip tables with
 * clearing them.
 */
#include "officeart/officeartmodule.h"

#include "officeart/bliptypes.h"

namespace Quillex
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"OfficeArt blip tables", &FillBlipTables, &ClearBlipTables},
};
} // namespace

const CFormatModule officeArtModule{"officeart", steps};
} // namespace Quillex
