// Character sets kept in the library image as packed bytes.
//
// The packed form is a run of (count, value) byte pairs, each standing for count copies of value.
// Expanded, it is the image of a Korv::CUnicodeSet: an 8-byte little-endian page mask, then 128
// bytes for every page of 1,024 units that has a member, in ascending page order.
#pragma once

#include <glyphery/base.h>

#include <korv/fastarray.h>
#include <korv/unicodeset.h>

namespace Unicode
{
// Empties out, then appends the expansion of length packed bytes. An odd length is an internal
// error; a count of 0 adds nothing.
GLYPHERY_API void ExpandPackedBytes(const unsigned char* packed, int length, Korv::CFastArray<unsigned char, 1>& out);
// Replaces the contents of set by the packed image; answers set. An image shorter than its mask
// announces raises the end-of-file error of "memory file".
GLYPHERY_API Korv::CUnicodeSet& LoadPackedSet(Korv::CUnicodeSet& set, const unsigned char* packed, int length);
} // namespace Unicode
