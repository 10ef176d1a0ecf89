// An index of the main body's block-anchored aux bodies by a key each body carries in its
// attributes, for the document information's answers, which are asked again and again over one
// document. It lives beside a document that keeps changing, so it holds no references and trusts
// nothing it stored: it is built again when the document reports a change of its block aux bodies
// (or keeps no such count), when a found body no longer sits at its place or no longer carries
// its key (its attribute was set again), and, once, when a key is not found (a body may have been
// given that key since).
#pragma once

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Quillex
{
// KeyOf: bool(Text::IAuxBody*, Key&), whether the body carries a key, and which.
template <class Key, class KeyOf, class Hash = std::hash<Key>> class CAuxBodyIndex
{
public:
    explicit CAuxBodyIndex(KeyOf keyOf) : m_keyOf(keyOf) {}

    // The main body's aux bodies carrying the key, in the body's order.
    std::vector<Text::IAuxBody*> Find(Text::ITextDocument& document, const Key& key) const
    {
        Text::IBody* body = document.GetBody();
        if (!body)
            return {};
        const std::uint64_t changes = document.GetBlockAuxBodiesChangeCount();
        bool fresh = false;
        if (changes == 0 || changes != m_changes || body != m_body || body->GetAuxBodyCount() != m_count)
        {
            Build(*body, changes);
            fresh = true;
        }
        std::vector<Text::IAuxBody*> found;
        if (Collect(*body, key, found))
            return found;
        if (fresh)
            return {};
        Build(*body, changes);
        Collect(*body, key, found);
        return found;
    }

private:
    void Build(Text::IBody& body, std::uint64_t changes) const
    {
        m_places.clear();
        m_body = &body;
        m_changes = changes;
        m_count = body.GetAuxBodyCount();
        for (int i = 0; i < m_count; ++i)
        {
            Key key;
            if (Text::IAuxBody* aux = body.GetAuxBody(i); aux && m_keyOf(aux, key))
                m_places[key].push_back(i);
        }
    }

    // False when the key is not indexed or a place no longer holds a body with that key.
    bool Collect(Text::IBody& body, const Key& key, std::vector<Text::IAuxBody*>& found) const
    {
        found.clear();
        const auto entry = m_places.find(key);
        if (entry == m_places.end())
            return false;
        for (const int place : entry->second)
        {
            Text::IAuxBody* aux = place < body.GetAuxBodyCount() ? body.GetAuxBody(place) : nullptr;
            Key now;
            if (!aux || !m_keyOf(aux, now) || !(now == key))
                return false;
            found.push_back(aux);
        }
        return true;
    }

    KeyOf m_keyOf;
    // Compared, never followed.
    mutable const Text::IBody* m_body = nullptr;
    mutable std::uint64_t m_changes = 0;
    mutable int m_count = -1;
    mutable std::unordered_map<Key, std::vector<int>, Hash> m_places;
};
} // namespace Quillex
