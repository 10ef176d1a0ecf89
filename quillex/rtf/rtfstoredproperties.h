// The archivable forms of what the RTF importer keeps as source: a property set as two parallel
// arrays, and one destination group as its source bytes.
#pragma once

#include "rtf/rtfproperties.h"

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/string.h>

#include <cstdint>

namespace Rtf
{
// The next number of the one library-wide counter of destination records, destination objects
// and RTF fields; starts at 0 when the library loads.
std::int32_t NextStorageId();

class CStoredProperties
{
public:
    // Appends every attribute of the set in its list order.
    void Assign(const CPropertySet& set);
    // Appends one attribute per entry, without looking for names already there.
    void CopyTo(CPropertySet& set) const;
    bool IsEmpty() const { return names.GetSize() == 0; }
    void Serialize(Korv::CArchive& ar);

    Korv::CArray<Korv::CUnicodeString> names;
    Korv::CArray<CValue> values;
};

struct CDestinationRecord
{
    CDestinationRecord() : id(NextStorageId()) {}
    void Serialize(Korv::CArchive& ar);

    Korv::CUnicodeString name; // the control word without backslash
    bool ignorable = false;    // written back with "\*"
    Korv::CString text;        // the source bytes after the control word, closing brace excluded
    std::int32_t id;
};
} // namespace Rtf
