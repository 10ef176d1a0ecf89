/*
 * Gathers, combines and applies the style, character format, named values and unnamed objects of a
 * stretch of text. Values come in from the per-character stores through the Collect methods, or
 * from other patterns through Merge, Intersect and FillDifference; the Retain methods narrow them
 * and the Apply methods write them back. Data and string values enter through an Add method that
 * asks the pair set first, so a pair is entered once, even if narrowing has since dropped its
 * entry. Object values have no such filter, and callers check the pairs themselves where
 * duplicates matter. Partial object values have to be resolved by RebindObjectValues before they
 * are applied.
 */
#include "engine/attributepattern.h"
#include <text/cachedcast.h>

#include "engine/objectcallback.h"
#include "format/effectiveformats.h"
#include "format/formatarithmetic.h"

#include <text/attributeobjects.h>
#include <text/document.h>

namespace Text
{
// StyleSet becomes true for null as well. That keeps "no style" apart from "nothing said about the
// style": Merge copies the first over the other pattern's style and skips the second.
void CFormatPattern::SetStyle(IStyle* style)
{
    StyleSet = true;
    Style = style;
}

// Clears the style and format only. On an attribute pattern the values, the unnamed objects and
// the pair sets stay as they are.
void CFormatPattern::Reset()
{
    StyleSet = false;
    Style = nullptr;
    CharFormatSet = false;
    CharFormat = CCharFormat();
}

// Null, or an object that is not a text attribute, gives false and is therefore treated as
// mergeable.
bool IsUnmergeableAttribute(Korv::IObject* object)
{
    auto* attribute = dynamic_cast<ITextAttribute*>(object);
    return attribute && !attribute->IsMergeable();
}

CAttributePattern::CAttributePattern(IPatternValidateCallback* callback) : m_callback(callback)
{
    KORV_ASSERT(callback);
}

CAttributePattern* CAttributePattern::FromInterface(IAttributePattern* pattern)
{
    auto* engine = CachedCast<CAttributePattern>(pattern);
    KORV_ASSERT(engine);
    return engine;
}

// Entries and pairs.

bool CAttributePattern::HasDataPair(const Korv::CUnicodeString& name, std::int32_t value) const
{
    return m_dataPairs.count({name, value}) != 0;
}

bool CAttributePattern::HasStringPair(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value) const
{
    return m_stringPairs.count({name, value}) != 0;
}

bool CAttributePattern::HasObjectPair(const Korv::CUnicodeString& name, const Korv::IObject* value) const
{
    return m_objectPairs.count({name, value}) != 0;
}

// Looks in the list itself, not in a set of pairs, so an object that leaves the list no longer
// counts as present.
bool CAttributePattern::HasObject(const Korv::IObject* object) const
{
    return std::any_of(m_objects.begin(), m_objects.end(), [&](const auto& o) { return o.Get() == object; });
}

// One name may hold several values. Adding (n, 5), (n, 7) and (n, 5) again gives two entries, and
// the third call returns false.
bool CAttributePattern::AddDataValue(const Korv::CUnicodeString& name, std::int32_t value)
{
    if (!m_dataPairs.insert({name, value}).second)
        return false;
    m_data.emplace_back(name, value);
    return true;
}

bool CAttributePattern::AddStringValue(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value)
{
    if (!m_stringPairs.insert({name, value}).second)
        return false;
    m_strings.emplace_back(name, value);
    return true;
}

// Appends an entry even when the pair is already known; only the pair set and the list of held
// objects are kept free of repeats. A caller that wants one entry per pair asks HasObjectPair
// first.
void CAttributePattern::AddObjectValue(const Korv::CUnicodeString& name, Korv::IObject* value, bool partial)
{
    m_objectValues.push_back({name, Korv::CPtr<Korv::IObject>(value), partial});
    if (m_objectPairs.insert({name, value}).second && value)
        m_metObjects.emplace_back(value);
}

void CAttributePattern::RebindObjectValues(ITextDocument* document, ITextPosition* start, ITextPosition* end, int)
{
    KORV_ASSERT(start && end);
    // True only for a pure insertion at offset 0. Replacing offsets 0 to 3 gives false, and then
    // only the partial values are asked for a new value.
    const bool atParagraphStart = start->IsEqual(end) && start->GetOffset() == 0;
    for (CObjectEntry& entry : m_objectValues)
    {
        auto* attribute = dynamic_cast<ITextAttribute*>(entry.Value.Get());
        if (entry.Partial)
        {
            // A partial value that is not a text attribute can't say what inserted text should
            // get, so it becomes null and is dropped below.
            entry.Value = attribute ? attribute->GetValueForInsertedText(document, start, end) : nullptr;
            entry.Partial = false;
        }
        else if (attribute && atParagraphStart)
            entry.Value = attribute->GetValueForInsertedText(document, start, end);
    }
    // Erased after the loop, since erasing inside it would invalidate the iteration. Entries that
    // were null from the start go too.
    std::erase_if(m_objectValues, [](const CObjectEntry& e) { return !e.Value; });
}

void CAttributePattern::FilterObjectValues(IObjectCallback* callback)
{
    if (!callback)
        return;
    std::erase_if(m_objectValues,
                  [&](const CObjectEntry& e) { return !callback->AcceptsAttribute(e.Name, e.Value.Get()); });
}

// The name must not refer to one of this pattern's own entries, because those are erased before it
// is stored. The caller must also keep the value alive across the call. Code that wants the pair
// remembered inserts it itself, as Merge and InitFromFragment do.
void CAttributePattern::SetSingleObjectValue(const Korv::CUnicodeString& name, Korv::IObject* value, bool partial)
{
    std::erase_if(m_objectValues, [&](const CObjectEntry& e) { return e.Name == name; });
    m_objectValues.push_back({name, Korv::CPtr<Korv::IObject>(value), partial});
}

// Answers with the first entry of the name; when there is none, value and partial are left
// untouched.
bool CAttributePattern::GetSingleObjectValue(const Korv::CUnicodeString& name, Korv::CPtr<Korv::IObject>& value,
                                             bool& partial) const
{
    for (const CObjectEntry& entry : m_objectValues)
        if (entry.Name == name)
        {
            value = entry.Value;
            partial = entry.Partial;
            return true;
        }
    return false;
}

// The interface.

namespace
{
// These names have typed getters of their own, so GetObjectAttributeNames leaves them out.
// GetObjectAttributeValues still answers for them when asked by name.
bool IsTypedObjectName(const Korv::CUnicodeString& name)
{
    return name == hyperLinkClassName || name == pictureClassName || name == bookmarkClassName;
}

template <class I, class A> void CollectTyped(const std::vector<CAttributePattern::CObjectEntry>& entries,
                                             const char16_t* name, A& out)
{
    for (const CAttributePattern::CObjectEntry& entry : entries)
        if (entry.Name == name)
        {
            auto* typed = dynamic_cast<I*>(entry.Value.Get());
            // A value stored under a typed name must implement that interface; a null value fails
            // here as well.
            KORV_ASSERT(typed);
            // Chooses at compile time between the array's Add and the vector's emplace_back, so
            // one template serves both overloads of a getter.
            if constexpr (requires { out.Add(Korv::CPtr<I>(typed)); })
                out.Add(Korv::CPtr<I>(typed));
            else
                out.emplace_back(typed);
        }
}
} // namespace

void CAttributePattern::GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const
{
    names.RemoveAll();
    // A name comes once per value, not once per pattern: entries (n, 5) and (n, 7) list n twice.
    // The string and object name getters do the same.
    for (const auto& [name, value] : m_data)
        names.Add(name);
}

void CAttributePattern::GetDataAttributeValues(Korv::CArray<int>& values, const Korv::CUnicodeString& name) const
{
    values.RemoveAll();
    for (const auto& [n, value] : m_data)
        if (n == name)
            values.Add(value);
}

void CAttributePattern::GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const
{
    names.RemoveAll();
    for (const auto& [name, value] : m_strings)
        names.Add(name);
}

void CAttributePattern::GetStringAttributeValues(Korv::CArray<Korv::CUnicodeString>& values,
                                                 const Korv::CUnicodeString& name) const
{
    values.RemoveAll();
    for (const auto& [n, value] : m_strings)
        if (n == name)
            values.Add(value);
}

void CAttributePattern::GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const
{
    names.RemoveAll();
    for (const CObjectEntry& entry : m_objectValues)
        if (!IsTypedObjectName(entry.Name))
            names.Add(entry.Name);
}

void CAttributePattern::GetObjectAttributeValues(Korv::CArray<Korv::CPtr<Korv::IObject>>& values,
                                                 const Korv::CUnicodeString& name) const
{
    values.RemoveAll();
    for (const CObjectEntry& entry : m_objectValues)
        if (entry.Name == name)
            values.Add(entry.Value);
}

void CAttributePattern::GetObjectAttributeValues(std::vector<Korv::CPtr<Korv::IObject>>& values,
                                                 const Korv::CUnicodeString& name) const
{
    values.clear();
    for (const CObjectEntry& entry : m_objectValues)
        if (entry.Name == name)
            values.push_back(entry.Value);
}

// Returns the first picture entry, without a reference of its own: the caller must take one to use
// the picture beyond the pattern's hold on it.
IPicture* CAttributePattern::GetPicture() const
{
    for (const CObjectEntry& entry : m_objectValues)
        if (entry.Name == pictureClassName)
        {
            auto* picture = dynamic_cast<IPicture*>(entry.Value.Get());
            KORV_ASSERT(picture);
            return picture;
        }
    return nullptr;
}

// Appends to what the vector already holds, whereas the array overload empties its output first.
void CAttributePattern::GetObjects(std::vector<Korv::CPtr<Korv::IObject>>& objects) const
{
    objects.insert(objects.end(), m_objects.begin(), m_objects.end());
}

void CAttributePattern::GetObjects(Korv::CArray<Korv::CPtr<Korv::IObject>>& objects) const
{
    objects.RemoveAll();
    for (const Korv::CPtr<Korv::IObject>& object : m_objects)
        objects.Add(object);
}

void CAttributePattern::GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links) const
{
    links.RemoveAll();
    CollectTyped<IHyperLink>(m_objectValues, hyperLinkClassName, links);
}

