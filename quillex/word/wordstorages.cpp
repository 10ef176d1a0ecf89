/*
 * Stores and loads the marks that Word-family importers leave beside the text, and finds aux
 * bodies by such a mark. Each Serialize writes and reads its values in one fixed order, so both
 * branches must change together. FindAuxPart scans a block for one lookup, while CAuxPartIndex
 * reads the same markers once into a map and gives the same answers. UnregisterWordStorages takes
 * the classes back in the reverse order of their registration.
 */
#include "word/wordstorages.h"

#include "word/wordforeignstories.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

#include <korv/archive.h>
#include <korv/exception.h>

#include <iterator>

namespace Quillex
{
int CFieldStorage::GetSortKey()
{
    KORV_ASSERT(m_fieldType != -1);
    return m_fieldType;
}

// The order of calls is the order in m_objects and in the archive. It has to follow that of the
// U+FFFC characters, since no position is stored with an object.
void CFieldStorage::AddObject(Korv::IObject* object)
{
    KORV_ASSERT(object);
    m_objects.Add(Korv::CPtr<Korv::IObject>(object));
}

void CFieldStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.SerializeVersion(0);
        ar << code << separated << locked << privateResult << static_cast<std::int32_t>(m_fieldType);
        ar.WriteCount(m_objects.GetSize());
        for (int i = 0; i < m_objects.GetSize(); ++i)
            ar.WriteObject(m_objects[i].Get());
        ar << result;
        return;
    }
    // Everything is read first and taken over only once complete.
    Korv::LoadOrBadArchive(ar, [&] {
        ar.SerializeVersion(0);
        Korv::CUnicodeString newCode;
        Korv::CUnicodeString newResult;
        bool newSeparated = false;
        bool newLocked = false;
        bool newPrivate = false;
        std::int32_t type = 0;
        ar >> newCode >> newSeparated >> newLocked >> newPrivate >> type;
        // Each object takes at least its name's length byte.
        const int count = ar.ReadCount(1);
        Korv::CArray<Korv::CPtr<Korv::IObject>> objects;
        for (int i = 0; i < count; ++i)
        {
            Korv::CPtr<CFieldStorage> inner = ar.ReadObject<CFieldStorage>();
            // The check runs before the entry is added, so a loaded list has no null entry and its
            // places keep matching the U+FFFC characters.
            ar.Check(inner.Get() != nullptr);
            objects.Add(Korv::CPtr<Korv::IObject>(inner.Get()));
        }
        ar >> newResult;
        code = std::move(newCode);
        separated = newSeparated;
        locked = newLocked;
        privateResult = newPrivate;
        m_fieldType = type;
        m_objects = std::move(objects);
        result = std::move(newResult);
    });
}

void CHiddenBookmark::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_name;
    else
        Korv::LoadOrBadArchive(ar, [&] { ar >> m_name; });
}

void CAuxPartStorage::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
    {
        ar.WriteSmallValue(m_partKind);
        ar << static_cast<std::int32_t>(m_index);
        return;
    }
    Korv::LoadOrBadArchive(ar, [&] {
        // Both values are read before either member changes, so a load that fails halfway leaves
        // the old kind and index together.
        const int kind = ar.ReadSmallValue();
        std::int32_t index = 0;
        ar >> index;
        m_partKind = kind;
        m_index = index;
    });
}

namespace
{
// Null for a null body, a body without the attribute and an attribute of another class, so callers
// need only one test.
const CAuxPartStorage* PartMarker(Text::IAuxBody* aux, const Korv::CUnicodeString& attributeName)
{
    return dynamic_cast<CAuxPartStorage*>(aux ? aux->GetAttribute(attributeName) : nullptr);
}
} // namespace

