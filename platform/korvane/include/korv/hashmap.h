// Hash maps, multimaps and sets whose hash and equality are parameters.
//
// - The bucket array starts at the given hash size (31 by default) and is rebuilt at the next
//   prime (UpperPrimeNumber) above twice its size whenever the entries outnumber the buckets.
// - Iteration is in insertion order, so the same sequence of operations always gives the same
//   order, whatever the hash. Replacing a value keeps the entry's place; removing and adding again
//   moves it to the end. This is what makes archives and output built from maps reproducible.
// - Lookup(key, value) and Find(key) answer absence; Get(key) treats a missing key as a broken
//   invariant (internal error). SetAt replaces or adds. RemoveKey of an absent key does nothing.
// - A copy keeps the hash size and the order.
// - The node-block sizes some callers pass (128, 192, ...) are accepted and ignored.
//
// Default hashes (CHashOf<K>): CUnicodeString and CString through HashKey (exact equality),
// pointers by identity, integers and UTF-16 units by value, CPoint as (x << 16) xor y, and pairs
// of those combined.
#pragma once

#include <korv/base.h>
#include <korv/geometry.h>
#include <korv/string.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace Korv
{
// The prime not below n (2 for n below 2).
KORV_API int UpperPrimeNumber(int n);

constexpr int defaultHashSize = 31;

template <class K, class = void> struct CHashOf;

template <class K> struct CHashOf<K, std::enable_if_t<std::is_integral_v<K> || std::is_enum_v<K>>>
{
    unsigned operator()(K k) const
    {
        return static_cast<unsigned>(static_cast<std::uint64_t>(k) ^ (static_cast<std::uint64_t>(k) >> 32));
    }
};
template <class T> struct CHashOf<T*>
{
    unsigned operator()(const T* p) const
    {
        auto v = reinterpret_cast<std::uintptr_t>(p);
        return static_cast<unsigned>((v >> 4) ^ (v >> 36));
    }
};
template <> struct CHashOf<CUnicodeString>
{
    unsigned operator()(const CUnicodeString& s) const { return s.HashKey(); }
};
template <> struct CHashOf<CString>
{
    unsigned operator()(const CString& s) const { return s.HashKey(); }
};
template <> struct CHashOf<CPoint>
{
    unsigned operator()(const CPoint& p) const { return p.HashKey(); }
};
template <class A, class B> struct CHashOf<std::pair<A, B>>
{
    unsigned operator()(const std::pair<A, B>& k) const
    {
        unsigned h = CHashOf<A>()(k.first);
        return h ^ (CHashOf<B>()(k.second) + 0x9E3779B9u + (h << 6) + (h >> 2));
    }
};

// The table behind the map, the multimap and the set.
template <class K, class V, class Hash, class Eq, bool Multi> class CHashTable
{
public:
    using value_type = std::pair<const K, V>;

private:
    struct Node
    {
        template <class... A> Node(unsigned h, A&&... a) : entry(std::forward<A>(a)...), hash(h) {}
        value_type entry;
        unsigned hash;
        Node* chain = nullptr; // next in the bucket
        Node* prev = nullptr;  // insertion order
        Node* next = nullptr;
    };

public:
    template <bool Const> class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = CHashTable::value_type;
        using difference_type = std::ptrdiff_t;
        using reference = std::conditional_t<Const, const value_type&, value_type&>;
        using pointer = std::conditional_t<Const, const value_type*, value_type*>;
        Iterator() = default;
        explicit Iterator(Node* n) : m_node(n) {}
        operator Iterator<true>() const { return Iterator<true>(m_node); }
        reference operator*() const { return m_node->entry; }
        pointer operator->() const { return &m_node->entry; }
        Iterator& operator++()
        {
            m_node = m_node->next;
            return *this;
        }
        Iterator operator++(int)
        {
            Iterator old = *this;
            m_node = m_node->next;
            return old;
        }
        bool operator==(const Iterator& o) const { return m_node == o.m_node; }
        const K& Key() const { return m_node->entry.first; }
        reference Entry() const { return m_node->entry; }

    private:
        friend class CHashTable;
        Node* m_node = nullptr;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    // A size hint above this (say a grid's width x height from a file) starts at this size and
    // grows with the entries, so a hint never allocates more than the entries justify.
    static constexpr int maxInitialHashSize = 1 << 20;

    explicit CHashTable(int hashSize = defaultHashSize, Hash hash = Hash(), Eq eq = Eq())
        : m_hashSize(ClampHashSize(hashSize)), m_hash(std::move(hash)), m_eq(std::move(eq))
    {
    }
    // hashSize plus a node-block size, which has no meaning here.
    CHashTable(int hashSize, int /*blockSize*/) : CHashTable(hashSize) {}
    CHashTable(const CHashTable& o) : m_hashSize(o.m_hashSize), m_hash(o.m_hash), m_eq(o.m_eq)
    {
        for (Node* n = o.m_first; n; n = n->next)
            Append(n->hash, n->entry.first, n->entry.second);
    }
    CHashTable(CHashTable&& o) noexcept : m_hashSize(o.m_hashSize), m_hash(o.m_hash), m_eq(o.m_eq)
    {
        Swap(o);
    }
    CHashTable& operator=(const CHashTable& o)
    {
        if (this != &o)
        {
            CHashTable copy(o);
            Swap(copy);
        }
        return *this;
    }
    CHashTable& operator=(CHashTable&& o) noexcept
    {
        if (this != &o)
        {
            RemoveAll();
            Swap(o);
        }
        return *this;
    }
    ~CHashTable() { RemoveAll(); }

    void Swap(CHashTable& o) noexcept
    {
        std::swap(m_buckets, o.m_buckets);
        std::swap(m_hashSize, o.m_hashSize);
        std::swap(m_first, o.m_first);
        std::swap(m_last, o.m_last);
        std::swap(m_count, o.m_count);
        std::swap(m_hash, o.m_hash);
        std::swap(m_eq, o.m_eq);
    }

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    int GetHashSize() const { return m_hashSize; }
    // Sets the bucket count (a prime suits best) and rehashes what is there.
    void InitHashTable(int hashSize)
    {
        m_hashSize = ClampHashSize(hashSize);
        if (!m_buckets.empty())
            Rehash(m_hashSize);
    }
    // Room for n entries without a rebuild.
    void Prepare(int n)
    {
        if (n > m_hashSize)
            InitHashTable(UpperPrimeNumber(n));
    }

    iterator begin() { return iterator(m_first); }
    iterator end() { return iterator(); }
    const_iterator begin() const { return const_iterator(m_first); }
    const_iterator end() const { return const_iterator(); }

    iterator Find(const K& key) { return iterator(FindNode(key, m_hash(key))); }
    const_iterator Find(const K& key) const { return const_iterator(FindNode(key, m_hash(key))); }
    bool Contains(const K& key) const { return FindNode(key, m_hash(key)) != nullptr; }

    // Removes every entry with this key; answers how many there were.
    int RemoveKey(const K& key) { return RemoveKeyWithHash(m_hash(key), key); }
    int RemoveKey(unsigned hash, const K& key) { return RemoveKeyWithHash(hash, key); }
    // The same, with a hash the caller has already computed by this table's hash function.
    int RemoveKeyWithHash(unsigned hash, const K& key)
    {
        int removed = 0;
        for (Node* n = FindNode(key, hash); n; n = FindNode(key, hash))
        {
            Unlink(n);
            ++removed;
            if (!Multi)
                break;
        }
        return removed;
    }
    // Removes the entry the iterator is at; answers the iterator to the next one.
    iterator Remove(iterator it)
    {
        KORV_ASSERT(it.m_node);
        Node* next = it.m_node->next;
        Unlink(it.m_node);
        return iterator(next);
    }
    void RemoveAll()
    {
        for (Node* n = m_first; n;)
        {
            Node* next = n->next;
            delete n;
            n = next;
        }
        m_first = m_last = nullptr;
        m_count = 0;
        m_buckets.clear();
    }

protected:
    static int ClampHashSize(int n) { return std::clamp(n, 1, maxInitialHashSize); }
    Node* FindNode(const K& key, unsigned hash) const
    {
        if (m_buckets.empty())
            return nullptr;
        for (Node* n = m_buckets[hash % m_buckets.size()]; n; n = n->chain)
            if (n->hash == hash && m_eq(n->entry.first, key))
                return n;
        return nullptr;
    }
    template <class... A> Node* Append(unsigned hash, A&&... args)
    {
        if (m_buckets.empty())
            m_buckets.assign(static_cast<size_t>(m_hashSize), nullptr);
        else if (m_count >= static_cast<int>(m_buckets.size()))
            Rehash(
                UpperPrimeNumber(static_cast<int>(std::min<size_t>(m_buckets.size() * 2 + 1, 0x7FFFFFFF))));
        Node* n = new Node(hash, std::forward<A>(args)...);
        Node*& head = m_buckets[hash % m_buckets.size()];
        if (Multi)
        {
            // Keep the values of one key in insertion order: link after the last equal one.
            Node* last = nullptr;
            for (Node* c = head; c; c = c->chain)
                if (c->hash == hash && m_eq(c->entry.first, n->entry.first))
                    last = c;
            Node*& link = last ? last->chain : head;
            n->chain = link;
            link = n;
        }
        else
        {
            n->chain = head;
            head = n;
        }
        n->prev = m_last;
        (m_last ? m_last->next : m_first) = n;
        m_last = n;
        ++m_count;
        return n;
    }
    void Unlink(Node* n)
    {
        Node** link = &m_buckets[n->hash % m_buckets.size()];
        while (*link != n)
            link = &(*link)->chain;
        *link = n->chain;
        (n->prev ? n->prev->next : m_first) = n->next;
        (n->next ? n->next->prev : m_last) = n->prev;
        --m_count;
        delete n;
    }
    void Rehash(int size)
    {
        m_hashSize = size;
        std::vector<Node*> buckets(static_cast<size_t>(size), nullptr);
        // Walk backwards so that equal keys keep their insertion order inside a chain.
        for (Node* n = m_last; n; n = n->prev)
        {
            Node*& head = buckets[n->hash % buckets.size()];
            n->chain = head;
            head = n;
        }
        m_buckets.swap(buckets);
    }
    unsigned HashOf(const K& key) const { return m_hash(key); }

    std::vector<Node*> m_buckets; // made on the first insertion
    int m_hashSize;
    Node* m_first = nullptr;
    Node* m_last = nullptr;
    int m_count = 0;
    Hash m_hash;
    Eq m_eq;
};

// One value per key.
template <class K, class V, class Hash = CHashOf<K>, class Eq = std::equal_to<K>>
class CHashMap : public CHashTable<K, V, Hash, Eq, false>
{
    using Base = CHashTable<K, V, Hash, Eq, false>;

public:
    using Base::Base;

    // Copies the value out; false (value untouched) when the key is absent.
    bool Lookup(const K& key, V& value) const
    {
        auto it = this->Find(key);
        if (it == this->end())
            return false;
        value = it->second;
        return true;
    }
    // The value, or null when the key is absent.
    V* FindValue(const K& key)
    {
        auto it = this->Find(key);
        return it == this->end() ? nullptr : &it->second;
    }
    const V* FindValue(const K& key) const
    {
        auto it = this->Find(key);
        return it == this->end() ? nullptr : &it->second;
    }
    // The value of a key that must be there; a missing key is an internal error.
    V& Get(const K& key)
    {
        V* v = FindValue(key);
        if (!v)
            KORV_INTERNAL_ERROR();
        return *v;
    }
    const V& Get(const K& key) const
    {
        const V* v = FindValue(key);
        if (!v)
            KORV_INTERNAL_ERROR();
        return *v;
    }
    // Replaces the value of the key, or adds the entry at the end.
    V& SetAt(const K& key, V value)
    {
        unsigned h = this->HashOf(key);
        if (auto* n = this->FindNode(key, h))
        {
            n->entry.second = std::move(value);
            return n->entry.second;
        }
        return this->Append(h, key, std::move(value))->entry.second;
    }
    // The value, added default-constructed when the key is absent.
    V& operator[](const K& key)
    {
        unsigned h = this->HashOf(key);
        if (auto* n = this->FindNode(key, h))
            return n->entry.second;
        return this->Append(h, std::piecewise_construct, std::forward_as_tuple(key), std::forward_as_tuple())
            ->entry.second;
    }
    // Adds only when the key is absent; answers whether it was added.
    bool Insert(const K& key, V value)
    {
        unsigned h = this->HashOf(key);
        if (this->FindNode(key, h))
            return false;
        this->Append(h, key, std::move(value));
        return true;
    }

    // The same keys with equal values, in any order.
    friend bool operator==(const CHashMap& a, const CHashMap& b)
    {
        if (a.GetCount() != b.GetCount())
            return false;
        for (const auto& e : a)
        {
            const V* v = b.FindValue(e.first);
            if (!v || !(*v == e.second))
                return false;
        }
        return true;
    }
};

// Several values per key; the values of one key are kept in insertion order.
template <class K, class V, class Hash = CHashOf<K>, class Eq = std::equal_to<K>>
class CHashMultiMap : public CHashTable<K, V, Hash, Eq, true>
{
    using Base = CHashTable<K, V, Hash, Eq, true>;

public:
    using Base::Base;

    void Add(const K& key, V value) { this->Append(this->HashOf(key), key, std::move(value)); }
    int CountOf(const K& key) const
    {
        int n = 0;
        ForEach(key, [&](const V&) { ++n; });
        return n;
    }
    // Calls f(value) for each value of the key, in the order they were added.
    template <class F> void ForEach(const K& key, F&& f) const
    {
        unsigned h = this->HashOf(key);
        // Other keys of the bucket may sit between equal ones, so test every node of the chain.
        for (auto* n = this->FindNode(key, h); n; n = n->chain)
            if (n->hash == h && this->m_eq(n->entry.first, key))
                f(static_cast<const V&>(n->entry.second));
    }
    template <class F> void ForEach(const K& key, F&& f)
    {
        unsigned h = this->HashOf(key);
        for (auto* n = this->FindNode(key, h); n; n = n->chain)
            if (n->hash == h && this->m_eq(n->entry.first, key))
                f(n->entry.second);
    }
    // The values of the key in the order they were added.
    std::vector<V> Values(const K& key) const
    {
        std::vector<V> out;
        ForEach(key, [&](const V& v) { out.push_back(v); });
        return out;
    }
    // Removes one entry with this key and value; answers whether there was one.
    bool RemoveValue(const K& key, const V& value)
    {
        for (auto it = this->begin(); it != this->end(); ++it)
            if (this->m_eq(it->first, key) && it->second == value)
            {
                this->Remove(it);
                return true;
            }
        return false;
    }
};

struct CNoValue
{
    friend bool operator==(const CNoValue&, const CNoValue&) { return true; }
};

// A set of keys, in insertion order.
template <class K, class Hash = CHashOf<K>, class Eq = std::equal_to<K>>
class CHashSet : public CHashTable<K, CNoValue, Hash, Eq, false>
{
    using Base = CHashTable<K, CNoValue, Hash, Eq, false>;

public:
    using Base::Base;

    // Answers whether the key was added (false: it was there already).
    bool Add(const K& key)
    {
        unsigned h = this->HashOf(key);
        if (this->FindNode(key, h))
            return false;
        this->Append(h, key, CNoValue());
        return true;
    }

    // The same keys, in any order.
    friend bool operator==(const CHashSet& a, const CHashSet& b)
    {
        if (a.GetCount() != b.GetCount())
            return false;
        for (const auto& e : a)
            if (!b.Contains(e.first))
                return false;
        return true;
    }
};
} // namespace Korv
