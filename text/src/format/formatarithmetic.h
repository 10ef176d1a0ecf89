// Feature-wise arithmetic on format records: equality, combination, intersection, difference
// and union. A record defines a feature when its Mask has the feature's bit; the results always
// keep their Flags inside their Mask.
#pragma once

#include <text/api.h>
#include <text/formats.h>

namespace Text
{
// Masks equal, on/off values equal within the mask, every other defined feature equal (font
// names without regard to case). Undefined features are not compared.
TEXT_API bool AreCharFormatsEqual(const CCharFormat& a, const CCharFormat& b);
TEXT_API bool AreBlockFormatsEqual(const CBlockFormat& a, const CBlockFormat& b);
TEXT_API bool AreBordersEqual(const CBorder& a, const CBorder& b);

// Lays over on base. A relative font size of over is applied to base's size. out may be the
// same record as base or over.
TEXT_API CCharFormat& CombineCharFormats(CCharFormat& out, const CCharFormat& base, const CCharFormat& over);
TEXT_API CBlockFormat& CombineBlockFormats(CBlockFormat& out, const CBlockFormat& base,
                                           const CBlockFormat& over);

// a keeps only what b holds with the same values (in place).
TEXT_API CCharFormat& IntersectCharFormats(CCharFormat& a, const CCharFormat& b);
TEXT_API CBlockFormat& IntersectBlockFormats(CBlockFormat& a, const CBlockFormat& b);

// What format defines beyond or differently from base. base must define nothing that format
// leaves undefined (internal error).
TEXT_API CCharFormat& DiffCharFormats(CCharFormat& out, const CCharFormat& format, const CCharFormat& base);
TEXT_API CBlockFormat& DiffBlockFormats(CBlockFormat& out, const CBlockFormat& format,
                                        const CBlockFormat& base);
// Where a's values differ from b's fields, defined in b or not; b's mask need not lie in a's.
TEXT_API CCharFormat& DiffCharFormatValues(CCharFormat& out, const CCharFormat& a, const CCharFormat& b);

// Everything either defines; a's value wins where both do.
TEXT_API CCharFormat& UniteCharFormats(CCharFormat& out, const CCharFormat& a, const CCharFormat& b);
} // namespace Text
