// Reading and writing the words of field codes, HYPERLINK codes in particular.
#pragma once

#include <korv/array.h>
#include <korv/string.h>

namespace Quillex
{
// The words of a code. Double quotes group words with spaces (an empty quoted word is a word);
// a backslash before a backslash or a double quote keeps the pair in the word as it stands, so
// an escaped quote neither opens nor closes a quoted word.
void SplitFieldCode(const Korv::CUnicodeString& code, Korv::CArray<Korv::CUnicodeString>& words);

// The target of a HYPERLINK code ("#" and the anchor for a \l switch), escapes undone; empty for
// any other code.
Korv::CUnicodeString HyperlinkTargetFromFieldCode(const Korv::CUnicodeString& code);

// The code that HyperlinkTargetFromFieldCode reads the target back from: backslashes and double
// quotes escaped, quoted when the target holds a space or a quote or is empty.
Korv::CUnicodeString BuildHyperlinkFieldCode(const Korv::CUnicodeString& target);

// False for an empty or blank target and for script links.
bool IsExportableLinkTarget(const Korv::CUnicodeString& target);
inline bool IsUsableLinkTarget(const Korv::CUnicodeString& target)
{
    return IsExportableLinkTarget(target);
}
} // namespace Quillex
