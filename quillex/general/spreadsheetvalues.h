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

// What a format shows a number as; a format code's date or time shows only serial days a time can
// hold, others as the plain number.
enum class CValueLook
{
    number,
    date,
    time,
    dateTime,
};

// Decided once per format: it reads the format code's letters.
CValueLook GetValueLook(const CCellNumberFormat& format);

Korv::CUnicodeString FormatSpreadsheetValue(const CCellNumberFormat& format, double value);
// The same text into text, whose buffer is reused: a sheet's cells cost no allocation each once it
// has grown. look is GetValueLook of the format.
void FormatSpreadsheetValue(const CCellNumberFormat& format, CValueLook look, double value, Korv::CUnicodeString& text);

// pattern is a time pattern ("%x" date, "%X" time, "%c" both). A value that no time can hold
// gives the plain number.
Korv::CUnicodeString FormatSerialDate(const Korv::CUnicodeString& pattern, double value, bool dateSystem1904);
} // namespace Quillex
