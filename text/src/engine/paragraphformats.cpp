// The paragraph's character formats and styles: the own format and style of every character,
// the layered questions asked of them, and changes over ranges made one format run at a time,
// so that each run's undo event restores it exactly.
#include "engine/paragraphimpl.h"

#include "engine/documentimpl.h"
#include "format/effectiveformats.h"
#include "format/formatarithmetic.h"

#include <algorithm>

namespace Text
{
namespace
{
CCharFormat StyleFormat(IStyle* style)
{
    CCharFormat format;
    return GetStyleCharFormat(format, style);
}
} // namespace

CCharFormat CParagraph::GetOwnCharFormatAt(int offset)
{
    CheckOffset(offset);
    return m_content.Formats.GetCharFormat(offset);
}

IStyle* CParagraph::GetCharStyleAt(int offset)
{
    CheckOffset(offset);
    return m_content.Formats.GetStyleAt(offset);
}

CCharFormat CParagraph::GetCharFormatAt(int offset, bool effective)
{
    CCharFormat own = GetOwnCharFormatAt(offset);
    IStyle* style = effective ? GetCharStyleAt(offset) : nullptr;
    if (!style)
        return own;
    CCharFormat result;
    return CombineCharFormats(result, StyleFormat(style), own);
}

CCharFormat CParagraph::GetEffectiveCharFormatAt(int offset, bool withDocumentDefault)
{
    KORV_ASSERT(offset <= GetLength());
    CCharFormat result = GetCharFormatAt(offset, true);
    CCharFormat inherited;
    GetInheritedCharFormat(inherited, this);
    CombineCharFormats(result, inherited, result);
    if (withDocumentDefault)
    {
        KORV_ASSERT(GetDocument());
        CombineCharFormats(result, GetDocument()->GetDefaultCharFormat(0), result);
    }
    return result;
}

CCharFormat CParagraph::GetCommonCharFormat(int begin, int end, bool withDocumentDefault)
{
    KORV_ASSERT(begin >= 0 && begin < end && end <= GetLength());
    CCharFormat common = GetEffectiveCharFormatAt(begin, withDocumentDefault);
    for (int at = GetCharFormatRunEnd(begin); at >= 0 && at < end; at = GetCharFormatRunEnd(at))
        IntersectCharFormats(common, GetEffectiveCharFormatAt(at, withDocumentDefault));
    return common;
}

IStyle* CParagraph::GetCommonCharStyle(int begin, int end)
{
    KORV_ASSERT(begin >= 0 && begin < end && end <= GetLength());
    if (!m_content.Formats.HasRuns())
        return m_content.Formats.GetStyleAt(begin);
    auto& styles = m_content.Formats.Runs().Style;
    int r, s;
    styles.FindRun(begin, r, s);
    return s + styles.GetRunLength(r) >= end ? styles.GetRunValue(r).Get() : nullptr;
}

int CParagraph::GetCharFormatRunEnd(int offset)
{
    KORV_ASSERT(offset >= 0 && offset <= GetLength());
    if (offset == GetLength())
        return -1;
    return m_content.Formats.GetRunEnd(offset);
}

void CParagraph::SetOwnCharFormat(const CCharFormat& format, int begin, int end, int flags)
{
    KORV_ASSERT(begin >= 0 && begin < end && end <= GetLength());
    if (!(flags & paragraphNoUndo))
        RecordSetCharFormatUndo(GetDocument(), this, begin, end);
    m_content.Formats.SetCharFormat(format, begin, end - begin);
    if (flags & paragraphNotify)
        Fire(&IParagraphNotification::OnCharFormatSet, format, begin, end);
}

void CParagraph::ApplyOwnCharFormat(const CCharFormat& format, int begin, int end, int flags)
{
    CheckOffset(begin);
    CCharFormat result;
    // Text of one format is read in place, without a copy of its record.
    if (const CCharFormat* one = m_content.Formats.GetOneFormat())
        CombineCharFormats(result, *one, format);
    else
        CombineCharFormats(result, m_content.Formats.GetCharFormat(begin), format);
    SetOwnCharFormat(result, begin, end, flags & ~paragraphNotify);
}

void CParagraph::SetCharFormat(const CCharFormat& format, int begin, int end, bool relativeToStyle, int flags)
{
    CheckRange(begin, end);
    KORV_ASSERT(begin < end);
    for (int start = begin; start < end;)
    {
        const int stop = std::min(end, GetCharFormatRunEnd(start));
        CCharFormat f = format;
        if (IStyle* style = relativeToStyle ? GetCharStyleAt(start) : nullptr)
            DiffCharFormats(f, format, StyleFormat(style));
        ApplyOwnCharFormat(f, start, stop, flags);
        start = stop;
    }
    if (flags & paragraphNotify)
        Fire(&IParagraphNotification::OnCharFormatSet, format, begin, end);
}

void CParagraph::ChangeCharFormat(const CCharFormat& changes, int begin, int end)
{
    CheckRange(begin, end);
    KORV_ASSERT(begin < end);
    // Only a styled run needs the formats of the blocks above, so they are read once one is met.
    CCharFormat inherited;
    bool inheritedRead = false;
    for (int start = begin; start < end;)
    {
        const int stop = std::min(end, GetCharFormatRunEnd(start));
        CCharFormat base;
        if (IStyle* style = GetCharStyleAt(start))
        {
            if (!inheritedRead)
                GetInheritedCharFormat(inherited, this);
            inheritedRead = true;
            CombineCharFormats(base, inherited, StyleFormat(style));
        }
        // An unstyled run takes the changes as they are, without a copy.
        if (base.Mask == 0)
            ApplyOwnCharFormat(changes, start, stop, 0);
        else
        {
            CCharFormat f;
            ApplyOwnCharFormat(DiffCharFormats(f, changes, base), start, stop, 0);
        }
        start = stop;
    }
    Fire(&IParagraphNotification::OnCharFormatChanged, changes, begin, end);
}

void CParagraph::SetCharStyle(IStyle* style, int begin, int end, int flags)
{
    CheckRange(begin, end);
    KORV_ASSERT(begin < end);
    if (!(flags & paragraphNoUndo))
        RecordSetCharStyleUndo(GetDocument(), this, begin, end);
    m_content.Formats.SetStyle(style, begin, end - begin);
    if (flags & paragraphNotify)
        Fire(&IParagraphNotification::OnCharStyleChanged, style, begin, end);
}
} // namespace Text
