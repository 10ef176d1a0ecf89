// The RTF writer's byte output: control words with their values, property sets, kept property
// lists and destinations, borders, list indents and text in an 8-bit code page.
#pragma once

#include "rtf/rtfproperties.h"
#include "rtf/rtfstoredproperties.h"

#include <korv/archive.h>
#include <korv/string.h>

namespace Rtf
{
void WriteProperty(const Korv::CString& name, const CValue& value, Korv::CArchive& ar);
// Every attribute in list order, then one space; an empty set writes nothing.
void WritePropertySet(const CPropertySet& set, Korv::CArchive& ar);
void WriteStoredProperties(const CStoredProperties& list, Korv::CArchive& ar);
// "{", "\*" when ignorable, the word, a space, the kept bytes, "}".
void WriteStoredDestination(const CDestinationRecord& record, Korv::CArchive& ar);
// The border words after a border-side word: style, width, space, colour, each when given.
void WriteBorder(const CBorderProperty& border, Korv::CArchive& ar);
void WriteListLevelIndent(int level, Korv::CArchive& ar);
// Text in the code page of the current font; what the page cannot hold as one byte becomes
// "\u" escapes, and a code page the library does not know escapes every character.
void WriteText(const Korv::CUnicodeString& text, int codePage, Korv::CArchive& ar);
// Names, field codes and link targets: ASCII as it is, everything else as "\u" escapes.
void WriteAsciiText(const Korv::CUnicodeString& text, Korv::CArchive& ar);

// The escape map of the few characters that RTF writes as control words or escaped symbols.
void AddEscapeMap();
void RemoveEscapeMap();
} // namespace Rtf
