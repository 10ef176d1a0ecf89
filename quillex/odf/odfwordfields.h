// The fields of the Word-family imports (a field code over its result text) as OpenDocument
// fields: which element stands for a code, its attributes, and the data style a date or time
// picture asks for. Codes without an OpenDocument field are written as their result text only.
#pragma once

#include <korv/string.h>

#include <utility>
#include <vector>

namespace Odf
{
struct COdfField
{
    Korv::CUnicodeString element;
    std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> attributes;
    // "number:date-style" or "number:time-style" with its children's XML for a date or time
    // picture (the \@ switch); empty for the reader's default format.
    Korv::CUnicodeString dataStyleElement;
    Korv::CUnicodeString dataStyleChildren;
};

// False for a code that no OpenDocument field stands for.
bool MapWordField(const Korv::CUnicodeString& code, COdfField& field);

// The number: elements of a date and time picture ("dddd d MMMM yyyy", "HH:mm"); time is set
// when the picture shows no part of a date. Empty for a picture of nothing but literal text.
Korv::CUnicodeString DatePictureToXml(const Korv::CUnicodeString& picture, bool& time);
} // namespace Odf
