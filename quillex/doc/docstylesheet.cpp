/*
 * Reads and writes a style sheet as a counted head, optional latent style bytes and one
 * length-prefixed record per style slot. CStyleSheet::Read lets each CStyleEntry parse itself
 * inside an archive bounded to its own record, and keeps a null pointer for a slot that is empty
 * or of an unknown kind. Readers even their position relative to stshStart, so that value is
 * handed down to every helper; writers even against 0, so CStyleSheet::Write first evens its own
 * start. Reading also normalizes entries to an 18-byte base without the optional last UPX, and
 * Write insists on that form.
 */
#include "doc/docstylesheet.h"

#include <korv/exception.h>

namespace Doc
{
namespace
{
// Written as the istd word of every paragraph UPX, because ReadUpxPapx reads that word and does
// not keep it.
constexpr std::uint16_t noStyle = 0x0FFF;

// These are the counts that Write emits. They can be lower than what ReadBody accepts: a paragraph
// style may arrive with 3 UPXs, but DropLastUpx has brought it to 2 by then.
int ExpectedUpxCount(int kind)
{
    switch (kind)
    {
    case CStyleEntry::kindParagraph:
        return 2;
    case CStyleEntry::kindCharacter:
        return 1;
    case CStyleEntry::kindTable:
        return 3;
    case CStyleEntry::kindNumbering:
        return 1;
    default:
        KORV_INTERNAL_ERROR();
    }
}
} // namespace

// Here cbUpx covers the istd word as well as the list, so a count of 10 gives a list of 8 bytes. A
// count of 1 cannot hold the istd and is corrupt.
void ReadUpxPapx(Korv::CArchive& ar, std::int64_t stshStart, CByteList& list)
{
    AlignToEven(stshStart, ar);
    std::uint16_t cbUpx = 0;
    ar >> cbUpx;
    // Emptied before the early return, so a zero count cannot leave the bytes of an earlier read
    // in the list.
    list.RemoveAll();
    if (cbUpx == 0)
        return;
    if (cbUpx < 2)
        ThrowFileCorrupt();
    std::uint16_t istd = 0;
    ar >> istd;
    ReadByteList(ar, list, cbUpx - 2);
}

void ReadUpx(Korv::CArchive& ar, std::int64_t stshStart, CByteList& list)
{
    AlignToEven(stshStart, ar);
    std::uint16_t cbUpx = 0;
    ar >> cbUpx;
    ReadByteList(ar, list, cbUpx);
}

// Checks the count against what remains before moving, so a count past the end is refused instead
// of skipped over.
void SkipUpx(Korv::CArchive& ar, std::int64_t stshStart)
{
    AlignToEven(stshStart, ar);
    std::uint16_t cbUpx = 0;
    ar >> cbUpx;
    if (cbUpx % 2 != 0)
        ThrowFileCorrupt();
    CheckRemaining(ar, cbUpx);
    ar.Skip(cbUpx);
}

void WriteUpxPapx(Korv::CArchive& ar, const CByteList& list)
{
    // The stored count includes the 2 bytes of istd, so the longest list that fits is 65533 bytes.
    // An empty list is still written with a count of 2.
    if (list.GetSize() > 0xFFFF - 2)
        KORV_INTERNAL_ERROR();
    AlignToEven(0, ar);
    ar << static_cast<std::uint16_t>(list.GetSize() + 2) << noStyle;
    WriteByteList(ar, list);
}

void WriteUpx(Korv::CArchive& ar, const CByteList& list)
{
    if (list.GetSize() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    AlignToEven(0, ar);
    ar << static_cast<std::uint16_t>(list.GetSize());
    WriteByteList(ar, list);
}

// Consumes the record's length even for an empty slot, so the caller stands at the next slot
// whatever the answer is.
bool CStyleEntry::Read(Korv::CArchive& ar, int cbSTDBaseInFile, std::int64_t stshStart)
{
    std::uint16_t cbStd = 0;
    ar >> cbStd;
    if (cbStd == 0)
        return false;
    const std::int64_t start = ar.GetPosition();
    bool known = true;
    // The STD alone: nothing in it may reach past its cbStd.
    ReadBounded(ar, start, cbStd, [&](Korv::CArchive& body) {
        // Inside the bounded archive position 0 is the first byte after cbStd, so the sheet's
        // start is restated in those terms. With the sheet at 100 and the body at 130 it becomes
        // -30, and evenness still counts from the same byte.
        ReadBody(body, cbSTDBaseInFile, stshStart - start, known);
    });
    return known;
}

void CStyleEntry::ReadBody(Korv::CArchive& ar, int cbSTDBaseInFile, std::int64_t stshStart, bool& known)
{
    const std::int64_t cbStd = ar.GetLength();
    base.fill(0);
    // A longer base in the file is cut to 18 bytes and its rest skipped. A shorter one leaves the
    // tail zero from the fill: with 10 bytes, the word at 10 is 0 and HasOriginalStyle answers
    // false.
    if (cbSTDBaseInFile >= baseSize)
    {
        ReadFixed(ar, base.data(), baseSize);
        CheckRemaining(ar, cbSTDBaseInFile - baseSize);
        ar.Skip(cbSTDBaseInFile - baseSize);
    }
    else
        ReadFixed(ar, base.data(), cbSTDBaseInFile);
    AlignToEven(stshStart, ar);
    ReadXst(xstCounted | xstTerminated, name, ar);
    // Kind and count come from the base bytes just read, so the switch below depends on the base
    // being filled first.
    const int cupx = GetUpxCount();
    switch (GetKind())
    {
    case kindParagraph:
        if (cupx != 2 && cupx != 3)
            ThrowFileCorrupt();
        ReadUpxPapx(ar, stshStart, paragraphList);
        ReadUpx(ar, stshStart, characterList);
        if (cupx == 3)
        {
            SkipUpx(ar, stshStart);
            DropLastUpx();
        }
        break;
    case kindCharacter:
        if (cupx != 1 && cupx != 2)
            ThrowFileCorrupt();
        ReadUpx(ar, stshStart, characterList);
        if (cupx == 2)
        {
            SkipUpx(ar, stshStart);
            DropLastUpx();
        }
        break;
    case kindTable:
        if (cupx != 3)
            ThrowFileCorrupt();
        ReadUpx(ar, stshStart, tableList);
        ReadUpxPapx(ar, stshStart, paragraphList);
        ReadUpx(ar, stshStart, characterList);
        break;
    case kindNumbering:
        if (cupx != 1)
            ThrowFileCorrupt();
        ReadUpxPapx(ar, stshStart, paragraphList);
        break;
    default:
        known = false;
        // Leaves the remaining bytes uninterpreted and bypasses the exact-end check below;
        // CStyleSheet::Read then discards the entry.
        ar.Seek(cbStd);
        return;
    }
    AlignToEven(stshStart, ar);
    // The UPXs must use up the record exactly, so bytes left over are treated as corruption, not
    // ignored.
    if (ar.GetPosition() != cbStd)
        ThrowFileCorrupt();
}

// The revision formatting UPX is left out: one UPX less and no original style.
void CStyleEntry::DropLastUpx()
{
    // Only the low four bits hold the count; the other twelve are kept, so 0x0123 becomes 0x0122.
    // Callers have already checked that the count is 2 or 3, so the subtraction never borrows.
    SetWord(&base[4], static_cast<std::uint16_t>((GetWord(&base[4]) & ~0xF) | (GetUpxCount() - 1)));
    SetWord(&base[10], static_cast<std::uint16_t>(GetWord(&base[10]) & ~0x1000));
}

void CStyleEntry::Write(Korv::CArchive& ar) const
{
    const int kind = GetKind();
    if (kind < kindParagraph || kind > kindNumbering || GetUpxCount() != ExpectedUpxCount(kind))
        KORV_INTERNAL_ERROR();
    // The size is known only after the lists are out, so a zero is written here and replaced at
    // the end. The archive must therefore be able to seek back.
    const std::int64_t placeholder = ar.GetPosition();
    ar << std::uint16_t{0};
    ar.Write(base.data(), baseSize);
    AlignToEven(0, ar);
    if (name.Length() > 0xFFFF)
        KORV_INTERNAL_ERROR();
    ar << static_cast<std::uint16_t>(name.Length());
    ar.WriteUnicodeString(name);
    // The terminating zero is not part of the character count written before the name.
    ar << std::uint16_t{0};
    switch (kind)
    {
    case kindParagraph:
        WriteUpxPapx(ar, paragraphList);
        WriteUpx(ar, characterList);
        break;
    case kindCharacter:
        WriteUpx(ar, characterList);
        break;
    case kindTable:
        WriteUpx(ar, tableList);
        WriteUpxPapx(ar, paragraphList);
        WriteUpx(ar, characterList);
        break;
    default:
        WriteUpxPapx(ar, paragraphList);
        break;
    }
    // The padding is added before the end is taken, so it counts towards cbStd; the 2 bytes of
    // cbStd itself do not.
    AlignToEven(0, ar);
    const std::int64_t end = ar.GetPosition();
    const std::int64_t cbStd = end - placeholder - 2;
    if (cbStd > 0xFFFF)
        KORV_INTERNAL_ERROR();
    // The size also goes into the base at offset 6. A copy takes it, since Write is const and must
    // leave the entry unchanged.
    std::array<std::uint8_t, baseSize> written = base;
    SetWord(&written[6], static_cast<std::uint16_t>(cbStd));
    ar.Seek(placeholder);
    ar << static_cast<std::uint16_t>(cbStd);
    ar.Write(written.data(), baseSize);
    ar.Seek(end);
}

void CStyleSheet::Read(Korv::CArchive& ar)
{
    // Only a fresh object may be read into, as slots are appended and would otherwise follow the
    // old ones.
    if (!latentStyles.IsEmpty() || !styles.empty())
        KORV_INTERNAL_ERROR();
    const std::int64_t stshStart = ar.GetPosition();
    std::int16_t cbStshi = 0;
    ar >> cbStshi;
    head.fill(0);
    // A negative size still reads 20 bytes here, and the check after the latent styles then
    // rejects it because 20 exceeds it.
    const int headBytes = cbStshi < 0 || cbStshi >= headSize ? headSize : cbStshi;
    ReadFixed(ar, head.data(), headBytes);
    std::int64_t read = headBytes;
    if (read < cbStshi)
    {
        std::uint16_t cbLSD = 0;
        ar >> cbLSD;
        if (cbLSD != lsdSize)
            ThrowFileCorrupt();
        // With a highest sti count of 105 this reads 420 bytes, which brings the running total to
        // 20 + 2 + 420 = 442.
        ReadByteList(ar, latentStyles, GetMaxStiWhenSaved() * lsdSize);
        read += 2 + latentStyles.GetSize();
    }
    if (read > cbStshi)
        ThrowFileCorrupt();
    // Passes over head bytes beyond the ones understood here.
    ar.Seek(stshStart + 2 + cbStshi);
    const int cbSTDBaseInFile = GetBaseSize();
    // Every slot takes at least its cbStd.
    CheckRemaining(ar, std::int64_t{GetStyleCount()} * 2);
    for (int i = 0; i < GetStyleCount(); ++i)
    {
        auto entry = std::make_unique<CStyleEntry>();
        if (entry->Read(ar, cbSTDBaseInFile, stshStart))
            styles.push_back(std::move(entry));
        else
            styles.push_back(nullptr);
    }
    // Entries now hold 18 base bytes each, so the head is made to agree; the file's own size was
    // needed until the loop was done.
    SetWord(&head[2], CStyleEntry::baseSize);
}

int CStyleSheet::Write(Korv::CArchive& ar) const
{
    // Latent styles are either absent or exactly as long as the head's sti count demands, which is
    // what Read relies on to find their end.
    if ((!latentStyles.IsEmpty() && latentStyles.GetSize() != GetMaxStiWhenSaved() * lsdSize) ||
        static_cast<int>(styles.size()) < GetStyleCount())
        KORV_INTERNAL_ERROR();
    AlignToEven(0, ar);
    const std::int64_t start = ar.GetPosition();
    const int cbStshi = latentStyles.IsEmpty() ? headSize : latentStyles.GetSize() + headSize + 2;
    if (cbStshi > 0x7FFF)
        KORV_INTERNAL_ERROR();
    ar << static_cast<std::int16_t>(cbStshi);
    // Every entry is written with its 18 base bytes, whatever the head says.
    std::array<std::uint8_t, headSize> written = head;
    SetWord(&written[2], CStyleEntry::baseSize);
    ar.Write(written.data(), headSize);
    if (!latentStyles.IsEmpty())
    {
        ar << static_cast<std::uint16_t>(lsdSize);
        WriteByteList(ar, latentStyles);
    }
    for (const auto& style : styles)
    {
        if (style)
            style->Write(ar);
        else
            ar << std::uint16_t{0};
    }
    // Counted from the evened start, so a padding byte written before it is not included.
    return static_cast<int>(ar.GetPosition() - start);
}

void CStyleSheet::InitNew(int fontIndex)
{
    if (!latentStyles.IsEmpty() || !styles.empty())
        KORV_INTERNAL_ERROR();
    constexpr int styleCount = 15;
    constexpr int stiMax = 105;
    head.fill(0);
    SetWord(&head[0], styleCount);
    SetWord(&head[2], CStyleEntry::baseSize);
    SetWord(&head[4], 1);
    SetWord(&head[6], stiMax);
    SetWord(&head[8], styleCount);
    SetWord(&head[10], 0);
    for (int offset : {12, 14, 16, 18})
        SetWord(&head[static_cast<size_t>(offset)], static_cast<std::uint16_t>(fontIndex));
    // Must match the sti count set in the head, or Write refuses the sheet. The 15 slots start
    // null, and a slot left so is written as a zero length.
    latentStyles.SetSize(stiMax * lsdSize);
    styles.resize(styleCount);
}
} // namespace Doc
