// A blip store entry (0xF007): the description of one picture of a drawing group, holding the
// picture record itself or pointing into the document's delay stream.
#pragma once

#include "officeart/blip.h"

#include <korv/string.h>

namespace Quillex
{
inline constexpr int recordTypeFBSE = 0xF007;

class COfficeArtFBSE : public CRecord
{
public:
    static constexpr std::uint32_t noDelay = 0xFFFFFFFF;

    COfficeArtFBSE(const CRecordHeader& header, Korv::CArchive& ar);
    // An entry for writing around a picture, which becomes its child.
    explicit COfficeArtFBSE(std::unique_ptr<CBlipRecord> blip);

    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override;

    // Reads the picture of a delayed entry from the delay stream at foDelay and makes it the child.
    void ReadDelayedBlip(Korv::CArchive& delayStream);

    bool IsDelayed() const { return m_delayed; }
    // Where a writer put the picture of a delayed entry in its delay stream: the offset and the
    // picture record's size with its header.
    void SetDelayLocation(std::uint32_t offset, std::uint32_t size);
    std::uint8_t GetWin32Type() const { return m_btWin32; }
    std::uint8_t GetMacOSType() const { return m_btMacOS; }
    const CBlipUid& GetUid() const { return m_uid; }
    std::uint16_t GetTag() const { return m_tag; }
    std::uint32_t GetSize() const { return m_size; }
    std::uint32_t GetRefCount() const { return m_cRef; }
    std::uint32_t GetDelayOffset() const { return m_foDelay; }
    const Korv::CUnicodeString& GetName() const { return m_name; }
    // The embedded picture record, or null.
    CBlipRecord* GetBlip() const;

private:
    std::uint8_t m_btWin32 = 0;
    std::uint8_t m_btMacOS = 0;
    CBlipUid m_uid{};
    std::uint16_t m_tag = 0;
    std::uint32_t m_size = 0;
    std::uint32_t m_cRef = 0;
    std::uint32_t m_foDelay = 0;
    std::uint8_t m_unused1 = 0;
    std::uint8_t m_cbName = 0;
    std::uint8_t m_unused2 = 0;
    std::uint8_t m_unused3 = 0;
    Korv::CUnicodeString m_name;
    bool m_delayed = false;
};

// A picture record (blip header) or, for any other header, an atom.
std::unique_ptr<CRecord> ReadBlipOrAtom(const CRecordHeader& header, Korv::CArchive& ar);
} // namespace Quillex