Text::IAuxBody* FindAuxPart(Text::IBlock* block, const Korv::CUnicodeString& attributeName, int index,
                            int partKind)
{
    KORV_ASSERT(block);
    const int count = block->GetAuxBodyCount();
    for (int i = 0; i < count; ++i)
    {
        Text::IAuxBody* aux = block->GetAuxBody(i);
        const CAuxPartStorage* marker = PartMarker(aux, attributeName);
        // The index alone is not enough: footnotes and endnotes share an attribute name, so
        // footnote 0 (kind 3) and endnote 0 (kind 5) differ only in the kind.
        if (marker && marker->GetIndex() == index && marker->GetPartKind() == partKind)
            return aux;
    }
    return nullptr;
}

CAuxPartIndex::CAuxPartIndex(Text::IBlock* block, const Korv::CUnicodeString& attributeName)
{
    KORV_ASSERT(block);
    const int count = block->GetAuxBodyCount();
    for (int i = 0; i < count; ++i)
    {
        Text::IAuxBody* aux = block->GetAuxBody(i);
        if (const CAuxPartStorage* marker = PartMarker(aux, attributeName))
            m_parts.try_emplace(Key(marker->GetIndex(), marker->GetPartKind()), aux); // the first one wins
    }
}

CAuxPartIndex CAuxPartIndex::Comments(Text::ITextDocument* document, const Korv::CUnicodeString& attributeName)
{
    KORV_ASSERT(document);
    CAuxPartIndex index(document->GetBody(), attributeName);
    // The main body's markers are already in, and try_emplace never replaces an entry, so a
    // comment elsewhere with the same index and kind cannot displace one of them. A body met in
    // both lists does no harm for the same reason.
    const int count = document->GetAuxBodyCount();
    for (int i = 0; i < count; ++i)
    {
        Text::IAuxBody* aux = document->GetAuxBody(i);
        if (const CAuxPartStorage* marker = PartMarker(aux, attributeName))
            index.m_parts.try_emplace(Key(marker->GetIndex(), marker->GetPartKind()), aux);
    }
    return index;
}

Text::IAuxBody* CAuxPartIndex::Find(int index, int partKind) const
{
    auto it = m_parts.find(Key(index, partKind));
    return it == m_parts.end() ? nullptr : it->second;
}

std::uint64_t CAuxPartIndex::Key(int index, int partKind)
{
    // The index fills the upper 32 bits and the kind the lower: index 2 with kind 4 gives
    // 0x0000000200000004. Going through uint32_t first keeps a negative kind from spreading its
    // sign bits over the index.
    return std::uint64_t(std::uint32_t(index)) << 32 | std::uint32_t(partKind);
}

namespace
{
Korv::CUnicodeString WordFormatName(int formatCode)
{
    switch (formatCode)
    {
    case 0:
        return u"Doc";
    case 1:
        return u"Rtf";
    default:
        KORV_INTERNAL_ERROR();
    }
}

} // namespace

Korv::CUnicodeString GetStyleIdAttributeName(int formatCode)
{
    // Code 1 gives ZVK.Qlx.Rtf.StyleID, code 0 ZVK.Qlx.Doc.StyleID.
    return u"ZVK.Qlx." + WordFormatName(formatCode) + u".StyleID";
}

Korv::CUnicodeString GetListIdAttributeName(int formatCode)
{
    return u"ZVK.Qlx." + WordFormatName(formatCode) + u".ListID";
}

void RegisterWordStorages()
{
    Korv::RegisterClass<CFieldStorage>(fieldStorageClassName);
    Korv::RegisterClass<CHiddenBookmark>(hiddenBookmarkClassName);
    Korv::RegisterClass<CCommentRange>(commentRangeClassName);
    Korv::RegisterClass<CAuxPartStorage>(auxPartStorageClassName);
}

void UnregisterWordStorages()
{
    Korv::UnregisterCreateObjectFunction(typeid(CAuxPartStorage));
    Korv::UnregisterCreateObjectFunction(typeid(CCommentRange));
    Korv::UnregisterCreateObjectFunction(typeid(CHiddenBookmark));
    Korv::UnregisterCreateObjectFunction(typeid(CFieldStorage));
}
} // namespace Quillex
