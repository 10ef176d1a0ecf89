// The map array: the strip arrays of every attribute name of one value kind over one text.
//
// Every edit of the text (insertion, deletion, replacement, pasting) reaches the strips of every
// name at once; reads and writes of one name go to that name's strip array. A name, once present,
// stays until the whole map is reset or its owner removes it, even when it holds no strip.
// Names are kept in the order they were entered, which is also the order they are stored in.
#pragma once

#include "tools/lengthorrecord.h"
#include "tools/striparray.h"

#include <text/api.h>

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/fastarray.h>
#include <korv/string.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

namespace Text
{
// Attribute names go into archives through the current repeat-object collection's name table,
// so that each is written once per archive; a name read back is interned in the attribute-name
// table. Without a current collection both raise the internal error.
TEXT_API void WriteAttributeName(Korv::CArchive& ar, const Korv::CUnicodeString& name);
TEXT_API Korv::CUnicodeString ReadAttributeName(Korv::CArchive& ar);
// The attribute-name table's entry equal to the name; it stays valid as long as the process runs.
TEXT_API const Korv::CUnicodeString& InternAttributeName(const Korv::CUnicodeString& name);

template <class T, class Traits = CStripValueTraits<T>> class CMapArray
{
public:
    using value_type = T;
    using CStrips = CStripArray<T, Traits>;

    CMapArray() = default;
    CMapArray(const CMapArray& other) { *this = other; }
    CMapArray& operator=(const CMapArray& other)
    {
        if (this == &other)
            return *this;
        Reset();
        for (const CEntry& entry : other.Entries())
            Enter(*entry.Name, std::make_unique<CStrips>(*entry.Strips));
        m_names.SetLength(other.GetLength());
        return *this;
    }
    CMapArray(CMapArray&&) noexcept = default;
    CMapArray& operator=(CMapArray&&) noexcept = default;

    int GetLength() const { return m_names.Length(); }
    const T& GetEmptyValue() const { return EmptyValue(); }

    // The names in the order they were entered, with their strips.
    int GetNameCount() const { return static_cast<int>(Entries().size()); }
    const Korv::CUnicodeString& GetName(int index) const { return *EntryAt(index).Name; }
    const CStrips& GetStripsAt(int index) const { return *EntryAt(index).Strips; }
    CStrips& GetStripsAt(int index) { return *EntryAt(index).Strips; }

    // Null when the name has no strip array.
    const CStrips* FindStrips(const Korv::CUnicodeString& name) const
    {
        const size_t at = Find(name);
        return at == npos ? nullptr : Entries()[at].Strips.get();
    }
    CStrips* FindStrips(const Korv::CUnicodeString& name)
    {
        const size_t at = Find(name);
        return at == npos ? nullptr : Entries()[at].Strips.get();
    }

    // The strip array of the name; a missing name gets an empty one of this array's length.
    CStrips& GetOrCreateStrips(const Korv::CUnicodeString& name)
    {
        if (CStrips* strips = FindStrips(name))
            return *strips;
        auto strips = std::make_unique<CStrips>();
        strips->SetLength(GetLength());
        return Enter(name, std::move(strips));
    }

    void AddValue(const Korv::CUnicodeString& name, const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        if (count > 0)
            GetOrCreateStrips(name).AddValue(value, begin, count);
    }

    void SetValue(const Korv::CUnicodeString& name, const T& value, int begin, int count)
    {
        CheckRange(begin, count);
        if (count > 0)
            GetOrCreateStrips(name).SetValue(value, begin, count);
    }

    // The empty value for a name that has no strips; asking creates no entry.
    const T& GetValueAt(const Korv::CUnicodeString& name, int position) const
    {
        KORV_ASSERT(position >= 0 && position < GetLength());
        const CStrips* strips = FindStrips(name);
        return strips ? strips->GetValueAt(position) : EmptyValue();
    }

    bool FindValue(const Korv::CUnicodeString& name, const T& value, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        const CStrips* strips = FindStrips(name);
        return position < GetLength() && strips && strips->FindValue(value, position, begin, end);
    }

    bool FindValueBackward(const Korv::CUnicodeString& name, const T& value, int position, int& begin,
                           int& end) const
    {
        KORV_ASSERT(position > 0 && position <= GetLength());
        const CStrips* strips = FindStrips(name);
        return strips && strips->FindValueBackward(value, position, begin, end);
    }

    bool FindValueAround(const Korv::CUnicodeString& name, const T& value, int position, bool before, int& begin,
                         int& end) const
    {
        const CStrips* strips = FindStrips(name);
        return strips && strips->FindValueAround(value, position, before, begin, end);
    }

    bool FindAnyValue(const Korv::CUnicodeString& name, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        const CStrips* strips = FindStrips(name);
        return position < GetLength() && strips && strips->FindAnyValue(position, begin, end);
    }

    bool FindAnyValueBackward(const Korv::CUnicodeString& name, int position, int& begin, int& end) const
    {
        KORV_ASSERT(position > 0 && position <= GetLength());
        const CStrips* strips = FindStrips(name);
        return strips && strips->FindAnyValueBackward(position, begin, end);
    }

    // The nearest place after the position where any value of any name changes.
    int GetNextChange(int position) const
    {
        int next = GetLength();
        for (const CEntry& entry : Entries())
            next = std::min(next, entry.Strips->GetNextChange(position));
        return next;
    }

    void GetNames(Korv::CArray<Korv::CUnicodeString>& names) const
    {
        names.RemoveAll();
        for (const CEntry& entry : Entries())
            names.Add(*entry.Name);
    }

    void Delete(int position, int count)
    {
        KORV_ASSERT(position >= 0 && count >= 0 && position <= GetLength() - count);
        if (count == 0)
            return;
        for (CEntry& entry : Entries())
            entry.Strips->Delete(position, count);
        m_names.SetLength(GetLength() - count);
    }

    // Replaces [begin, end) by newCount empty positions; Replace(p, p, n) opens n at p.
    void Replace(int begin, int end, int newCount)
    {
        KORV_ASSERT(begin >= 0 && end >= begin && end <= GetLength() && newCount >= 0 &&
                    newCount <= INT32_MAX - (GetLength() - (end - begin)));
        for (CEntry& entry : Entries())
        {
            entry.Strips->Delete(begin, end - begin);
            entry.Strips->Insert(begin, newCount);
        }
        m_names.SetLength(GetLength() - (end - begin) + newCount);
    }

    // Pastes another map array at the position: its names missing here are entered, names it
    // lacks only open room. Answers the other's length.
    int InsertArray(const CMapArray& other, int position)
    {
        KORV_ASSERT(position >= 0 && position <= GetLength());
        if (&other == this)
        {
            CMapArray copy(other);
            return InsertArray(copy, position);
        }
        const int added = other.GetLength();
        if (added == 0)
            return 0;
        KORV_ASSERT(added <= INT32_MAX - GetLength());
        for (const CEntry& entry : other.Entries())
            GetOrCreateStrips(*entry.Name);
        for (CEntry& entry : Entries())
        {
            if (const CStrips* pasted = other.FindStrips(*entry.Name))
                entry.Strips->InsertArray(*pasted, position);
            else
                entry.Strips->Insert(position, added);
        }
        m_names.SetLength(GetLength() + added);
        return added;
    }

    // Every name loses its strips; the names and the length stay.
    void ClearValues()
    {
        for (CEntry& entry : Entries())
            entry.Strips->ClearValues();
    }

    void RemoveName(const Korv::CUnicodeString& name)
    {
        const size_t at = Find(name);
        KORV_ASSERT(at != npos);
        CNames& names = *m_names.Record();
        names.Entries.RemoveAt(static_cast<int>(at));
        if (names.Index)
        {
            names.Index->erase(name);
            for (auto& [key, index] : *names.Index)
                if (index > at)
                    --index;
        }
    }

    void Reset() { m_names.Reset(); }

    // Stores or loads. Loading trusts nothing: the length is >= 0 (and equals ownerLength when
    // that is >= 0), the name count fits in the bytes left, a name comes at most once, and every
    // strip array has the map's length and passes its own checks. Anything else raises
    // ERR_BAD_ARCHIVE.
    void Serialize(Korv::CArchive& ar, int ownerLength = -1)
    {
        if (ar.IsStoring())
        {
            ar << static_cast<std::int32_t>(GetLength());
            ar.WriteCount(GetNameCount());
            for (CEntry& entry : Entries())
            {
                WriteAttributeName(ar, *entry.Name);
                entry.Strips->Serialize(ar);
            }
            return;
        }
        Reset();
        Korv::LoadOrBadArchive(ar, [&] { Load(ar, ownerLength); });
    }

private:
    void Load(Korv::CArchive& ar, int ownerLength)
    {
        m_names.SetLength(ReadContainerLength(ar, ownerLength));
        // A name takes at least one byte, its strip array eight.
        const int count = ar.ReadCount(9);
        MutableEntries().Reserve(std::min(count, maxNameReservation));
        for (int i = 0; i < count; ++i)
        {
            Korv::CUnicodeString name = ReadAttributeName(ar);
            if (FindStrips(name))
                ar.BadArchive();
            auto strips = std::make_unique<CStrips>();
            strips->Serialize(ar, GetLength());
            Enter(name, std::move(strips));
        }
    }

    // Room reserved for stored names before they have arrived: paragraphs carry few names.
    static constexpr int maxNameReservation = 256;

    struct CEntry
    {
        // The attribute-name table's entry: a paragraph's strips keep no copy of their names.
        const Korv::CUnicodeString* Name;
        std::unique_ptr<CStrips> Strips; // stays put while other names come and go
    };

    const CEntry& EntryAt(int index) const
    {
        KORV_ASSERT(index >= 0 && index < GetNameCount());
        return Entries()[static_cast<size_t>(index)];
    }
    CEntry& EntryAt(int index)
    {
        KORV_ASSERT(index >= 0 && index < GetNameCount());
        return Entries()[static_cast<size_t>(index)];
    }

    CStrips& Enter(const Korv::CUnicodeString& name, std::unique_ptr<CStrips> strips)
    {
        auto& entries = MutableEntries();
        entries.Add(CEntry{&InternAttributeName(name), std::move(strips)});
        try
        {
            CNames& names = *m_names.Record();
            if (names.Index)
                names.Index->emplace(name, static_cast<size_t>(entries.Count()) - 1);
            else if (static_cast<size_t>(entries.Count()) > indexedFrom)
            {
                auto index = std::make_unique<std::unordered_map<Korv::CUnicodeString, size_t>>();
                for (int i = 0; i < entries.Count(); ++i)
                    index->emplace(*entries[i].Name, static_cast<size_t>(i));
                names.Index = std::move(index);
            }
        }
        catch (...)
        {
            entries.Pop();
            throw;
        }
        return *entries.Last().Strips;
    }

    void CheckRange(int begin, int count) const
    {
        KORV_ASSERT(begin >= 0 && count >= 0 && begin <= GetLength() - count);
    }

    // A paragraph has a few names, found fastest by a look at each; many get an index.
    static constexpr size_t indexedFrom = 8;
    static constexpr size_t npos = static_cast<size_t>(-1);
    size_t Find(const Korv::CUnicodeString& name) const
    {
        if (const CNames* names = m_names.Record(); names && names->Index)
        {
            auto it = names->Index->find(name);
            return it == names->Index->end() ? npos : it->second;
        }
        for (size_t i = 0; i < Entries().size(); ++i)
            if (Entries()[i].Name == &name || *Entries()[i].Name == name)
                return i;
        return npos;
    }
    static const T& EmptyValue()
    {
        static const T empty = Traits::EmptyValue();
        return empty;
    }

    // Most paragraphs carry no value of a kind, so the names are kept apart, made with the first;
    // until then the one word holds the length. Most that carry one carry one name, which lives
    // in the record itself.
    struct CNames
    {
        std::int32_t Length = 0;
        Korv::CFastArray<CEntry, 1> Entries;
        std::unique_ptr<std::unordered_map<Korv::CUnicodeString, size_t>> Index;
    };
    std::span<CEntry> Entries()
    {
        CNames* names = m_names.Record();
        return names ? std::span<CEntry>(names->Entries.begin(), names->Entries.end()) : std::span<CEntry>();
    }
    std::span<const CEntry> Entries() const
    {
        const CNames* names = m_names.Record();
        return names ? std::span<const CEntry>(names->Entries.begin(), names->Entries.end())
                     : std::span<const CEntry>();
    }
    Korv::CFastArray<CEntry, 1>& MutableEntries() { return m_names.Make().Entries; }

    CLengthOrRecord<CNames> m_names;
};
} // namespace Text
