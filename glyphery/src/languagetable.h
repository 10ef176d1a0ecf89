// Lookups in the generated language table shared by the language functions.
#pragma once

#include "languagesdata.h"

#include <korv/unicodeset.h>

namespace Glyphery
{
// The record of an identifier, or null; identifier 0 never has one.
const CLanguageRecord* FindLanguage(unsigned short id);
// The record of an identifier; one without a record raises the internal error.
const CLanguageRecord& LanguageRecord(unsigned short id);
// The identifier of a name or alias, 0 when the index has none.
unsigned short FindLanguageName(const char* name);
// A per-language set by its number in languageSetDefinitions.
const Korv::CUnicodeSet& LanguageSet(int number);
} // namespace Glyphery