void CAttributePattern::GetHyperLinks(std::vector<Korv::CPtr<IHyperLink>>& links) const
{
    links.clear();
    CollectTyped<IHyperLink>(m_objectValues, hyperLinkClassName, links);
}

void CAttributePattern::GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks) const
{
    bookmarks.RemoveAll();
    CollectTyped<IBookmark>(m_objectValues, bookmarkClassName, bookmarks);
}

void CAttributePattern::GetBookmarks(std::vector<Korv::CPtr<IBookmark>>& bookmarks) const
{
    bookmarks.clear();
    CollectTyped<IBookmark>(m_objectValues, bookmarkClassName, bookmarks);
}

// Combining patterns.

void CAttributePattern::Merge(const CAttributePattern& other, ITextDocument* document)
{
    // Both callbacks are asked, as the two patterns may have been made by different objects.
    KORV_ASSERT(m_callback->IsValidFor(document) && other.m_callback->IsValidFor(document));
    if (other.StyleSet)
        SetStyle(other.Style.Get());
    if (other.CharFormatSet)
    {
        // The other pattern's format is laid over this one, with the result written in place.
        CombineCharFormats(CharFormat, CharFormat, other.CharFormat);
        CharFormatSet = true;
    }
    for (const auto& [name, value] : other.m_data)
        AddDataValue(name, value);
    for (const auto& [name, value] : other.m_strings)
        AddStringValue(name, value);
    for (const CObjectEntry& entry : other.m_objectValues)
    {
        if (HasObjectPair(entry.Name, entry.Value.Get()))
        {
            auto first = std::find_if(m_objectValues.begin(), m_objectValues.end(),
                                      [&](const CObjectEntry& e) { return e.Name == entry.Name; });
            KORV_ASSERT(first != m_objectValues.end());
            first->Partial = false;
            continue;
        }
        // Such an attribute has one value per name, and the other pattern's wins: if this one
        // holds A and the other B, only B remains. A mergeable attribute would keep both.
        if (IsUnmergeableAttribute(entry.Value.Get()))
        {
            SetSingleObjectValue(entry.Name, entry.Value.Get(), entry.Partial);
            // SetSingleObjectValue leaves the pairs alone, so the pair and the reference that
            // keeps its object alive are recorded here.
            if (m_objectPairs.insert({entry.Name, entry.Value.Get()}).second)
                m_metObjects.push_back(entry.Value);
        }
        else
            AddObjectValue(entry.Name, entry.Value.Get(), entry.Partial);
    }
    for (const Korv::CPtr<Korv::IObject>& object : other.m_objects)
        if (!HasObject(object.Get()))
            m_objects.push_back(object);
}

