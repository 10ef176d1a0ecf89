// What the whole XML library shares: its error id, the value texts of XML, the filtering of
// characters that XML cannot carry, the mapping of exceptions to result codes, and its start-up.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

// Raised as a check: a missing required attribute or child, a value that is not the number it
// must be, XML that the DOM cannot load.
inline constexpr Korv::CError ERR_XML_ERROR{u"ERR_XML_ERROR"};

[[noreturn]] void ThrowXmlError();

Korv::CUnicodeString BoolToXmlString(bool value);
Korv::CUnicodeString IntToXmlString(int value);
Korv::CUnicodeString Int64ToXmlString(long long value);
Korv::CUnicodeString DoubleToXmlString(double value);
// "1" and "true" give true, "0" and "false" give false, compared exactly; any other text answers
// false and leaves value unchanged.
bool ParseXmlBool(const Korv::CUnicodeString& text, bool& value);
// A null text gives the empty string; length -1 reads up to the terminating zero.
Korv::CUnicodeString MakeString(const char16_t* text, int length);

// True for a character that XML 1.0 allows (tab, line feed, carriage return, U+0020 to U+D7FF,
// U+E000 to U+FFFD, U+10000 to U+10FFFF).
bool IsXmlChar(char32_t ch);
// A copy without the code units that XML cannot carry: forbidden characters and lone surrogates
// are left out; a surrogate pair stays, so the character is written with its real code point.
Korv::CUnicodeString ReplaceInvalidXmlChars(const Korv::CUnicodeString& text);
// Whether a code unit is not an XML character (a surrogate counts): when not, ReplaceInvalidXmlChars
// gives the text back as it is.
bool HasInvalidXmlChars(const Korv::CUnicodeString& text);

// Result codes of exceptions, for the places that answer one instead of raising.
Korv::HRESULT ExceptionToHResult(const Korv::CException& exception);
// For a catch clause: the result code, with the exception's text published as the thread's error
// text (a file exception's text ends with "\t(", the file's name and ")"). The memory exception
// answers E_OUTOFMEMORY and publishes nothing.
Korv::HRESULT HandleComException(const Korv::CException& exception);
// The same for whatever is being handled in the current catch clause; an exception that is not
// the base library's answers E_UNEXPECTED.
Korv::HRESULT HandleCurrentComException();
// The thread's error text; an empty text leaves it as it is.
void SetComErrorText(const Korv::CUnicodeString& text);
Korv::CUnicodeString GetComErrorText();
void ClearComErrorText();

// Makes the folder of a file's path, with its parents, when it is missing. A bare name needs none.
void MakeFolderOfPath(const Korv::CUnicodeString& path);

// The library's start-up and shut-down steps (message texts, libxml2), for the start-up routine
// of the library that links this one.
void InitializeXmlTools();
void TerminateXmlTools();
