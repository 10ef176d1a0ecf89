/*
 * Carries a stretch of paragraph content between a copy and a paste, and reports what it holds as
 * values with their ranges. The copy methods take the stretch from the source and count it from 0,
 * with holders that belong to no collection; the paste methods replace a stretch of the target and
 * bind new holders to the target's collection. For anchored bodies the copy also records the list
 * index that the paste needs to put a body back in its place. A query that finds something needs
 * SetStart called before, since the reported ranges are measured from that position.
 */
#include "engine/attributedrange.h"

#include "engine/attributepattern.h"
#include "engine/attributepatternstores.h"
#include "engine/repeatobjectcollection.h"
#include "engine/textposition.h"

#include <text/attributeobjects.h>
#include <text/textattribute.h>

#include <algorithm>

namespace Text
{
namespace
{
// These three have queries of their own, so the general object queries treat them as absent: the
// name list leaves them out, and asking for their runs gives empty arrays.
bool HasOwnQuery(const Korv::CUnicodeString& name)
{
    return name == pictureClassName || name == hyperLinkClassName || name == bookmarkClassName;
}

// Calls f(run array of this, run array of other) for the seven arrays in order.
template <class F> void ForEachRunArray(CCharFormatArray& formats, const CCharFormatArray& other, F&& f)
{
    // The seven arrays cover the same characters. One missed here would keep its old length after
    // a paste, and its values would sit on the wrong characters.
    CCharFormatArray::CRuns& a = formats.Runs();
    const CCharFormatArray::CRuns& b = other.Runs();
    f(a.FontName, b.FontName);
    f(a.Size, b.Size);
    f(a.TextColor, b.TextColor);
    f(a.BackgroundColor, b.BackgroundColor);
    f(a.Flags, b.Flags);
    f(a.Mask, b.Mask);
    f(a.Style, b.Style);
}
} // namespace

CAttributedRange::CAttributedRange()
{
    m_anchorIndexes.reserve(31);
}

CAttributedRange::~CAttributedRange() = default;

void CAttributedRange::Serialize(Korv::CArchive&)
{
    KORV_INTERNAL_ERROR();
}

Korv::CPtr<ITextRange> CAttributedRange::MakeRun(int begin, int end) const
{
    // Needed only once a strip is found: a range without a start can still answer queries that
    // find nothing.
    KORV_ASSERT(m_start);
    // Clones, because Move changes the position it is called on. With the start at character 40, a
    // strip [2, 5) becomes the range 42 to 45.
    Korv::CPtr<ITextPosition> from = m_start->Clone();
    from->Move(begin, 0);
    Korv::CPtr<ITextPosition> to = m_start->Clone();
    to->Move(end, 0);
    return Korv::CPtr<ITextRange>(new CTextRange(from.Get(), to.Get()));
}

template <class V, class S, class F>
void CAttributedRange::ReportStrips(const S* strips, V& values, CTextRanges& ranges, F&& value)
{
    // Both arrays are emptied before the strips are looked at, so a name that is not found leaves
    // no results of an earlier query. From then on values[i] belongs to ranges[i].
    values.RemoveAll();
    ranges.RemoveAll();
    if (!strips || strips->GetStripCount() == 0)
        return;
    for (int k = 0; k < strips->GetStripCount(); ++k)
    {
        int b, e;
        const auto& v = strips->GetStrip(k, b, e);
        values.Add(value(v));
        ranges.Add(MakeRun(b, e));
    }
}

template <class I, class V> void CAttributedRange::ReportTyped(const char16_t* name, V& values, CTextRanges& ranges)
{
    ReportStrips(m_content.Objects.FindStrips(name), values, ranges, [](const CNamedCollectionRef& v) {
        auto* typed = dynamic_cast<I*>(v.Get());
        // Whatever is stored under such a class name must implement that interface. The element
        // type comes from V, so the same body fills arrays of the interface and arrays of plain
        // objects.
        KORV_ASSERT(typed);
        return typename V::value_type(typed);
    });
}

void CAttributedRange::GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names)
{
    m_content.Data.GetNames(names);
}

void CAttributedRange::GetDataAttributeRuns(const Korv::CUnicodeString& name, Korv::CArray<int>& values,
                                            CTextRanges& ranges)
{
    ReportStrips(m_content.Data.FindStrips(name), values, ranges, [](std::int32_t v) { return int(v); });
}

void CAttributedRange::GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names)
{
    m_content.Strings.GetNames(names);
}

void CAttributedRange::GetStringAttributeRuns(const Korv::CUnicodeString& name,
                                              Korv::CArray<Korv::CUnicodeString>& values, CTextRanges& ranges)
{
    ReportStrips(m_content.Strings.FindStrips(name), values, ranges,
                 [](const Korv::CUnicodeString& v) { return v; });
}

void CAttributedRange::GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names)
{
    names.RemoveAll();
    for (int i = 0; i < m_content.Objects.GetNameCount(); ++i)
        if (!HasOwnQuery(m_content.Objects.GetName(i)))
            names.Add(m_content.Objects.GetName(i));
}

