/*
 * Gathers the format's message text, class registration and single filter entry into one constant
 * module description.
 */
#include "plaintext/plaintextmodule.h"

#include "plaintext/plaintextfilter.h"

namespace Quillex
{
namespace
{
// The key must stay equal to that of displayName in the filter's source, or the name would lose
// its text.
const Korv::CMessageText messages[] = {{u"MSG_QLX_FILTER_PLAIN_TEXT_NAME", u"Plain text"}};
const Korv::CStaticInitializer steps[] = {
    {"Quillex.PlainTextFilterParameters", &RegisterPlainTextClasses, &UnregisterPlainTextClasses},
};
// The only preview reader that takes the caller's parameters.
const CTextFilterEntry filters[] = {
    {.name = plainTextFilterName,
     .create = &CreatePlainTextFilter,
     .preview = &ReadPlainTextPreview,
     .previewTakesParameters = true,
     .place = 4,
     .fallbackPlace = 2},
};
} // namespace

const CFormatModule plainTextModule{"text", steps, filters, {}, nullptr, messages};
} // namespace Quillex
