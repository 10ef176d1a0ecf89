/*
 * Keeps a character format and a style for each position, in one of two forms. In the first, m_one
 * holds the length and at most one record that serves all positions; in the second, m_runs holds
 * seven parallel run-length arrays, one for each field. A non-null m_runs marks the second form,
 * so readers and editors test it first. Edits that leave the positions uniform stay in the first
 * form, others go through MakeRuns, and Compact leads back after loading.
 */
#include "tools/rlearrayex.h"

namespace Text
{
template class CRleArrayEx<std::int32_t>;
template class CRleArrayEx<Korv::CUnicodeString>;
template class CRleArrayEx<CTwoWords>;
template class CRleArrayEx<CStyleRef>;

namespace
{
// The record of positions that every field array holds its empty value at.
const CCharFormat emptyRecord;

// Formats laid over whole paragraphs repeat from one paragraph to the next (every cell of a
// column, every line of a body), so the one made last is kept and shared while they match.
std::shared_ptr<const CCharFormat> SharedFormat(const CCharFormat& format)
{
    // One record per thread, so no lock is needed. Sharing works because the record is const: a
    // changed format gets a new one.
    thread_local std::shared_ptr<const CCharFormat> last;
    if (!last || !(*last == format))
        last = std::make_shared<const CCharFormat>(format);
    return last;
}

// Swaps the positions from begin up to end for count empty ones, deleting first so that the new
// ones open at begin.
template <class T> void OpenEmpty(CRleArrayEx<T>& runs, int begin, int end, int count, const T& empty)
{
    runs.Delete(begin, end - begin);
    runs.InsertValue(empty, begin, count);
}

// The end is exclusive: a run that starts at 4 with length 3 gives 7.
template <class T> int RunEnd(CRleArrayEx<T>& runs, int position)
{
    int r, s;
    runs.FindRun(position, r, s);
    return s + runs.GetRunLength(r);
}
} // namespace

CCharFormatArray::CCharFormatArray(const CCharFormatArray& other)
    : m_runs(other.m_runs ? std::make_unique<CRuns>(*other.m_runs) : nullptr),
      m_one(other.m_one)
{
}

CCharFormatArray& CCharFormatArray::operator=(const CCharFormatArray& other)
{
    if (this != &other)
    {
        // The copy is finished before this object changes, so a failed allocation leaves the old
        // contents in place.
        CCharFormatArray copy(other);
        *this = std::move(copy);
    }
    return *this;
}

CCharFormatArray::~CCharFormatArray() = default;

// Gives the arrays, first spreading the single record over them as one run each when there are
// none yet. They are filled in a local and stored in m_runs last, so an exception midway leaves
// the single form in force.
CCharFormatArray::CRuns& CCharFormatArray::MakeRuns() const
{
    if (m_runs)
        return *m_runs;
    auto runs = std::make_unique<CRuns>();
    const int length = m_one.Length();
    if (length > 0)
    {
        const CCharFormat& f = OneFormat();
        runs->FontName.Append(f.FontName, length);
        runs->Size.Append(CTwoWords{f.Size.Unit, f.Size.Value}, length);
        // The arrays hold signed words, and the casts keep the bits of the unsigned fields:
        // 0xFF000000 goes in as -16777216 and GetCharFormat turns it back.
        runs->TextColor.Append(static_cast<std::int32_t>(f.TextColor), length);
        runs->BackgroundColor.Append(static_cast<std::int32_t>(f.BackgroundColor), length);
        runs->Flags.Append(static_cast<std::int32_t>(f.Flags), length);
        runs->Mask.Append(static_cast<std::int32_t>(f.Mask), length);
        runs->Style.Append(One() ? One()->Style : CStyleRef(), length);
    }
    m_runs = std::move(runs);
    return *m_runs;
}

void CCharFormatArray::SetOne(const CCharFormat& format, IStyle* style)
{
    // An empty format without a style needs no record, as OneFormat answers emptyRecord when there
    // is none.
    if (format == emptyRecord && !style)
        m_one.Drop();
    else
    {
        COne& one = m_one.Make();
        // SetStyle passes in the format already held here; the comparison then keeps that record
        // and only the style changes.
        if (!one.Format || !(*one.Format == format))
            one.Format = SharedFormat(format);
        one.Style = CStyleRef(style, nullptr);
    }
}

const CCharFormat& CCharFormatArray::OneFormat() const
{
    return One() ? *One()->Format : emptyRecord;
}

void CCharFormatArray::Compact()
{
    KORV_ASSERT(m_runs);
    const CRuns& r = *m_runs;
    const int length = r.FontName.GetLength();
    // One field with two runs is enough to keep the arrays. SetCharFormat and SetStyle do not call
    // this, so arrays can remain although all positions agree again.
    for (int count : {r.FontName.GetRunCount(), r.Size.GetRunCount(), r.TextColor.GetRunCount(),
                      r.BackgroundColor.GetRunCount(), r.Flags.GetRunCount(), r.Mask.GetRunCount(),
                      r.Style.GetRunCount()})
        if (count > 1)
            return;
    m_one.SetLength(length);
    if (length > 0)
    {
        CCharFormat format;
        format.FontName = r.FontName.GetRunValue(0);
        format.Size = {r.Size.GetRunValue(0).First, r.Size.GetRunValue(0).Second};
        format.TextColor = static_cast<std::uint32_t>(r.TextColor.GetRunValue(0));
        format.BackgroundColor = static_cast<std::uint32_t>(r.BackgroundColor.GetRunValue(0));
        format.Flags = static_cast<std::uint32_t>(r.Flags.GetRunValue(0));
        format.Mask = static_cast<std::uint32_t>(r.Mask.GetRunValue(0));
        SetOne(format, r.Style.GetRunValue(0).Get());
    }
    else
        m_one.Drop();
    // Last, because r refers into these arrays.
    m_runs.reset();
}

CCharFormat CCharFormatArray::GetCharFormat(int position)
{
    if (!m_runs)
    {
        KORV_ASSERT(position >= 0 && position < GetLength());
        return OneFormat();
    }
    CRuns& r = *m_runs;
    CCharFormat format;
    format.FontName = r.FontName.GetValueAt(position);
    const CTwoWords& size = r.Size.GetValueAt(position);
    format.Size.Unit = size.First;
    format.Size.Value = size.Second;
    format.TextColor = static_cast<std::uint32_t>(r.TextColor.GetValueAt(position));
    format.BackgroundColor = static_cast<std::uint32_t>(r.BackgroundColor.GetValueAt(position));
    format.Flags = static_cast<std::uint32_t>(r.Flags.GetValueAt(position));
    format.Mask = static_cast<std::uint32_t>(r.Mask.GetValueAt(position));
    return format;
}

IStyle* CCharFormatArray::GetStyleAt(int position)
{
    if (!m_runs)
    {
        KORV_ASSERT(position >= 0 && position < GetLength());
        return One() ? One()->Style.Get() : nullptr;
    }
    return m_runs->Style.GetValueAt(position).Get();
}

void CCharFormatArray::SetCharFormat(const CCharFormat& format, int position, int count)
{
    if (!m_runs)
    {
        // Written as a subtraction because position + count could overflow. It also makes a count
        // equal to the length start at 0, so the test below need not look at position.
        KORV_ASSERT(count >= 1 && position >= 0 && position <= GetLength() - count);
        if (OneFormat() == format)
            return;
        if (count == GetLength())
        {
            // The style sits in the same record and has to be handed on, or SetOne would clear it.
            SetOne(format, One() ? One()->Style.Get() : nullptr);
            return;
        }
    }
    // Only part of the positions change: with length 10, a new font name at 3 for 4 positions
    // needs runs ending at 3, 7 and 10. The style array is left alone.
    CRuns& r = MakeRuns();
    r.FontName.SetValue(format.FontName, position, count);
    r.Size.SetValue(CTwoWords{format.Size.Unit, format.Size.Value}, position, count);
    r.TextColor.SetValue(static_cast<std::int32_t>(format.TextColor), position, count);
    r.BackgroundColor.SetValue(static_cast<std::int32_t>(format.BackgroundColor), position, count);
    r.Flags.SetValue(static_cast<std::int32_t>(format.Flags), position, count);
    r.Mask.SetValue(static_cast<std::int32_t>(format.Mask), position, count);
}

void CCharFormatArray::SetStyle(IStyle* style, int position, int count)
{
    if (!m_runs)
    {
        KORV_ASSERT(count >= 1 && position >= 0 && position <= GetLength() - count);
        if ((One() ? One()->Style.Get() : nullptr) == style)
            return;
        if (count == GetLength())
        {
            SetOne(OneFormat(), style);
            return;
        }
    }
    MakeRuns().Style.SetValue(CStyleRef(style, nullptr), position, count);
}

void CCharFormatArray::Replace(int begin, int end, int count)
{
    if (!m_runs)
    {
        const int current = GetLength();
        KORV_ASSERT(begin >= 0 && begin <= end && end <= current && count >= 0);
        const int length = current - (end - begin) + count;
        // Positions opened among others of another format would make a second run.
        if (IsEmptyOne() || count == 0 || (begin == 0 && end == current))
        {
            // Count equals length only when no old position survives; the new ones are empty, so
            // the old format and style must go. Deleting 3 of 10 positions leaves 7 and keeps the
            // record.
            if (length == 0 || count == length)
                m_one.Drop();
            m_one.SetLength(length);
            return;
        }
    }
    static const CStyleRef noStyle;
    CRuns& r = MakeRuns();
    OpenEmpty<Korv::CUnicodeString>(r.FontName, begin, end, count, {});
    OpenEmpty<CTwoWords>(r.Size, begin, end, count, {});
    OpenEmpty(r.TextColor, begin, end, count, 0);
    OpenEmpty(r.BackgroundColor, begin, end, count, 0);
    OpenEmpty(r.Flags, begin, end, count, 0);
    OpenEmpty(r.Mask, begin, end, count, 0);
    OpenEmpty(r.Style, begin, end, count, noStyle);
}

void CCharFormatArray::Reset(int length)
{
    KORV_ASSERT(length >= 0);
    m_runs.reset();
    m_one.Reset();
    m_one.SetLength(length);
}

void CCharFormatArray::RemoveAll()
{
    Reset(0);
}

int CCharFormatArray::GetRunEnd(int position)
{
    if (!m_runs)
    {
        KORV_ASSERT(position >= 0 && position < GetLength());
        return GetLength();
    }
    CRuns& r = *m_runs;
    // The nearest end wins: if the font name lasts to 8 and the style to 5, the answer is 5.
    return std::min({RunEnd(r.FontName, position), RunEnd(r.Size, position), RunEnd(r.TextColor, position),
                     RunEnd(r.BackgroundColor, position), RunEnd(r.Flags, position), RunEnd(r.Mask, position),
                     RunEnd(r.Style, position)});
}

void CCharFormatArray::Serialize(Korv::CArchive& ar, int ownerLength)
{
    // The single form is written without making arrays. Its field order must match the Serialize
    // calls below, since loading reads both forms through them.
    if (ar.IsStoring() && !m_runs)
    {
        const CCharFormat& f = OneFormat();
        const int length = GetLength();
        CRleArrayEx<Korv::CUnicodeString>::StoreUniform(ar, f.FontName, length);
        CRleArrayEx<CTwoWords>::StoreUniform(ar, CTwoWords{f.Size.Unit, f.Size.Value}, length);
        for (std::uint32_t word : {f.TextColor, f.BackgroundColor, f.Flags, f.Mask})
            CRleArrayEx<std::int32_t>::StoreUniform(ar, static_cast<std::int32_t>(word), length);
        CRleArrayEx<CStyleRef>::StoreUniform(ar, One() ? One()->Style : CStyleRef(), length);
        return;
    }
    if (ar.IsLoading())
    {
        // Loading builds arrays whichever form was stored; Compact turns them back into one record
        // when no field has more than one run.
        m_one.Reset();
        m_runs = std::make_unique<CRuns>();
    }
    CRuns& r = *m_runs;
    // The first array fixes the length the others must have when the owner gives none.
    r.FontName.Serialize(ar, ownerLength);
    const int length = ar.IsLoading() ? r.FontName.GetLength() : ownerLength;
    r.Size.Serialize(ar, length);
    r.TextColor.Serialize(ar, length);
    r.BackgroundColor.Serialize(ar, length);
    r.Flags.Serialize(ar, length);
    r.Mask.Serialize(ar, length);
    r.Style.Serialize(ar, length);
    if (ar.IsLoading())
        Compact();
}
} // namespace Text