void CAttributedRange::GetObjectAttributeRuns(const Korv::CUnicodeString& name, CObjectValues& values,
                                              CTextRanges& ranges)
{
    const auto* strips = HasOwnQuery(name) ? nullptr : m_content.Objects.FindStrips(name);
    ReportStrips(strips, values, ranges,
                 [](const CNamedCollectionRef& v) { return Korv::CPtr<Korv::IObject>(v.Get()); });
}

void CAttributedRange::GetObjectAttributeRuns(const Korv::CUnicodeString& name,
                                              Korv::CArray<Korv::CPtr<ITextAttribute>>& values, CTextRanges& ranges)
{
    const auto* strips = HasOwnQuery(name) ? nullptr : m_content.Objects.FindStrips(name);
    ReportStrips(strips, values, ranges, [](const CNamedCollectionRef& v) {
        // A value that does not implement ITextAttribute comes back as null but keeps its place,
        // so that values and ranges stay in step.
        return Korv::CPtr<ITextAttribute>(dynamic_cast<ITextAttribute*>(v.Get()));
    });
}

void CAttributedRange::GetPictures(Korv::CArray<Korv::CPtr<IPicture>>& pictures, CTextRanges& ranges)
{
    ReportTyped<IPicture>(pictureClassName, pictures, ranges);
}

void CAttributedRange::GetPictures(CObjectValues& pictures, CTextRanges& ranges)
{
    ReportTyped<IPicture>(pictureClassName, pictures, ranges);
}

void CAttributedRange::GetReferencedObjects(Korv::CArray<Korv::CPtr<IAuxBody>>& objects, CTextRanges& ranges)
{
    ReportStrips(&m_content.Anchors, objects, ranges, [](const CAnchorRef& v) { return Korv::CPtr<IAuxBody>(v.Get()); });
}

void CAttributedRange::GetReferencedObjects(CObjectValues& objects, CTextRanges& ranges)
{
    ReportStrips(&m_content.Anchors, objects, ranges,
                 [](const CAnchorRef& v) { return Korv::CPtr<Korv::IObject>(v.Get()); });
}

void CAttributedRange::GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links, CTextRanges& ranges)
{
    ReportTyped<IHyperLink>(hyperLinkClassName, links, ranges);
}

void CAttributedRange::GetHyperLinks(CObjectValues& links, CTextRanges& ranges)
{
    ReportTyped<IHyperLink>(hyperLinkClassName, links, ranges);
}

void CAttributedRange::GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks, CTextRanges& ranges)
{
    ReportTyped<IBookmark>(bookmarkClassName, bookmarks, ranges);
}

void CAttributedRange::GetBookmarks(CObjectValues& bookmarks, CTextRanges& ranges)
{
    ReportTyped<IBookmark>(bookmarkClassName, bookmarks, ranges);
}

void CAttributedRange::CopyObjectValues(int begin, int end, const CMapArray<CNamedCollectionRef>& source, bool share)
{
    KORV_ASSERT(begin >= 0 && begin <= end && end <= source.GetLength());
    auto& objects = m_content.Objects;
    Resize(objects, end - begin);
    CRepeatObjectCollection* repeat = share ? &CRepeatObjectCollection::Current() : nullptr;
    for (int i = 0; i < source.GetNameCount(); ++i)
    {
        const auto& strips = source.GetStripsAt(i);
        for (int k = 0; k < strips.GetStripCount(); ++k)
        {
            int b, e;
            const CNamedCollectionRef& value = strips.GetStrip(k, b, e);
            if (b >= end || e <= begin)
                continue;
            Korv::CPtr<Korv::IObject> object = repeat ? repeat->ShareOnce(value.Get()) : Korv::CPtr<Korv::IObject>(value.Get());
            // The strip is cut to the stretch and shifted. Copying [10, 20), a strip [5, 12) gives
            // from = 0 and length 12 - 10 - 0 = 2; a strip [18, 30) gives from = 8 and length 20 -
            // 10 - 8 = 2.
            const int from = std::max(b, begin) - begin;
            objects.AddValue(source.GetName(i), CNamedCollectionRef(object.Get(), nullptr), from,
                             std::min(e, end) - begin - from);
        }
    }
}

void CAttributedRange::CopyCharFormats(int begin, int end, const CCharFormatArray& source)
{
    ForEachRunArray(m_content.Formats, source, [&](auto& runs, const auto& from) { runs.CopyRange(from, begin, end); });
}

