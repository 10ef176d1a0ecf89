// Format and attribute patterns. A pattern is bound to the validation callback of the object
// that made it (a document, a parallel fragment) and asks it before it is used with a document.
//
// Every kind of value keeps, beside its entries, the set of (name, value) pairs ever added: when
// patterns are united, intersected or subtracted, entries are compared with those pairs, never
// with each other, and removing an entry keeps its pair. Object pairs compare the object's
// identity; the pattern holds every object it has met, so an identity is never reused meanwhile.
//
// The operations on per-character stores take the stores' types as template arguments: a map
// array of one value kind (CMapArray) and the strip array of anchored objects, whose values are
// references with Get().
#pragma once

#include "engine/attributedobjectimpl.h"
#include "engine/objectcollection.h"
#include "tools/maparray.h"
#include "tools/striparray.h"

#include <text/pattern.h>
#include <text/position.h>
#include <text/style.h>
#include <text/textattribute.h>

#include <korv/base.h>

#include <cstdint>
#include <set>
#include <type_traits>
#include <utility>
#include <vector>

namespace Text
{
class IAuxBody;
class IObjectCallback;

class TEXT_API CFormatPattern : public virtual IFormatPattern
{
public:
    IStyle* GetStyle() const override { return Style.Get(); }
    CCharFormat GetCharFormat() const override { return CharFormat; }
    // The pattern says the text has this style (null: no style).
    void SetStyle(IStyle* style);
    void Reset();

    bool StyleSet = false;
    Korv::CPtr<IStyle> Style;
    bool CharFormatSet = false;
    CCharFormat CharFormat;
};

class TEXT_API CAttributePattern : public CFormatPattern, public virtual IAttributePattern
{
public:
    struct CObjectEntry
    {
        Korv::CUnicodeString Name;
        Korv::CPtr<Korv::IObject> Value;
        bool Partial = false; // the value does not cover the whole range the pattern was made from
    };

    // The callback is held without a reference and must not be null.
    explicit CAttributePattern(IPatternValidateCallback* callback);

    // IAttributePattern
    void GetDataAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const override;
    void GetDataAttributeValues(Korv::CArray<int>& values, const Korv::CUnicodeString& name) const override;
    void GetStringAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const override;
    void GetStringAttributeValues(Korv::CArray<Korv::CUnicodeString>& values,
                                  const Korv::CUnicodeString& name) const override;
    void GetObjectAttributeNames(Korv::CArray<Korv::CUnicodeString>& names) const override;
    void GetObjectAttributeValues(Korv::CArray<Korv::CPtr<Korv::IObject>>& values,
                                  const Korv::CUnicodeString& name) const override;
    void GetObjectAttributeValues(std::vector<Korv::CPtr<Korv::IObject>>& values,
                                  const Korv::CUnicodeString& name) const override;
    IPicture* GetPicture() const override;
    void GetObjects(std::vector<Korv::CPtr<Korv::IObject>>& objects) const override;
    void GetObjects(Korv::CArray<Korv::CPtr<Korv::IObject>>& objects) const override;
    void GetHyperLinks(Korv::CArray<Korv::CPtr<IHyperLink>>& links) const override;
    void GetHyperLinks(std::vector<Korv::CPtr<IHyperLink>>& links) const override;
    void GetBookmarks(Korv::CArray<Korv::CPtr<IBookmark>>& bookmarks) const override;
    void GetBookmarks(std::vector<Korv::CPtr<IBookmark>>& bookmarks) const override;

    // The engine's pattern behind the interface; another implementation is an internal error.
    static CAttributePattern* FromInterface(IAttributePattern* pattern);
    IPatternValidateCallback* GetValidateCallback() const { return m_callback; }

    // Lays other over this pattern; both must be valid for the document.
    void Merge(const CAttributePattern& other, ITextDocument* document);
    // Fill an empty pattern: with what a and b share / with what a has and b lacks.
    void Intersect(const CAttributePattern& a, const CAttributePattern& b);
    void FillDifference(const CAttributePattern& a, const CAttributePattern& b);

    // From other sources.
    void CollectNamedAttributes(const CAttributedObject& object);
    void AddObjects(const std::vector<CCollectionRef<IAuxBody>>& holders);
    void InitFromFragment(const Korv::CUnicodeString& name, Korv::IObject* fragment);

