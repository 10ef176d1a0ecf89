// The value types of an OpenDocument package's user-defined fields, which the metadata the library
// gives does not carry: a "date" field's value is a time, a "time" field's a duration.
#pragma once

#include <korv/string.h>

#include <map>
#include <string>

namespace Host
{
// Field name ("meta:name") to its "meta:value-type"; empty when the package or its meta part
// cannot be read.
std::map<std::u16string, std::string> OdfUserFieldTypes(const Korv::CUnicodeString& path);
} // namespace Host
