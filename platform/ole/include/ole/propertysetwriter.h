// Property-set streams written: the byte form that ParsePropertySet reads back, for the summary
// sets a writer puts beside its own streams.
#pragma once

#include <ole/propertyset.h>

#include <korv/string.h>

namespace Ole
{
// The format ids of the two summary sets and the stream names they live under.
inline constexpr CClassId summaryInformationId = {0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10,
                                                  0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9};
inline constexpr CClassId documentSummaryInformationId = {0x02, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                          0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
// The second section of "\005DocumentSummaryInformation": the user-defined properties.
inline constexpr CClassId userDefinedPropertiesId = {0x05, 0xD5, 0xCD, 0xD5, 0x9C, 0x2E, 0x1B, 0x10,
                                                     0x93, 0x97, 0x08, 0x00, 0x2B, 0x2C, 0xF9, 0xAE};
inline constexpr const char16_t* summaryInformationStream = u"\x0005SummaryInformation";
inline constexpr const char16_t* documentSummaryInformationStream = u"\x0005"
                                                                    u"DocumentSummaryInformation";

// The stream's bytes of the set, sections in order. Each section gets its code page as property 1
// first (a property of id 1 among its values is left out for it); values are written by their
// type: vtI2, vtUI2, vtBool, vtI4, vtUI4, vtInt, vtUInt, vtI8, vtUI8 and vtFiletime from the
// integer, vtLpstr from the bytes (in the section's code page, a terminating zero added),
// vtLpwstr from the text. A section with a dictionary gets it as property 0 (a property of id 0
// among its values is left out). Any other type, and a section without a code page, is an
// internal error.
Korv::CString BuildPropertySet(const CPropertySet& set);
} // namespace Ole
