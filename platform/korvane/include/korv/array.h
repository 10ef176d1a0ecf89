// The growable array, and the memory-manager tags that its callers name.
//
// CArray grows as std::vector does; its archive form (archive.h) is an int32 count, then the
// elements.
#pragma once

#include <korv/base.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <vector>

namespace Korv
{
// Memory managers. Every allocation here comes from the C++ heap, and a failing allocation raises
// CMemoryException (the base library installs a new-handler that throws it). The manager
// parameters and switches that callers name are therefore tags without effect.
struct CurrentMemoryManager
{
};
struct RuntimeHeap
{
};
// A mix-in naming the heap a class is allocated on.
template <class MM> struct CAllocatedOn
{
};
// Switches the thread's memory manager for its lifetime; here it only marks the scope.
class CMemoryManagerSwitcher
{
public:
    CMemoryManagerSwitcher() = default;
    template <class M> explicit CMemoryManagerSwitcher(M&&) {}
    CMemoryManagerSwitcher(const CMemoryManagerSwitcher&) = delete;
    CMemoryManagerSwitcher& operator=(const CMemoryManagerSwitcher&) = delete;
};

template <class T, class MM = void> class CArray
{
public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;

    CArray() = default;
    CArray(std::initializer_list<T> init) : m_v(init) {}

    int GetSize() const { return static_cast<int>(m_v.size()); }
    int Count() const { return GetSize(); }
    bool IsEmpty() const { return m_v.empty(); }
    // New elements are default-constructed.
    void SetSize(int n) { m_v.resize(static_cast<size_t>(std::max(n, 0))); }
    void Reserve(int n) { m_v.reserve(static_cast<size_t>(std::max(n, 0))); }
    void RemoveAll() { m_v.clear(); }

    T& operator[](int i)
    {
        KORV_ASSERT(i >= 0 && i < GetSize());
        return m_v[static_cast<size_t>(i)];
    }
    const T& operator[](int i) const
    {
        KORV_ASSERT(i >= 0 && i < GetSize());
        return m_v[static_cast<size_t>(i)];
    }
    T& Last()
    {
        KORV_ASSERT(!m_v.empty());
        return m_v.back();
    }
    const T& Last() const
    {
        KORV_ASSERT(!m_v.empty());
        return m_v.back();
    }

    int Add(const T& v)
    {
        m_v.push_back(v);
        return GetSize() - 1;
    }
    int Add(T&& v)
    {
        m_v.push_back(std::move(v));
        return GetSize() - 1;
    }
    void InsertAt(int i, const T& v, int count = 1)
    {
        KORV_ASSERT(i >= 0 && i <= GetSize() && count >= 0);
        m_v.insert(m_v.begin() + i, static_cast<size_t>(count), v);
    }
    void RemoveAt(int i, int count = 1)
    {
        KORV_ASSERT(i >= 0 && count >= 0 && i + count <= GetSize());
        m_v.erase(m_v.begin() + i, m_v.begin() + i + count);
    }
    T Pop()
    {
        KORV_ASSERT(!m_v.empty());
        T v = std::move(m_v.back());
        m_v.pop_back();
        return v;
    }
    int Find(const T& v) const
    {
        auto it = std::find(m_v.begin(), m_v.end(), v);
        return it == m_v.end() ? -1 : static_cast<int>(it - m_v.begin());
    }
    // Inserts keeping ascending order by less; answers the index.
    template <class Less = std::less<T>> int InsertSorted(const T& v, Less less = Less())
    {
        auto it = std::upper_bound(m_v.begin(), m_v.end(), v, less);
        int i = static_cast<int>(it - m_v.begin());
        m_v.insert(it, v);
        return i;
    }

    T* Data() { return m_v.data(); }
    const T* Data() const { return m_v.data(); }
    iterator begin() { return m_v.begin(); }
    iterator end() { return m_v.end(); }
    const_iterator begin() const { return m_v.begin(); }
    const_iterator end() const { return m_v.end(); }
    std::vector<T>& Std() { return m_v; }
    const std::vector<T>& Std() const { return m_v; }

    friend bool operator==(const CArray& a, const CArray& b) { return a.m_v == b.m_v; }

private:
    std::vector<T> m_v;
};
} // namespace Korv
