/*
 * Ties the Word-family storages and the footnote anchor to library start-up as pairs of register
 * and unregister functions, together with two error texts.
 */
#include "word/wordmodule.h"

#include "word/footnoteanchor.h"
#include "word/wordstorages.h"

namespace Quillex
{
namespace
{
// The keys are those of the CError constants in word/wordstorages.h.
const Korv::CMessageText messages[] = {
    {u"ERR_QLX_DOC_LIST_LEVELS_EXCEEDED", u"The document nests lists more than nine levels deep."},
    {u"ERR_QLX_DOC_COLUMNS_EXCEEDED", u"The document has a table of more than 63 columns."},
};
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.Word.Field, ZVK.Qlx.Word.Bk, ZVK.Qlx.Doc.Aux", &RegisterWordStorages, &UnregisterWordStorages},
    {"ZVK.Qlx.Doc.Fn", &RegisterFootnoteAnchor, &UnregisterFootnoteAnchor},
};
} // namespace

const CFormatModule wordModule{"word", steps, {}, {}, nullptr, messages};
} // namespace Quillex
