#include "doc/docmodule.h"

#include "doc/docblockstorage.h"
#include "doc/footnoteanchor.h"

namespace Doc
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Doc.Block", &RegisterDocBlockStorage, &UnregisterDocBlockStorage},
    {"ZVK.Qlx.Doc.Fn", &RegisterDocStorages, &UnregisterDocStorages},
};
} // namespace

const Quillex::CFormatModule docModule{"doc", steps};
} // namespace Doc
