// The names of one parse, converted once per distinct name instead of once per event.
//
// libxml2 interns the names and namespace names it hands out, so their addresses serve as keys.
// A name that is not interned (none is, in practice), and any name beyond the cache's limit, is
// converted for the event and not kept.
#pragma once

#include <korv/string.h>
#include <xmlplatform/saxreader.h>

#include <cstdint>
#include <deque>
#include <vector>

struct CParsedName
{
    Korv::CUnicodeString localName;
    Korv::CUnicodeString uri;
    // Through the map; empty when the map does not know the namespace.
    Korv::CUnicodeString qualifiedName;
    // An attribute of the namespace reserved for declarations.
    bool inXmlnsNamespace = false;
};

class CNameCache
{
public:
    // The name of the pair of keys, made by make() the first time.
    template <class Make>
    const CParsedName& Find(const char* first, const char* second, const XmlPlatform::CSaxReader& reader,
                            Make&& make)
    {
        size_t mask = m_slots.size() - 1;
        for (size_t i = Hash(first, second) & mask;; i = (i + 1) & mask)
        {
            CSlot& slot = m_slots[i];
            if (!slot.name)
                break;
            if (slot.first == first && slot.second == second)
                return *slot.name;
        }
        bool stable = m_names.size() < maxNames && (!first || reader.IsInterned(first)) &&
                      (!second || reader.IsInterned(second));
        std::deque<CParsedName>& store = stable ? m_names : m_uncached;
        store.push_back(make());
        if (stable)
            Insert(first, second, &store.back());
        return store.back();
    }

    // Lets go of the names that were not kept; those of the last event are then gone.
    void ReleaseUncached()
    {
        if (!m_uncached.empty())
            m_uncached.clear();
    }

private:
    // Real documents use a few hundred names; a document made to have more is converted as it goes
    // rather than held.
    static constexpr size_t maxNames = 1 << 16;

    struct CSlot
    {
        const char* first = nullptr;
        const char* second = nullptr;
        const CParsedName* name = nullptr;
    };

    static size_t Hash(const char* first, const char* second)
    {
        auto a = reinterpret_cast<std::uintptr_t>(first), b = reinterpret_cast<std::uintptr_t>(second);
        std::uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b * 0xC2B2AE3D27D4EB4Full);
        return static_cast<size_t>(h >> 32);
    }

    void Insert(const char* first, const char* second, const CParsedName* name);

    std::vector<CSlot> m_slots = std::vector<CSlot>(64);
    std::deque<CParsedName> m_names;
    std::deque<CParsedName> m_uncached;
};