void CAttributedRange::CopyAuxAnchors(int begin, int end, const CStripArray<CAnchorRef>& source,
                                      const CObjectCollection<IAuxBody>* collection)
{
    KORV_ASSERT(begin >= 0 && begin <= end && end <= source.GetLength());
    auto& anchors = m_content.Anchors;
    Resize(anchors, end - begin);
    for (int k = 0; k < source.GetStripCount(); ++k)
    {
        int b, e;
        IAuxBody* body = source.GetStrip(k, b, e).Get();
        if (b >= end || e <= begin)
            continue;
        const int from = std::max(b, begin) - begin;
        anchors.AddValue(CAnchorRef(body, nullptr), from, std::min(e, end) - begin - from);
        // Recorded now, since the body may have left the collection by the time of the paste. A
        // body with several strips gets the same entry each time.
        m_anchorIndexes[body] = collection ? collection->IndexOf(body) : anchorIndexAtEnd;
    }
}

void CAttributedRange::PasteObjectValues(CMapArray<CNamedCollectionRef>& target, int begin, int end,
                                         CNamedObjectCollection* named) const
{
    PasteStrips(target, begin, end, m_content.Objects,
                [named](const CNamedCollectionRef& v) { return CNamedCollectionRef(v.Get(), named); });
}

void CAttributedRange::PasteCharFormats(CCharFormatArray& target, int begin, int end) const
{
    ForEachRunArray(target, m_content.Formats, [&](auto& runs, const auto& pasted) {
        // The old stretch goes first, so the pasted runs start at begin. Replacing [4, 7) with 5
        // characters makes each array 2 longer.
        runs.Delete(begin, end - begin);
        runs.InsertArray(pasted, begin);
    });
}

void CAttributedRange::PasteAuxAnchors(CStripArray<CAnchorRef>& target, int begin, int end,
                                       CObjectCollection<IAuxBody>* collection) const
{
    const auto& anchors = m_content.Anchors;
    target.Delete(begin, end - begin);
    // The whole length is opened even where the range has no anchor, which keeps the array as long
    // as the paragraph's text.
    target.Insert(begin, anchors.GetLength());
    for (int k = 0; k < anchors.GetStripCount(); ++k)
    {
        int b, e;
        IAuxBody* body = anchors.GetStrip(k, b, e).Get();
        const auto found = m_anchorIndexes.find(body);
        // CopyAuxAnchors and Append record an index for each body they bring. An anchor added
        // through GetContent alone has none and stops here.
        KORV_ASSERT(body && found != m_anchorIndexes.end());
        if (found->second < 0)
            continue;
        // Listed only if it is missing, so a body with two strips goes in once. A recorded index
        // of 3 in a collection that has shrunk to 2 becomes 2, the end; anchorIndexAtEnd is
        // brought down the same way.
        if (collection && collection->IndexOf(body) < 0)
            collection->InsertAt(body, std::min(found->second, collection->GetCount()));
        // The holder is made first, so the collection never sees the count fall to 0. Opening the
        // stretch inside an anchor of the same body has already covered it.
        CAnchorRef held(body, collection);
        target.AddValue(held, begin + b, e - b);
    }
}

void CAttributedRange::Append(const CAttributedRange& other)
{
    KORV_ASSERT(this != &other);
    // Taken before the text grows: the other containers still have this length and take the pasted
    // values at their end.
    const int length = GetLength();
    const CParagraphContent& pasted = other.m_content;
    m_content.Text += pasted.Text;
    m_content.Data.InsertArray(pasted.Data, length);
    m_content.Strings.InsertArray(pasted.Strings, length);
    m_content.Objects.InsertArray(pasted.Objects, length);
    m_content.Anchors.InsertArray(pasted.Anchors, length);
    ForEachRunArray(m_content.Formats, pasted.Formats, [](auto& runs, const auto& from) { runs.AppendArray(from); });
    // An entry already present is kept: a body with index 2 here and 5 in the other range stays at
    // 2.
    for (const auto& [body, index] : other.m_anchorIndexes)
        m_anchorIndexes.emplace(body, index);
}

void CAttributedRange::SetStart(ITextPosition* position)
{
    // A clone, so later moves of the caller's position do not shift the reported ranges. Null
    // takes the start away.
    m_start = position ? position->Clone() : Korv::CPtr<ITextPosition>();
}

Korv::CPtr<CAttributePattern> CAttributedRange::CreateAttributePatternAt(int offset,
                                                                        IPatternValidateCallback* callback)
{
    // The offset counts from the start of the range and must stand on a character: with 5
    // characters 0 to 4 will do, and an empty range has none.
    KORV_ASSERT(offset >= 0 && offset < m_content.GetLength());
    Korv::CPtr<CAttributePattern> pattern(new CAttributePattern(callback));
    if (IStyle* style = m_content.Formats.GetStyleAt(offset))
        pattern->SetStyle(style);
    pattern->CharFormat = m_content.Formats.GetCharFormat(offset);
    pattern->CharFormatSet = true;
    pattern->CollectDataValuesAt(m_content.Data, offset);
    pattern->CollectStringValuesAt(m_content.Strings, offset);
    pattern->CollectObjectValuesAt(m_content.Objects, offset);
    pattern->CollectObjectsAt(m_content.Anchors, offset);
    return pattern;
}
} // namespace Text