void CAttributePattern::Intersect(const CAttributePattern& a, const CAttributePattern& b)
{
    // An unset format takes part as a default one, which lets the code below treat both sides
    // alike.
    CCharFormat fa = a.CharFormatSet ? a.CharFormat : CCharFormat();
    CCharFormat fb = b.CharFormatSet ? b.CharFormat : CCharFormat();
    // With the same style on both sides, its contribution is equal and the formats can be compared
    // directly. Two patterns without a style take the other branch, where nothing is laid under
    // either format and no style is set.
    if (a.Style && a.Style == b.Style)
        SetStyle(a.Style.Get());
    else
    {
        // Different styles: compare what each side's text looks like over its own style.
        CCharFormat style;
        if (a.Style)
            CombineCharFormats(fa, GetStyleCharFormat(style, a.Style.Get()), fa);
        // The scratch format is reset before the second style is read into it, so that nothing of
        // the first style carries over into fb.
        if (b.Style)
            CombineCharFormats(fb, GetStyleCharFormat(style = CCharFormat(), b.Style.Get()), fb);
    }
    IntersectCharFormats(fa, fb);
    CharFormat = fa;
    // Set even when the two sides share no format property.
    CharFormatSet = true;
    for (const auto& [name, value] : a.m_data)
        if (b.HasDataPair(name, value))
            AddDataValue(name, value);
    for (const auto& [name, value] : a.m_strings)
        if (b.HasStringPair(name, value))
            AddStringValue(name, value);
    // The second test is needed because AddObjectValue does not filter repeats: if a lists the
    // same pair twice, the result gets it once.
    for (const CObjectEntry& entry : a.m_objectValues)
        if (b.HasObjectPair(entry.Name, entry.Value.Get()) && !HasObjectPair(entry.Name, entry.Value.Get()))
            AddObjectValue(entry.Name, entry.Value.Get(), entry.Partial);
    for (const Korv::CPtr<Korv::IObject>& object : a.m_objects)
        if (b.HasObject(object.Get()) && !HasObject(object.Get()))
            m_objects.push_back(object);
}

