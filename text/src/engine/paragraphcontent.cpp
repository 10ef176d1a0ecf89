#include "engine/paragraphcontent.h"

#include <text/paragraph.h>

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

void CParagraphContent::CopyTextAndValues(const CParagraphContent& source, int begin, int end)
{
    KORV_ASSERT(this != &source && begin >= 0 && begin <= end && end <= source.GetLength());
    Text = source.Text.Mid(begin, end - begin);
    Data = source.Data;
    Strings = source.Strings;
    Trim(Data, begin, end);
    Trim(Strings, begin, end);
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

void CParagraphContent::PasteTextAndValues(int begin, int end, const CParagraphContent& other)
{
    KORV_ASSERT(this != &other && begin >= 0 && begin <= end && end <= GetLength());
    Text.Delete(begin, end - begin);
    Text.Insert(begin, other.Text);
    PasteStrips(Data, begin, end, other.Data, [](std::int32_t v) { return v; });
    PasteStrips(Strings, begin, end, other.Strings, [](const Korv::CUnicodeString& v) -> const auto& { return v; });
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

void CParagraphContent::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar << Text;
    else
    {
        Korv::LoadOrBadArchive(ar, [&] { ar >> Text; });
        const int mark = Text.Find(paragraphMark);
        if (mark < 0 || mark != Text.Length() - 1)
            ar.BadArchive();
    }
    // Storing passes no length, so nothing is checked; loading holds every container to the text.
    const int length = ar.IsStoring() ? -1 : Text.Length();
    Data.Serialize(ar, length);
    Strings.Serialize(ar, length);
    Objects.Serialize(ar, length);
    Formats.Serialize(ar, length);
    Anchors.Serialize(ar, length);
}
} // namespace Text
