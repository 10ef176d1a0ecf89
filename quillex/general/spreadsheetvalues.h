// Numeric cell values as text: the number format decides whether a serial day number is a date,
// a time, both, or a plain number.
#pragma once

#include <korv/string.h>

namespace Quillex
{
struct CCellNumberFormat
{
    Korv::CUnicodeString formatCode; // empty for the built-in formats
    int formatId = 0;                // the built-in format number
    bool dateSystem1904 = false;     // days count from 1904-01-01 instead of 1900
};

Korv::CUnicodeString FormatSpreadsheetValue(const CCellNumberFormat& format, double value);

// pattern is a time pattern ("%x" date, "%X" time, "%c" both). A value that no time can hold
// gives the plain number.
Korv::CUnicodeString FormatSerialDate(const Korv::CUnicodeString& pattern, double value, bool dateSystem1904);
} // namespace Quillex
