#include "word/wordmodule.h"

#include "word/wordstorages.h"

namespace Quillex
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Word.Field, ZVK.Qlx.Word.Bk, ZVK.Qlx.Doc.Aux", &RegisterWordStorages, &UnregisterWordStorages},
};
} // namespace

const CFormatModule wordModule{"word", steps};
} // namespace Quillex
