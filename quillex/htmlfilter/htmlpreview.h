// The HTML filter's preview reader: the page's text as the import gives it, one line per paragraph.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

namespace Quillex
{
// The start of the page's main text, one line a paragraph or line break.
Korv::CUnicodeString ReadHtmlPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject* parameters);
} // namespace Quillex
