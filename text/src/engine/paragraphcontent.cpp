#include "engine/paragraphcontent.h"

#include <text/paragraph.h>

namespace Text
{
namespace
{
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
    Formats.Reset(length);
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
    Formats.Replace(begin, end, count);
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
