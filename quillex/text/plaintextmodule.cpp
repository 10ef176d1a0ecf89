#include "text/plaintextmodule.h"

#include "text/plaintextfilter.h"

namespace Quillex
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"Quillex.PlainTextFilterParameters", &RegisterPlainTextClasses, &UnregisterPlainTextClasses},
};
// The only preview reader that takes the caller's parameters.
const CTextFilterEntry filters[] = {
    {u"PlainTextFilter", &CreatePlainTextFilter, &ReadPlainTextPreview, true},
};
} // namespace

const CFormatModule plainTextModule{"text", steps, filters};
} // namespace Quillex