void CAttributePattern::FillDifference(const CAttributePattern& a, const CAttributePattern& b)
{
    // Compares the styles themselves, not StyleSet. If a has no style and b has one, the result
    // explicitly says "no style".
    if (a.GetStyle() != b.GetStyle())
        SetStyle(a.GetStyle());
    // When a has no format the result's stays unset, whatever b has.
    if (a.CharFormatSet)
    {
        if (b.CharFormatSet)
            DiffCharFormatValues(CharFormat, a.CharFormat, b.CharFormat);
        else
            CharFormat = a.CharFormat;
        CharFormatSet = true;
    }
    // One-sided: with (n, 1) and (n, 2) in a, and (n, 2) and (n, 3) in b, only (n, 1) is added.
    // What b alone has leaves no trace.
    for (const auto& [name, value] : a.m_data)
        if (!b.HasDataPair(name, value))
            AddDataValue(name, value);
    for (const auto& [name, value] : a.m_strings)
        if (!b.HasStringPair(name, value))
            AddStringValue(name, value);
    for (const CObjectEntry& entry : a.m_objectValues)
        if (!b.HasObjectPair(entry.Name, entry.Value.Get()))
            AddObjectValue(entry.Name, entry.Value.Get(), entry.Partial);
    for (const Korv::CPtr<Korv::IObject>& object : a.m_objects)
        if (!b.HasObject(object.Get()))
            m_objects.push_back(object);
}

// Other sources.

void CAttributePattern::CollectNamedAttributes(const CAttributedObject& object)
{
    object.ForEachAttribute(
        [&](const Korv::CUnicodeString& name, Korv::IObject* value)
        {
            // The object's value replaces all entries of that name and is stored as not partial.
            // The pairs of the replaced entries remain.
            std::erase_if(m_objectValues, [&](const CObjectEntry& e) { return e.Name == name; });
            AddObjectValue(name, value, false);
        });
}

void CAttributePattern::AddObjects(const std::vector<CCollectionRef<IAuxBody>>& holders)
{
    // Adds each holder's object without looking for it in the list, unlike Merge, which skips
    // objects already there.
    for (const CCollectionRef<IAuxBody>& holder : holders)
        m_objects.emplace_back(holder.Get());
}

void CAttributePattern::InitFromFragment(const Korv::CUnicodeString& name, Korv::IObject* fragment)
{
    SetSingleObjectValue(name, fragment, false);
    // The pair is recorded here because SetSingleObjectValue doesn't do it. A null fragment gets a
    // pair but needs no reference.
    if (m_objectPairs.insert({name, fragment}).second && fragment)
        m_metObjects.emplace_back(fragment);
}

// Data and string stores.

void CAttributePattern::CollectDataValuesAt(const CMapArray<std::int32_t>& map, int offset)
{
    // Strips that give the same value for a name need no check here: AddDataValue turns the repeat
    // away.
    for (int i = 0; i < map.GetNameCount(); ++i)
        PatternStores::ForStripsAt(map.GetStripsAt(i), offset,
                                   [&](std::int32_t value) { AddDataValue(map.GetName(i), value); });
}

