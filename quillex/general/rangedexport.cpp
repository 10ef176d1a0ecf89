/*
 * Opens and closes range markup as a writer moves through the text, and finds where the text must
 * be cut for it. Each move compares the formatting at the old and new positions, closes what only
 * the old one has, then opens what only the new one has. The map of open exporters owns them and
 * decides what can be closed; the stack refers to those that must nest, innermost last. The
 * factory is asked for an exporter wherever it matters whether the format writes an object, so
 * boundaries and markup follow the same answer.
 */
#include "general/rangedexport.h"

#include "general/storagefunctions.h"

#include <text/attributeobjects.h>
#include <text/block.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/pattern.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <algorithm>

namespace Quillex
{
namespace
{
// Null and objects that are not text attributes count as unnamed.
bool IsNamedAttribute(Korv::IObject* object)
{
    auto* attribute = dynamic_cast<Text::ITextAttribute*>(object);
    return attribute && attribute->IsNamed();
}

// Only for objects that derive from CRangedObject; anything else fails the assertion.
int SortKeyOf(Korv::IObject* object)
{
    auto* ranged = dynamic_cast<CRangedObject*>(object);
    KORV_ASSERT(ranged);
    return ranged->GetSortKey();
}

// True when the character carries a value of an attribute whose objects the state opens or
// closes: ranged objects, hyperlinks, bookmarks and pictures.
bool CarriesExportedObjects(Text::ITextDocument* document, Text::ITextPosition* position)
{
    static const Korv::CUnicodeString names[] = {rangedAttributeName, Text::hyperLinkClassName,
                                                 Text::bookmarkClassName, Text::pictureClassName};
    for (const Korv::CUnicodeString& name : names)
        if (document->GetObjectAttribute(name, position))
            return true;
    return false;
}

// What a pattern holds that ranged export writes: its ranged objects, and its bookmarks and
// hyperlinks as plain objects besides the lists that hold them.
struct CPatternObjects
{
    // The plain pointer lists give bookmarks and hyperlinks one element type, so that the callers
    // can handle both in one loop and erase from them.
    explicit CPatternObjects(Text::IAttributePattern* pattern)
    {
        pattern->GetObjectAttributeValues(ranged, rangedAttributeName);
        pattern->GetBookmarks(bookmarkList);
        pattern->GetHyperLinks(linkList);
        for (const auto& bookmark : bookmarkList)
            bookmarks.push_back(bookmark.Get());
        for (const auto& link : linkList)
            links.push_back(link.Get());
    }
    std::vector<Korv::CPtr<Korv::IObject>> ranged;
    std::vector<Korv::CPtr<Text::IBookmark>> bookmarkList;
    std::vector<Korv::CPtr<Text::IHyperLink>> linkList;
    // These do not hold references: the typed lists above keep the objects alive, so the pointers
    // are good only as long as this structure.
    std::vector<Korv::IObject*> bookmarks;
    std::vector<Korv::IObject*> links;
};

Korv::IObject* RangedObjectOf(Korv::IObject* carrier)
{
    auto* attributed = dynamic_cast<Text::IAttributedObject*>(carrier);
    return attributed ? attributed->GetAttribute(rangedAttributeName) : nullptr;
}

// Each key is read once, before its item is moved into the pair. Keys 5, 2, 5 come out as 2, then
// the two fives in their old order.
template <class T> void SortByKey(std::vector<T>& list, Korv::IObject* (*objectOf)(const T&))
{
    std::vector<std::pair<int, T>> keyed;
    for (T& item : list)
        keyed.emplace_back(SortKeyOf(objectOf(item)), std::move(item));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    list.clear();
    for (auto& item : keyed)
        list.push_back(std::move(item.second));
}
} // namespace

CRangedExportState::CRangedExportState(IRangedExporterFactory* factory) : m_factory(factory)
{
    KORV_ASSERT(factory);
}

// The stack holds the same pointers as the map, so deleting through the map is enough.
CRangedExportState::~CRangedExportState()
{
    for (auto& entry : m_open)
        delete entry.second;
}

// Open exporters stay open. OpenExporter asserts that an object is not open yet, so whatever lies
// at the next position has to be closed before that move.
void CRangedExportState::DropPosition()
{
    m_current = nullptr;
}

// A named object is written once per state: a later one with the same name is dropped here, even
// after the first has closed. It never enters the map, so CloseObjects passes it over.
void CRangedExportState::OpenExporter(Korv::CArchive& ar, std::unique_ptr<CRangedExporter> exporter)
{
    Korv::IObject* object = exporter->GetObject();
    KORV_ASSERT(!m_open.Contains(object));
    if (IsNamedAttribute(object) && !m_exportedNames.Add(dynamic_cast<Text::ITextAttribute*>(object)->GetName()))
        return;
    // Owned by the map once it is in; a failing insert leaves it to the unique pointer.
    m_open.SetAt(object, exporter.get());
    CRangedExporter* open = exporter.release();
    if (open->MustNest())
        m_stack.push_back(open);
    open->WriteStart(ar);
}

void CRangedExportState::Forget(CRangedExporter* exporter)
{
    // The key is read from the exporter, so the entry goes before the exporter is deleted.
    m_open.RemoveKey(exporter->GetObject());
    delete exporter;
}

// With A, B, C on the stack, closing A writes the ends of C, B and A, then the starts of B and C.
// If B is named, it is forgotten instead and only C starts again.
void CRangedExportState::CloseExporter(Korv::CArchive& ar, CRangedExporter* exporter)
{
    if (exporter->MustNest())
    {
        auto at = std::find(m_stack.begin(), m_stack.end(), exporter);
        KORV_ASSERT(at != m_stack.end());
        const size_t index = static_cast<size_t>(at - m_stack.begin());
        // Close what lies above it; named objects among them go for good, the rest reopen after.
        std::vector<CRangedExporter*> reopen;
        while (m_stack.size() > index + 1)
        {
            CRangedExporter* above = m_stack.back();
            m_stack.pop_back();
            above->WriteEnd(ar);
            if (IsNamedAttribute(above->GetObject()))
                Forget(above);
            else
                reopen.push_back(above);
        }
        exporter->WriteEnd(ar);
        m_stack.pop_back();
        // The list was filled from the top down, so it is walked backwards to restore the old
        // nesting order.
        for (auto it = reopen.rbegin(); it != reopen.rend(); ++it)
        {
            m_stack.push_back(*it);
            (*it)->WriteStart(ar);
        }
    }
    else
        exporter->WriteEnd(ar);
    // The exporter is off the stack by now, which Forget requires because it deletes it.
    Forget(exporter);
}

// Closing one object can close others for good (named nesting objects above it), so lists of
// objects to close are checked against the open map at each step.
void CRangedExportState::CloseIfOpen(Korv::CArchive& ar, Korv::IObject* object)
{
    CRangedExporter* exporter = nullptr;
    if (m_open.Lookup(object, exporter))
        CloseExporter(ar, exporter);
}

// Plain bookmarks and hyperlinks open first, then the keyed objects, then the picture.
// CloseObjects relies on this order.
void CRangedExportState::OpenObjects(Korv::CArchive& ar, Text::IAttributePattern* pattern)
{
    if (!pattern)
        return;
    // Objects with equal keys open in the pattern's order: the list is built front to back and
    // sorted stably.
    std::vector<std::unique_ptr<CRangedExporter>> keyed;
    CPatternObjects objects(pattern);
    for (const auto& value : objects.ranged)
        if (auto exporter = m_factory->CreateExporter(value.Get(), m_current.Get()))
            keyed.push_back(std::move(exporter));
    std::vector<Korv::IObject*>& bookmarks = objects.bookmarks;
    std::vector<Korv::IObject*>& links = objects.links;
    // A bookmark or hyperlink that carries a ranged object the format writes is written as that object.
    for (std::vector<Korv::IObject*>* list : {&bookmarks, &links})
        for (size_t i = 0; i < list->size();)
        {
            // The index moves on only when the entry stays: after erasing entry 1, the former
            // entry 2 stands at 1 and is looked at next.
            Korv::IObject* ranged = RangedObjectOf((*list)[i]);
            auto exporter = ranged ? m_factory->CreateExporter(ranged, m_current.Get()) : nullptr;
            if (!exporter)
            {
                ++i;
                continue;
            }
            keyed.push_back(std::move(exporter));
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        }
    for (std::vector<Korv::IObject*>* list : {&bookmarks, &links})
        for (Korv::IObject* object : *list)
            if (auto exporter = m_factory->CreateExporter(object, m_current.Get()))
                OpenExporter(ar, std::move(exporter));

    SortByKey<std::unique_ptr<CRangedExporter>>(keyed, [](const std::unique_ptr<CRangedExporter>& e) { return e->GetObject(); });
    for (auto& exporter : keyed)
        OpenExporter(ar, std::move(exporter));

    // A picture's image is written whole at once and never enters the map, so nothing is left to
    // close.
    if (Text::IPicture* picture = pattern->GetPicture())
        if (Korv::IObject* image = picture->GetImage())
            if (auto exporter = m_factory->CreateExporter(image, m_current.Get()))
            {
                exporter->WriteStart(ar);
                exporter->WriteEnd(ar);
            }
}

// The open map is asked here, not the factory: objects that were never opened, or that closed
// earlier, are skipped.
void CRangedExportState::CloseObjects(Korv::CArchive& ar, Text::IAttributePattern* pattern)
{
    if (!pattern)
        return;
    // The mirror of opening: the same order, closed from the back.
    std::vector<Korv::IObject*> keyed;
    CPatternObjects objects(pattern);
    for (const auto& value : objects.ranged)
        if (m_open.Contains(value.Get()))
            keyed.push_back(value.Get());
    std::vector<Korv::IObject*>& bookmarks = objects.bookmarks;
    std::vector<Korv::IObject*>& links = objects.links;
    for (std::vector<Korv::IObject*>* list : {&bookmarks, &links})
        for (size_t i = 0; i < list->size();)
        {
            Korv::IObject* ranged = RangedObjectOf((*list)[i]);
            if (!ranged || !m_open.Contains(ranged))
            {
                ++i;
                continue;
            }
            keyed.push_back(ranged);
            list->erase(list->begin() + static_cast<std::ptrdiff_t>(i));
        }

    SortByKey<Korv::IObject*>(keyed, [](Korv::IObject* const& object) { return object; });
    // Opened with keys 1, 2, 2, the objects close as second 2, first 2, then 1.
    for (auto it = keyed.rbegin(); it != keyed.rend(); ++it)
        CloseIfOpen(ar, *it);
    // Hyperlinks opened after bookmarks, so they close before them, each list from its back.
    for (std::vector<Korv::IObject*>* list : {&links, &bookmarks})
        for (auto it = list->rbegin(); it != list->rend(); ++it)
            CloseIfOpen(ar, *it);
}

// The position may be any place in the text, not just a paragraph's start. The first move opens
// everything found there; later moves handle only the difference, so an object present on both
// sides stays open.
void CRangedExportState::EnterParagraph(Korv::CArchive& ar, Text::ITextPosition* position)
{
    Text::ITextDocument* document = GetPositionDocument(position);
    if (!m_current)
    {
        // Set before opening, because OpenObjects hands the current position to the factory as the
        // place.
        m_current = position->Clone();
        Korv::CPtr<Text::IAttributePattern> pattern = document->GetAttributePatternAt(position);
        OpenObjects(ar, pattern.Get());
        return;
    }
    if (m_current->IsEqual(position))
        return;
    // Between characters without such objects there is nothing to close or open, and most text
    // has none: the comparison of both characters' whole patterns is left out.
    if (!CarriesExportedObjects(document, m_current.Get()) && !CarriesExportedObjects(document, position))
    {
        m_current = position->Clone();
        return;
    }
    Korv::CPtr<Text::IDiffAttributePattern> diff = document->CompareFormatting(m_current.Get(), position, true);
    KORV_ASSERT(diff);
    // Closing comes first so that objects ending here do not enclose those beginning here. The
    // position changes between the two steps, so that new exporters are created for the new place.
    CloseObjects(ar, diff->GetFirstOnly());
    m_current = position->Clone();
    OpenObjects(ar, diff->GetSecondOnly());
}

void CRangedExportState::CloseRanges(Korv::CArchive& ar, ICloseObjectsCallback* callback)
{
    // Stays at the stack's size when the callback accepts nothing, and then nothing closes. With
    // A, B, C and only B accepted it becomes 1: C and B close for good, though C was not accepted,
    // and A stays.
    size_t lowest = m_stack.size();
    for (size_t i = 0; i < m_stack.size(); ++i)
        if (!callback || callback->ShouldClose(m_stack[i]->GetObject()))
        {
            lowest = i;
            break;
        }
    // Always the top: nothing lies above it, so no other exporter is touched.
    while (m_stack.size() > lowest)
        CloseExporter(ar, m_stack.back());
}

void CRangedExportState::CloseAll(Korv::CArchive& ar, ICloseObjectsCallback* callback)
{
    // The objects are copied out first because closing removes entries from the map.
    std::vector<Korv::IObject*> objects;
    for (const auto& entry : m_open)
        objects.push_back(entry.first);
    for (Korv::IObject* object : objects)
    {
        CRangedExporter* exporter = nullptr;
        // Looked up again at each step: closing an earlier nesting exporter may have deleted named
        // ones above it.
        if (m_open.Lookup(object, exporter) && (!callback || callback->ShouldClose(object)))
            CloseExporter(ar, exporter);
    }
}

namespace
{
// True when the pattern, one side of a comparison, holds anything the text must be cut at. Ranged
// objects count only if the factory has an exporter for them; that exporter is made just for the
// test and dropped at once.
bool MarksBoundary(Text::IAttributePattern* pattern, Text::ITextPosition* place, IRangedExporterFactory* factory,
                   const Korv::CUnicodeString& attributeName)
{
    if (!pattern)
        return false;
    if (pattern->GetStyle() || pattern->GetCharFormat().Mask != 0 || pattern->GetPicture())
        return true;
    std::vector<Korv::CPtr<Text::IHyperLink>> links;
    pattern->GetHyperLinks(links);
    std::vector<Korv::CPtr<Text::IBookmark>> bookmarks;
    pattern->GetBookmarks(bookmarks);
    if (!links.empty() || !bookmarks.empty())
        return true;
    std::vector<Korv::CPtr<Korv::IObject>> values;
    // An empty name means that the caller has no attribute of its own to cut at.
    if (!attributeName.IsEmpty())
    {
        pattern->GetObjectAttributeValues(values, attributeName);
        if (!values.empty())
            return true;
    }
    if (factory)
    {
        // The list is still empty here, since any value found under the other name has already
        // returned.
        pattern->GetObjectAttributeValues(values, rangedAttributeName);
        for (const auto& value : values)
            if (factory->CreateExporter(value.Get(), place))
                return true;
    }
    std::vector<Korv::CPtr<Korv::IObject>> objects;
    pattern->GetObjects(objects);
    return !objects.empty();
}
} // namespace

Korv::CPtr<Text::ITextPosition> FindRangedObjectRun(Text::ITextPosition* from, IRangedExporterFactory* factory,
                                                    const Korv::CUnicodeString& attributeName)
{
    Text::ITextDocument* document = GetPositionDocument(from);
    Korv::CPtr<Text::ITextPosition> next = document->FindFormatRunEnd(from, 1);
    // Run ends at which nothing relevant changes are skipped. Each candidate is compared with the
    // start, not with the run before it: if the run ends are 5 and 9 and only a ranged object
    // beginning at 9 matters, 5 is passed and 9 returned.
    while (next && next->GetParagraph() == from->GetParagraph() && !next->IsAtEnd())
    {
        Korv::CPtr<Text::IDiffAttributePattern> diff = document->CompareFormatting(from, next.Get(), true);
        KORV_ASSERT(diff);
        if (MarksBoundary(diff->GetFirstOnly(), from, factory, attributeName) ||
            MarksBoundary(diff->GetSecondOnly(), next.Get(), factory, attributeName))
            return next;
        next = document->FindFormatRunEnd(next.Get(), 1);
    }
    return next;
}
CTextIteratorWithFactory::CTextIteratorWithFactory(Text::ITextRange* range, IRangedExporterFactory* factory)
    : CTextIterator(range, breakCharFormat | breakCharStyle | breakHyperLink | breakBookmark | breakPicture),
      m_factory(factory)
{
    KORV_ASSERT(factory);
    // Adds ranged objects to the attributes the iterator looks at, besides the breaks chosen by
    // the flags; AcceptsAttribute then filters them.
    names.Add(rangedAttributeName);
}

bool CTextIteratorWithFactory::AcceptsAttribute(const Korv::CUnicodeString& attributeName, Korv::IObject* value,
                                                Text::ITextPosition* current)
{
    if (attributeName != rangedAttributeName)
        return true;
    // A ranged object the format writes nothing for does not split the text. The exporter only
    // answers the question and is destroyed unused, so markup belongs in WriteStart and WriteEnd,
    // not in its creation.
    return m_factory->CreateExporter(value, current) != nullptr;
}
} // namespace Quillex
