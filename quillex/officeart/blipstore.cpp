/*
 * Reads and writes blip store entries, each a 36-byte fixed part, an optional name and at most one
 * child record. The picture is either embedded as that child or delayed, and then the entry keeps
 * an offset and a size into a separate stream, from which ReadDelayedBlip fetches the child later.
 * m_delayed stays set after the fetch, so a fetched picture is neither counted in the length nor
 * written with the entry.
 */
#include "officeart/blipstore.h"

#include "officeart/bliptypes.h"

#include <quillex/errors.h>

namespace Quillex
{
namespace
{
constexpr int fixedSize = 36;

// The name: UTF-16 units that end at their first zero, exactly cbName bytes in all.
Korv::CUnicodeString ReadName(Korv::CArchive& ar, int cbName)
{
    if (cbName % 2 != 0)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    std::u16string units(static_cast<size_t>(cbName / 2), u'\0');
    for (char16_t& unit : units)
        ar >> unit;
    // The first zero must be the last unit, which refuses both an unterminated name and one with a
    // zero inside. The caller skips a zero cbName, so back() has a unit to look at.
    if (units.back() != u'\0' || units.find(u'\0') != units.size() - 1)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    units.pop_back();
    return Korv::CUnicodeString(std::move(units));
}
} // namespace

std::unique_ptr<CRecord> ReadBlipOrAtom(const CRecordHeader& header, Korv::CArchive& ar)
{
    if (IsBlipHeader(header))
        return std::make_unique<CBlipRecord>(header, ar);
    return std::make_unique<CAtomRecord>(header, ar);
}

COfficeArtFBSE::COfficeArtFBSE(const CRecordHeader& header, Korv::CArchive& ar) : CRecord(header, ar)
{
    const std::int64_t end = ar.GetPosition() + header.length;
    if (header.length < fixedSize)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    ar >> m_btWin32 >> m_btMacOS;
    ar.Read(m_uid.data(), static_cast<int>(m_uid.size()));
    ar >> m_tag >> m_size >> m_cRef >> m_foDelay >> m_unused1 >> m_cbName >> m_unused2 >> m_unused3;
    if (m_cbName > end - ar.GetPosition())
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    if (m_cbName != 0)
        m_name = ReadName(ar, m_cbName);
    // Bytes left after the name hold an embedded record. With none left, the entry is delayed if
    // it has a size, an offset and a reference; otherwise it simply has no picture.
    if (ar.GetPosition() < end)
        AppendChild(ReadBlipOrAtom(ReadChildHeader(ar, end), ar).release());
    else
        m_delayed = m_size != 0 && m_foDelay != noDelay && m_cRef != 0;
    if (ar.GetPosition() != end)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    if (GetLength() != GetHeaderLength())
        KORV_INTERNAL_ERROR();
}

// The base initializer tolerates a null picture so that the check in the body can report it.
COfficeArtFBSE::COfficeArtFBSE(std::unique_ptr<CBlipRecord> blip)
    : CRecord(CRecordHeader::Make(2, blip ? GetBlipTypeCode(blip->GetType()) : 0, recordTypeFBSE))
{
    if (!blip)
        KORV_INTERNAL_ERROR();
    m_btWin32 = m_btMacOS = static_cast<std::uint8_t>(GetBlipTypeCode(blip->GetType()));
    m_uid = blip->HasTwoUids() ? blip->GetUid2() : blip->GetUid1();
    m_size = static_cast<std::uint32_t>(blip->GetData().Length());
    m_cRef = 1;
    AppendChild(blip.release());
    // Set last, since GetLength counts the child just appended.
    SetHeaderLength(GetLength());
}

void COfficeArtFBSE::SetDelayLocation(std::uint32_t offset, std::uint32_t size)
{
    if (!m_delayed || offset == noDelay)
        KORV_INTERNAL_ERROR();
    m_foDelay = offset;
    m_size = size;
}

CBlipRecord* COfficeArtFBSE::GetBlip() const
{
    return dynamic_cast<CBlipRecord*>(GetFirstChild());
}

// A child's GetLength leaves out the child's own header, which is added here. An unnamed entry
// around a 100-byte PNG with one UID comes to 36 + 117 + 8 = 161.
int COfficeArtFBSE::GetLength() const
{
    int length = fixedSize + m_cbName;
    if (!m_delayed && GetFirstChild())
        length += GetFirstChild()->GetLength() + recordHeaderSize;
    return length;
}

void COfficeArtFBSE::Write(Korv::CArchive& ar) const
{
    // cbName counts bytes including the closing zero, so a name of three units needs (3 + 1) * 2 =
    // 8.
    if (GetChildCount() > 1 || (m_delayed && m_foDelay == noDelay) ||
        (m_name.IsEmpty() ? m_cbName != 0 : m_cbName != (m_name.Length() + 1) * 2))
        KORV_INTERNAL_ERROR();
    WriteHeader(ar);
    const std::int64_t start = ar.GetPosition();
    ar << m_btWin32 << m_btMacOS;
    ar.Write(m_uid.data(), static_cast<int>(m_uid.size()));
    ar << m_tag << m_size << m_cRef << m_foDelay << m_unused1 << m_cbName << m_unused2 << m_unused3;
    if (!m_name.IsEmpty())
    {
        ar.WriteUnicodeString(m_name);
        ar << char16_t{0};
    }
    if (!m_delayed && GetFirstChild())
        GetFirstChild()->Write(ar);
    if (ar.GetPosition() - start != GetLength())
        KORV_INTERNAL_ERROR();
}

void COfficeArtFBSE::ReadDelayedBlip(Korv::CArchive& delayStream)
{
    if (!m_delayed || m_foDelay == noDelay)
        KORV_INTERNAL_ERROR();
    // A picture already fetched is kept, so repeated calls add no second child, which Write would
    // refuse.
    if (GetFirstChild())
        return;
    const std::int64_t length = delayStream.GetLength();
    // The sum is taken in 64 bits, as two 32-bit values could wrap round to a small number and
    // pass.
    if (length < 0 || static_cast<std::int64_t>(m_foDelay) + m_size > length)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    delayStream.Seek(m_foDelay);
    const CRecordHeader header = ReadRecordHeader(delayStream);
    if (static_cast<std::int64_t>(header.length) + recordHeaderSize != m_size)
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT);
    AppendChild(ReadBlipOrAtom(header, delayStream).release());
}
} // namespace Quillex