void CAttributePattern::CollectStringValuesAt(const CMapArray<Korv::CUnicodeString>& map, int offset)
{
    for (int i = 0; i < map.GetNameCount(); ++i)
        PatternStores::ForStripsAt(map.GetStripsAt(i), offset,
                                   [&](const Korv::CUnicodeString& value) { AddStringValue(map.GetName(i), value); });
}

void CAttributePattern::CollectDataValues(const CMapArray<std::int32_t>& map, int begin, int end)
{
    // Overlapping is enough and, unlike for objects, nothing marks a value as partial. For the
    // range [10, 20) a strip over [15, 30) gives its value, which RetainDataValuesCovering would
    // drop if no other stretch covers the range.
    for (int i = 0; i < map.GetNameCount(); ++i)
        PatternStores::ForStripsOverlapping(map.GetStripsAt(i), begin, end,
                                            [&](std::int32_t value) { AddDataValue(map.GetName(i), value); });
}

void CAttributePattern::CollectStringValues(const CMapArray<Korv::CUnicodeString>& map, int begin, int end)
{
    for (int i = 0; i < map.GetNameCount(); ++i)
        PatternStores::ForStripsOverlapping(map.GetStripsAt(i), begin, end, [&](const Korv::CUnicodeString& value)
                                            { AddStringValue(map.GetName(i), value); });
}

namespace
{
// Drops entries whose name has no strips in the map or whose value doesn't cover the range. A
// value held over [0, 10) stays for [2, 8) and goes for [8, 12). The pair set is not passed in, so
// a dropped value still counts as met.
template <class V> void RetainCovering(std::vector<std::pair<Korv::CUnicodeString, V>>& entries,
                                       const CMapArray<V>& map, int begin, int end)
{
    KORV_ASSERT(begin >= 0 && begin < end);
    std::erase_if(entries,
                  [&](const std::pair<Korv::CUnicodeString, V>& entry)
                  {
                      const auto* strips = map.FindStrips(entry.first);
                      return !strips || !PatternStores::AnyStretchCovers(*strips, begin, end, [&](const V& held)
                                                                         { return held == entry.second; });
                  });
}

template <class V> void ApplyValues(const std::vector<std::pair<Korv::CUnicodeString, V>>& entries,
                                    Korv::CArray<Korv::CUnicodeString>& names, CMapArray<V>& map, int begin, int end)
{
    for (const auto& [name, value] : entries)
    {
        // The map takes a start and a length, not an end: [4, 9) is passed as 4 and 5.
        map.AddValue(name, value, begin, end - begin);
        // Appended per entry, so a name with two values comes twice, and whatever the caller
        // already collected in names is kept.
        names.Add(name);
    }
}
} // namespace

void CAttributePattern::RetainDataValuesCovering(const CMapArray<std::int32_t>& map, int begin, int end)
{
    RetainCovering(m_data, map, begin, end);
}

void CAttributePattern::RetainStringValuesCovering(const CMapArray<Korv::CUnicodeString>& map, int begin, int end)
{
    RetainCovering(m_strings, map, begin, end);
}

void CAttributePattern::ApplyDataValues(Korv::CArray<Korv::CUnicodeString>& names, CMapArray<std::int32_t>& map,
                                        int begin, int end) const
{
    ApplyValues(m_data, names, map, begin, end);
}

void CAttributePattern::ApplyStringValues(Korv::CArray<Korv::CUnicodeString>& names,
                                          CMapArray<Korv::CUnicodeString>& map, int begin, int end) const
{
    ApplyValues(m_strings, names, map, begin, end);
}

bool MatchesDataValuesAt(const CMapArray<std::int32_t>& map, int offset, const CAttributePattern& pattern)
{
    // Compares with the entries, not with the pairs: a value that narrowing has dropped is no
    // longer expected at the offset. The lambda is needed because an entry is a name with its
    // value, while the map supplies the bare value.
    return PatternStores::MatchValuesAt(map, offset, pattern.GetDataValues(),
                                        [](const auto& entry, std::int32_t value) { return entry.second == value; });
}

bool MatchesStringValuesAt(const CMapArray<Korv::CUnicodeString>& map, int offset, const CAttributePattern& pattern)
{
    return PatternStores::MatchValuesAt(map, offset, pattern.GetStringValues(),
                                        [](const auto& entry, const Korv::CUnicodeString& value)
                                        { return entry.second == value; });
}
} // namespace Text
