// A picture record of an OfficeArt drawing: its UIDs, its metafile header or tag, and the picture
// data, which for metafiles may be deflated.
#pragma once

#include "officeart/records.h"

#include <korv/file.h>

#include <array>

namespace Quillex
{
using CBlipUid = std::array<std::uint8_t, 16>;

// The 34-byte header of an EMF, WMF or PICT picture.
struct CMetafileHeader
{
    static constexpr std::uint8_t compressionDeflate = 0x00;
    static constexpr std::uint8_t compressionNone = 0xFE;

    std::uint32_t cbSize = 0;
    std::int32_t rcBounds[4] = {};
    std::int32_t ptSize[2] = {};
    std::uint32_t cbSave = 0;
    std::uint8_t compression = 0;
    std::uint8_t filter = 0;
};

class CBlipRecord : public CRecord
{
public:
    // Reads the body after a blip header (IsBlipHeader); any other header is an internal error.
    CBlipRecord(const CRecordHeader& header, Korv::CArchive& ar);
    // A picture for writing: version 0, the one-UID instance, zero UID and tag.
    CBlipRecord(int recordType, const void* data, int count);
    CBlipRecord(const CBlipRecord& other);
    CBlipRecord& operator=(const CBlipRecord&) = delete;

    void Write(Korv::CArchive& ar) const override;
    int GetLength() const override;

    bool HasTwoUids() const;
    bool IsMetafile() const;
    const CBlipUid& GetUid1() const { return m_uid1; }
    const CBlipUid& GetUid2() const { return m_uid2; }
    const CMetafileHeader& GetMetafileHeader() const { return m_metafile; }
    std::uint8_t GetTag() const { return m_tag; }
    const Korv::CString& GetData() const { return m_data; }

    // Writes the picture as a file of its type: metafiles inflated when deflated (within the limits
    // of untrusted compressed data), the others as they are. An unknown compression, a damaged
    // stream or one that inflates too far is "ERR_QLX_FILE_CORRUPT".
    void WritePicture(Korv::CBaseFile& file) const;

private:
    int GetPrefixLength() const; // UIDs and metafile header or tag

    CBlipUid m_uid1{};
    CBlipUid m_uid2{};
    CMetafileHeader m_metafile;
    std::uint8_t m_tag = 0;
    Korv::CString m_data;
};
} // namespace Quillex
