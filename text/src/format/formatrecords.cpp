// Archive forms and defaults of the format records.
#include <text/formats.h>

#include <korv/archive.h>

namespace Text
{
namespace
{
// The two overloads fix the stored width at 32 bits, signed or unsigned.
void WriteRaw(Korv::CArchive& ar, std::int32_t v)
{
    ar << v;
}
void WriteRaw(Korv::CArchive& ar, std::uint32_t v)
{
    ar << v;
}
// Reads as wide as the variable's own type, so a field written with WriteRaw must itself be 32
// bits wide to read back correctly; measure values go through an int32 local instead.
template <class T> void ReadRaw(Korv::CArchive& ar, T& v)
{
    ar >> v;
}

// Created on first use and shared, so InitDefaultBlockFormat also changes what references returned
// earlier show.
CBlockFormat& DefaultBlockFormat()
{
    static CBlockFormat format;
    return format;
}
} // namespace

// No field names or lengths are written: the order and widths here are the archive form, and
// operator>> must mirror them step by step. Fields are stored whether or not Mask defines them.
Korv::CArchive& operator<<(Korv::CArchive& ar, const CCharFormat& f)
{
    ar << f.FontName;
    ar.WriteSmallValue(f.Size.Unit);
    WriteRaw(ar, static_cast<std::int32_t>(f.Size.Value));
    WriteRaw(ar, f.TextColor);
    WriteRaw(ar, f.BackgroundColor);
    WriteRaw(ar, f.Flags);
    WriteRaw(ar, f.Mask);
    return ar;
}

Korv::CArchive& operator>>(Korv::CArchive& ar, CCharFormat& f)
{
    ar >> f.FontName;
    f.Size.Unit = ar.ReadSmallValue();
    std::int32_t value = 0;
    ReadRaw(ar, value);
    f.Size.Value = value;
    ReadRaw(ar, f.TextColor);
    ReadRaw(ar, f.BackgroundColor);
    ReadRaw(ar, f.Flags);
    ReadRaw(ar, f.Mask);
    return ar;
}

Korv::CArchive& operator<<(Korv::CArchive& ar, const CBlockFormat& f)
{
    WriteRaw(ar, f.BackgroundColor);
    WriteRaw(ar, f.Padding.Left);
    WriteRaw(ar, f.Padding.Top);
    WriteRaw(ar, f.Padding.Right);
    WriteRaw(ar, f.Padding.Bottom);
    ar.WriteSmallValue(f.Alignment);
    ar.WriteSmallValue(f.FirstLineIndent.Unit);
    WriteRaw(ar, static_cast<std::int32_t>(f.FirstLineIndent.Value));
    ar.WriteSmallValue(f.LineSpacingRule);
    ar.WriteSmallValue(f.LineSpacing.Unit);
    WriteRaw(ar, static_cast<std::int32_t>(f.LineSpacing.Value));
    // The number of borders is not stored. Both operators loop over the record's own array, so a
    // change in its size would shift everything read after it from existing archives.
    for (const CBorder& b : f.Borders)
    {
        ar.WriteSmallValue(b.Style);
        ar.WriteSmallValue(b.Width.Unit);
        WriteRaw(ar, static_cast<std::int32_t>(b.Width.Value));
        WriteRaw(ar, b.Color);
    }
    ar.WriteSmallValue(f.ListType);
    WriteRaw(ar, f.ListLevel);
    WriteRaw(ar, f.Flags);
    WriteRaw(ar, f.Mask);
    return ar;
}

Korv::CArchive& operator>>(Korv::CArchive& ar, CBlockFormat& f)
{
    std::int32_t v = 0;
    ReadRaw(ar, f.BackgroundColor);
    ReadRaw(ar, f.Padding.Left);
    ReadRaw(ar, f.Padding.Top);
    ReadRaw(ar, f.Padding.Right);
    ReadRaw(ar, f.Padding.Bottom);
    f.Alignment = ar.ReadSmallValue();
    f.FirstLineIndent.Unit = ar.ReadSmallValue();
    ReadRaw(ar, v);
    f.FirstLineIndent.Value = v;
    f.LineSpacingRule = ar.ReadSmallValue();
    f.LineSpacing.Unit = ar.ReadSmallValue();
    ReadRaw(ar, v);
    f.LineSpacing.Value = v;
    for (CBorder& b : f.Borders)
    {
        b.Style = ar.ReadSmallValue();
        b.Width.Unit = ar.ReadSmallValue();
        ReadRaw(ar, v);
        b.Width.Value = v;
        ReadRaw(ar, b.Color);
    }
    f.ListType = ar.ReadSmallValue();
    ReadRaw(ar, f.ListLevel);
    ReadRaw(ar, f.Flags);
    ReadRaw(ar, f.Mask);
    return ar;
}

const CBlockFormat& InitDefaultBlockFormat()
{
    CBlockFormat& format = DefaultBlockFormat();
    format.Clear();
    // From here on the record defines the alignment alone, with the value Clear left in it.
    format.Mask = bfAlignment;
    return format;
}

const CBlockFormat& GetEngineDefaultBlockFormat()
{
    // Until InitDefaultBlockFormat has run, this is the record as its constructor left it.
    return DefaultBlockFormat();
}

CCharFormat MakeDefaultCharFormat(int kind)
{
    CCharFormat format;
    switch (kind)
    {
    case 0:
        format.FontName = u"Times New Roman";
        format.Size = {unitPoint, 12};
        // With cfEffects in the mask the on/off effects count as defined although Flags is not set
        // here. Kind 1 defines only the font name, so laid over this record it keeps the 12
        // points.
        format.Mask = cfFontName | cfSize | cfEffects;
        break;
    case 1:
        format.FontName = u"Courier New";
        format.Mask = cfFontName;
        break;
    default:
        KORV_INTERNAL_ERROR();
    }
    return format;
}
} // namespace Text
