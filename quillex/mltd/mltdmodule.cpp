#include "mltd/mltdmodule.h"

#include "mltd/mltdfilter.h"

namespace Quillex
{
namespace
{
const Korv::CMessageText messages[] = {{u"MSG_QLX_FILTER_MLTD_NAME", u"Monolingual document"}};
// Monolingual documents have no preview reader.
const CTextFilterEntry filters[] = {
    {.name = monolingualDocumentFilterName, .create = &CreateMonolingualDocumentFilter, .place = 13},
};
} // namespace

const CFormatModule monolingualDocumentModule{"mltd", {}, filters, {}, nullptr, messages};
} // namespace Quillex
