// Property-set streams ("\005SummaryInformation" and the like): our own reader of their published
// byte form. Every offset, count and length is checked against the bytes before it is used; a
// stream that breaks the form raises "ERR_QLX_FILE_CORRUPT".
#pragma once

#include <ole/compoundfile.h>

#include <korv/string.h>

#include <cstdint>
#include <vector>

namespace Ole
{
// Property types this reader takes apart; values of other types keep only their type.
enum TPropertyType : std::uint16_t
{
    vtEmpty = 0,
    vtI2 = 2,
    vtI4 = 3,
    vtBool = 11,
    vtUI2 = 18,
    vtUI4 = 19,
    vtI8 = 20,
    vtUI8 = 21,
    vtInt = 22,
    vtUInt = 23,
    vtLpstr = 30,
    vtLpwstr = 31,
    vtFiletime = 64,
    vtBlob = 65,
    vtClipboard = 71,
};

struct CPropertyValue
{
    std::uint32_t id = 0;
    std::uint16_t type = vtEmpty;
    std::int64_t integer = 0;  // integer types, booleans (0 or 1) and FILETIME ticks
    Korv::CString bytes;       // 8-bit strings without their terminating zero (in the section's code
                               // page), blobs and clipboard data
    Korv::CUnicodeString text; // UTF-16 strings without their terminating zero
};

struct CPropertySection
{
    CClassId formatId{};
    int codePage = 0; // property 1, 0 when absent
    std::vector<CPropertyValue> properties;
    // The names of user-defined properties (property 0), one entry per named id: the name as
    // vtLpstr bytes in the section's code page, or as vtLpwstr text in a UTF-16 section (1200).
    std::vector<CPropertyValue> dictionary;
    // Null when the section has no property of that id.
    const CPropertyValue* Find(std::uint32_t id) const;
};

struct CPropertySet
{
    CClassId classId{};
    std::vector<CPropertySection> sections;
};

// The sections of a property-set stream's bytes.
CPropertySet ParsePropertySet(const Korv::CString& bytes);
// The property-set stream of that name in a storage; a stream longer than maxPropertySetLength is
// refused before it is read.
CPropertySet ReadPropertySet(const CStorageReader& storage, const Korv::CUnicodeString& name);
} // namespace Ole
