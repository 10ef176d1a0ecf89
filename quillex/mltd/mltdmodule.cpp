#include "mltd/mltdmodule.h"

#include "mltd/mltdfilter.h"

namespace Quillex
{
namespace
{
// Monolingual documents have no preview reader.
const CTextFilterEntry filters[] = {
    {u"MonolingualDocumentFilter", &CreateMonolingualDocumentFilter},
};
} // namespace

const CFormatModule monolingualDocumentModule{"mltd", {}, filters};
} // namespace Quillex
