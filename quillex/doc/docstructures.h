// The table-stream structures of a .doc file that import keeps and export writes back: document
// properties, style sheet, fonts, lists and overrides, the kept-raw blocks and the drawings.
#pragma once

#include "doc/docartcontent.h"
#include "doc/docfib.h"
#include "doc/docfonts.h"
#include "doc/doclists.h"
#include "doc/docstylesheet.h"

#include <array>
#include <memory>

namespace Doc
{
class CTableStreamData
{
public:
    static constexpr int dopBaseSize = 84;

    // A new document's properties, no styles, fonts or lists, one drawing of its own.
    CTableStreamData();
    ~CTableStreamData();
    CTableStreamData(const CTableStreamData&) = delete;
    CTableStreamData& operator=(const CTableStreamData&) = delete;

    // Reads the structures at the FIB's pairs, each within its own length; the main archive
    // holds the delayed pictures.
    void Read(Korv::CArchive& table, Korv::CArchive& main, const CFib& fib);
    // Writes every structure at the table archive's position, each at an even offset, and
    // records their offsets and lengths in the FIB.
    void Write(Korv::CArchive& table, Korv::CArchive& main, CFib& fib) const;
    // A deep copy into an empty target, through a write and a read.
    void CopyTo(CTableStreamData& target) const;

    // The list definition of an lsid; none is "ERR_QLX_FILE_CORRUPT".
    CListDefinition& FindList(std::int32_t lsid) const;

    // The PlfLst and the LVLs after it.
    void ReadLists(Korv::CArchive& ar);
    // Nothing and 0 without lists; else the PlfLst's own length (its LVLs follow it).
    int WriteLists(Korv::CArchive& ar) const;
    // Fewer names than lists is "ERR_QLX_FILE_CORRUPT"; further names are ignored.
    void ReadListNames(Korv::CArchive& ar);
    int WriteListNames(Korv::CArchive& ar) const;
    void ReadListOverrides(Korv::CArchive& ar);
    // Nothing and 0 without overrides; else the bytes written.
    int WriteListOverrides(Korv::CArchive& ar) const;

    CStyleSheet styleSheet;
    CFontTable fonts;
    CListDefinitions lists;
    CListOverrides listOverrides;
    std::array<std::uint8_t, dopBaseSize> dopBase{};
    CByteList dopTail;
    CByteList commentAuthors; // GrpXstAtnOwners
    CByteList controls;       // Plcocx
    std::unique_ptr<COfficeArtContent> drawings;
};
} // namespace Doc
