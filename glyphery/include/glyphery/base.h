// Common definitions of the Unicode library.
#pragma once

#include <korv/base.h>

#define GLYPHERY_API __attribute__((visibility("default")))

// The families of code pages. A page belongs to one or two of them.
enum TCodePageType : int
{
    cptWindows = 0,
    cptMSDOS = 1,
    cptMacintosh = 2,
    cptISO = 3, // ISO 8859, KOI8 and one page of the library's own
    cptOther = 4,
};
