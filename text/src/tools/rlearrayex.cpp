#include "tools/rlearrayex.h"

namespace Text
{
template class CRleArrayEx<std::int32_t>;
template class CRleArrayEx<Korv::CUnicodeString>;
template class CRleArrayEx<CTwoWords>;
template class CRleArrayEx<CStyleRef>;

CCharFormat CCharFormatArray::GetCharFormat(int position)
{
    CCharFormat format;
    format.FontName = FontName.GetValueAt(position);
    const CTwoWords& size = Size.GetValueAt(position);
    format.Size.Unit = size.First;
    format.Size.Value = size.Second;
    format.TextColor = static_cast<std::uint32_t>(TextColor.GetValueAt(position));
    format.BackgroundColor = static_cast<std::uint32_t>(BackgroundColor.GetValueAt(position));
    format.Flags = static_cast<std::uint32_t>(Flags.GetValueAt(position));
    format.Mask = static_cast<std::uint32_t>(Mask.GetValueAt(position));
    return format;
}

void CCharFormatArray::SetCharFormat(const CCharFormat& format, int position, int count)
{
    FontName.SetValue(format.FontName, position, count);
    Size.SetValue(CTwoWords{format.Size.Unit, format.Size.Value}, position, count);
    TextColor.SetValue(static_cast<std::int32_t>(format.TextColor), position, count);
    BackgroundColor.SetValue(static_cast<std::int32_t>(format.BackgroundColor), position, count);
    Flags.SetValue(static_cast<std::int32_t>(format.Flags), position, count);
    Mask.SetValue(static_cast<std::int32_t>(format.Mask), position, count);
}

void CCharFormatArray::RemoveAll()
{
    FontName.RemoveAll();
    Size.RemoveAll();
    TextColor.RemoveAll();
    BackgroundColor.RemoveAll();
    Flags.RemoveAll();
    Mask.RemoveAll();
    Style.RemoveAll();
}

void CCharFormatArray::Serialize(Korv::CArchive& ar, int ownerLength)
{
    // The first array fixes the length the others must have when the owner gives none.
    FontName.Serialize(ar, ownerLength);
    const int length = ar.IsLoading() ? FontName.GetLength() : ownerLength;
    Size.Serialize(ar, length);
    TextColor.Serialize(ar, length);
    BackgroundColor.Serialize(ar, length);
    Flags.Serialize(ar, length);
    Mask.Serialize(ar, length);
    Style.Serialize(ar, length);
}
} // namespace Text
