// The plain-text preview of a WordprocessingML document, read from the main part alone and
// stopped as soon as the limit is reached.
#pragma once

#include <korv/string.h>

namespace OXml
{
// Paragraphs and table rows end with CR LF; deleted marks, deleted text, field codes and text
// boxes leave nothing. No "word/document.xml" in the archive is "ERR_QLX_FILE_CORRUPT".
Korv::CUnicodeString ReadDocxPreviewText(const Korv::CUnicodeString& path, int maxLength);
// The same for the single-file form; a package without that part gives an empty text.
Korv::CUnicodeString ReadDocxXmlPreviewText(const Korv::CUnicodeString& path, int maxLength);
} // namespace OXml
