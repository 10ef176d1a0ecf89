#include "engine/paragraphcontent.h"

namespace Text
{
namespace
{
const CStyleRef noStyle;

void ResetFormats(CCharFormatArray& formats, int length)
{
    formats.RemoveAll();
    formats.FontName.Append({}, length);
    formats.Size.Append({}, length);
    formats.TextColor.Append(0, length);
    formats.BackgroundColor.Append(0, length);
    formats.Flags.Append(0, length);
    formats.Mask.Append(0, length);
    formats.Style.Append(noStyle, length);
}

template <class T> void OpenEmpty(CRleArrayEx<T>& runs, int begin, int end, int count, const T& empty)
{
    runs.Delete(begin, end - begin);
    runs.InsertValue(empty, begin, count);
}

template <class T> void PasteRuns(CRleArrayEx<T>& runs, int begin, int end, const CRleArrayEx<T>& other)
{
    runs.Delete(begin, end - begin);
    runs.InsertArray(other, begin);
}

template <class T> void Trim(T& container, int begin, int end)
{
    container.Delete(end, container.GetLength() - end);
    container.Delete(0, begin);
}
} // namespace

void CParagraphContent::Reset(const Korv::CUnicodeString& text)
{
    Text = text;
    const int length = text.Length();
    Data.Reset();
    Data.Replace(0, 0, length);
    Strings.Reset();
    Strings.Replace(0, 0, length);
    Objects.Reset();
    Objects.Replace(0, 0, length);
    ResetFormats(Formats, length);
    Anchors.ClearValues();
    Anchors.Delete(0, Anchors.GetLength());
    Anchors.SetLength(length);
}

void CParagraphContent::CopyRange(const CParagraphContent& source, int begin, int end)
{
    KORV_ASSERT(this != &source && begin >= 0 && begin <= end && end <= source.GetLength());
    Text = source.Text.Mid(begin, end - begin);
    Data = source.Data;
    Strings = source.Strings;
    Objects = source.Objects;
    Anchors = source.Anchors;
    SetCollections(nullptr, nullptr);
    Trim(Data, begin, end);
    Trim(Strings, begin, end);
    Trim(Objects, begin, end);
    Trim(Anchors, begin, end);
    Formats.FontName.CopyRange(source.Formats.FontName, begin, end);
    Formats.Size.CopyRange(source.Formats.Size, begin, end);
    Formats.TextColor.CopyRange(source.Formats.TextColor, begin, end);
    Formats.BackgroundColor.CopyRange(source.Formats.BackgroundColor, begin, end);
    Formats.Flags.CopyRange(source.Formats.Flags, begin, end);
    Formats.Mask.CopyRange(source.Formats.Mask, begin, end);
    Formats.Style.CopyRange(source.Formats.Style, begin, end);
}

void CParagraphContent::ReplaceText(int begin, int end, const Korv::CUnicodeString& text)
{
    KORV_ASSERT(begin >= 0 && begin <= end && end <= GetLength());
    const int count = text.Length();
    Text.Delete(begin, end - begin);
    Text.Insert(begin, text);
    Data.Replace(begin, end, count);
    Strings.Replace(begin, end, count);
    Objects.Replace(begin, end, count);
    Anchors.Delete(begin, end - begin);
    Anchors.Insert(begin, count);
    OpenEmpty<Korv::CUnicodeString>(Formats.FontName, begin, end, count, {});
    OpenEmpty<CTwoWords>(Formats.Size, begin, end, count, {});
    OpenEmpty(Formats.TextColor, begin, end, count, 0);
    OpenEmpty(Formats.BackgroundColor, begin, end, count, 0);
    OpenEmpty(Formats.Flags, begin, end, count, 0);
    OpenEmpty(Formats.Mask, begin, end, count, 0);
    OpenEmpty(Formats.Style, begin, end, count, noStyle);
}

void CParagraphContent::Paste(int begin, int end, const CParagraphContent& other, CNamedObjectCollection* named,
                              CObjectCollection<IAuxBody>* auxBodies)
{
    KORV_ASSERT(this != &other && begin >= 0 && begin <= end && end <= GetLength());
    const int count = other.GetLength();
    Text.Delete(begin, end - begin);
    Text.Insert(begin, other.Text);
    Data.Delete(begin, end - begin);
    Data.InsertArray(other.Data, begin);
    Strings.Delete(begin, end - begin);
    Strings.InsertArray(other.Strings, begin);
    // Object values and anchors keep their overlaps; touching strips of one object join.
    Objects.Replace(begin, end, count);
    for (int i = 0; i < other.Objects.GetNameCount(); ++i)
    {
        const auto& strips = other.Objects.GetStripsAt(i);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            const CNamedCollectionRef& value = strips.GetStrip(k, b, e);
            Objects.AddValue(other.Objects.GetName(i), CNamedCollectionRef(value.Get(), named), begin + b, e - b);
        }
    }
    Anchors.Delete(begin, end - begin);
    Anchors.Insert(begin, count);
    for (int k = 0; k < other.Anchors.GetStripCount(); ++k)
    {
        int b, e;
        const CAnchorRef& aux = other.Anchors.GetStrip(k, b, e);
        Anchors.AppendStrip(CAnchorRef(aux.Get(), auxBodies), begin + b, begin + e);
    }
    PasteRuns(Formats.FontName, begin, end, other.Formats.FontName);
    PasteRuns(Formats.Size, begin, end, other.Formats.Size);
    PasteRuns(Formats.TextColor, begin, end, other.Formats.TextColor);
    PasteRuns(Formats.BackgroundColor, begin, end, other.Formats.BackgroundColor);
    PasteRuns(Formats.Flags, begin, end, other.Formats.Flags);
    PasteRuns(Formats.Mask, begin, end, other.Formats.Mask);
    PasteRuns(Formats.Style, begin, end, other.Formats.Style);
}

void CParagraphContent::SetCollections(CNamedObjectCollection* named, CObjectCollection<IAuxBody>* auxBodies)
{
    for (int i = 0; i < Objects.GetNameCount(); ++i)
    {
        auto& strips = Objects.GetStripsAt(i);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            strips.GetStrip(k, b, e).SetCollection(named);
        }
    }
    for (int k = 0; k < Anchors.GetStripCount(); ++k)
    {
        int b, e;
        Anchors.GetStrip(k, b, e).SetCollection(auxBodies);
    }
}
} // namespace Text