    // Entries, adding their pairs; each answers whether it added anything.
    bool AddDataValue(const Korv::CUnicodeString& name, std::int32_t value);
    bool AddStringValue(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value);
    void AddObjectValue(const Korv::CUnicodeString& name, Korv::IObject* value, bool partial);
    bool HasDataPair(const Korv::CUnicodeString& name, std::int32_t value) const;
    bool HasStringPair(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value) const;
    bool HasObjectPair(const Korv::CUnicodeString& name, const Korv::IObject* value) const;
    bool HasObject(const Korv::IObject* object) const;
    // Before the pattern goes onto text inserted or replaced over [start, end): values that don't
    // cover the pattern's range, and at a paragraph's start every text attribute, become what
    // the attribute gives inserted text; a value that becomes null leaves the pattern.
    void RebindObjectValues(ITextDocument* document, ITextPosition* start, ITextPosition* end, int flags);
    // Entries the callback refuses go (null: none); pairs stay.
    void FilterObjectValues(IObjectCallback* callback);
    // Every entry of the name goes; one is added; the pair set is not touched.
    void SetSingleObjectValue(const Korv::CUnicodeString& name, Korv::IObject* value, bool partial);
    bool GetSingleObjectValue(const Korv::CUnicodeString& name, Korv::CPtr<Korv::IObject>& value,
                              bool& partial) const;

    const std::vector<std::pair<Korv::CUnicodeString, std::int32_t>>& GetDataValues() const { return m_data; }
    const std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>>& GetStringValues() const
    {
        return m_strings;
    }
    const std::vector<CObjectEntry>& GetObjectValues() const { return m_objectValues; }
    const std::vector<Korv::CPtr<Korv::IObject>>& GetObjectList() const { return m_objects; }

    // Collecting the values at one offset.
    void CollectDataValuesAt(const CMapArray<std::int32_t>& map, int offset);
    void CollectStringValuesAt(const CMapArray<Korv::CUnicodeString>& map, int offset);
    template <class M> void CollectObjectValuesAt(const M& map, int offset);
    template <class S> void CollectObjectsAt(const S& anchors, int offset);
    // Collecting over [begin, end): every value of a strip that overlaps it.
    void CollectDataValues(const CMapArray<std::int32_t>& map, int begin, int end);
    void CollectStringValues(const CMapArray<Korv::CUnicodeString>& map, int begin, int end);
    // A text attribute that is not mergeable keeps one value per name: the first one met.
    template <class M> void CollectObjectValues(const M& map, int begin, int end);
    template <class S> void CollectObjects(const S& anchors, int begin, int end);
    // Narrowing to [begin, end): a value stays when one of its stretches covers the range.
    void RetainDataValuesCovering(const CMapArray<std::int32_t>& map, int begin, int end);
    void RetainStringValuesCovering(const CMapArray<Korv::CUnicodeString>& map, int begin, int end);
    // Object values that don't cover stay, marked partial; names without an entry get the first
    // value that overlaps, partial.
    template <class M> void RetainObjectValuesCovering(const M& map, int begin, int end);
    template <class S> void RetainObjectsCovering(const S& anchors, int begin, int end);

    // Applying over [begin, end); the name of every entry applied is appended to names.
    void ApplyDataValues(Korv::CArray<Korv::CUnicodeString>& names, CMapArray<std::int32_t>& map, int begin,
                         int end) const;
    void ApplyStringValues(Korv::CArray<Korv::CUnicodeString>& names, CMapArray<Korv::CUnicodeString>& map,
                           int begin, int end) const;
    // Partial entries must have been resolved; named text attributes are registered in the
    // collection while they are stored.
    template <class M>
    void ApplyObjectValues(Korv::CArray<Korv::CUnicodeString>& names, M& map, int begin, int end,
                           CNamedObjectCollection* collection, IObjectCallback* translator = nullptr) const;
    template <class S>
    void ApplyObjects(S& anchors, int begin, int end, CObjectCollection<IAuxBody>* auxBodies) const;

    // Whether the anchors at the offset are exactly the unnamed objects.
    template <class S> bool MatchesObjectsAt(const S& anchors, int offset) const;

private:
    static void CheckRange(int begin, int end) { KORV_ASSERT(begin >= 0 && begin < end); }

    IPatternValidateCallback* m_callback;
    std::vector<std::pair<Korv::CUnicodeString, std::int32_t>> m_data;
    std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> m_strings;
    std::vector<CObjectEntry> m_objectValues;
    std::set<std::pair<Korv::CUnicodeString, std::int32_t>> m_dataPairs;
    std::set<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> m_stringPairs;
    std::set<std::pair<Korv::CUnicodeString, const Korv::IObject*>> m_objectPairs;
    std::vector<Korv::CPtr<Korv::IObject>> m_metObjects; // keeps the identities of the pairs
    std::vector<Korv::CPtr<Korv::IObject>> m_objects;
};

// Whether the character at the offset carries exactly the pattern's values of that kind.
TEXT_API bool MatchesDataValuesAt(const CMapArray<std::int32_t>& map, int offset, const CAttributePattern& pattern);
TEXT_API bool MatchesStringValuesAt(const CMapArray<Korv::CUnicodeString>& map, int offset,
                                    const CAttributePattern& pattern);
template <class M> bool MatchesObjectValuesAt(const M& map, int offset, const CAttributePattern& pattern);

// Whether the object is a text attribute that answers false to IsMergeable.
TEXT_API bool IsUnmergeableAttribute(Korv::IObject* object);
} // namespace Text

#include "engine/attributepatternstores.h"
