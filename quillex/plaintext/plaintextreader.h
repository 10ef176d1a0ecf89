// Reading plain text files: the code page, the text, and its lines.
#pragma once

#include <quillex/progress.h>

#include <korv/containers.h>
#include <korv/file.h>
#include <korv/object.h>
#include <korv/string.h>

namespace Quillex
{
// The code page of an import: the parameters' when they name one, else the byte-order mark's
// (1200, 1201, 65001), else the statistical guess, else 0 (the ANSI page). parameters counts only
// when it is a plain text filter parameters object. The file's position is left as found.
int GetImportCodePage(Korv::CBaseFile& file, Korv::IObject* parameters);

// The text of the file from its start in the code page, at most maxChars UTF-16 units (-1: all).
// A byte-order mark of the page is skipped; zeros become spaces; bytes the page cannot decode
// become U+FFFD. A page that no table knows gives the empty text.
Korv::CUnicodeString ReadPlainText(Korv::CBaseFile& file, int maxChars, int codePage);

// Splits at LF, VT, FF, CR, U+2028 and U+2029 (CR LF once); a text that ends with a terminator
// ends with an empty line, an empty text has no lines. With progress, reports 0 to 50 percent
// after each line; false from it raises the user exception.
void SplitLines(const Korv::CUnicodeString& text, Korv::CArray<Korv::CUnicodeString>& lines,
                IProgressCallback* progress);
} // namespace Quillex
