// The case tables of a language: an upper and a lower table for each TSymbolPosition.
#pragma once

#include "symboltable.h"

namespace Glyphery
{
// Each table is a few entries of the language's own laid over one of the generated tables.
struct CCaseTables
{
    CLayeredTable Upper[4];
    CLayeredTable Lower[4];
};

// The tables of the language; a language the library does not know is the internal error.
const CCaseTables& CaseTablesFor(unsigned short language);
// The tables of every language without rules of its own.
const CCaseTables& DefaultCaseTables();
} // namespace Glyphery
