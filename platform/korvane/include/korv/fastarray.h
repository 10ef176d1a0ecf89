// An array with room for N elements inside the object itself, before the first heap block.
//
// Growth: when n elements are needed and the capacity c is short, the new capacity is
// c + max(c / 2, 1, n - c). Elements move (or are copied) into the new block; the in-place room is
// used again only after the array is emptied with FreeExtra or assigned from a small array.
#pragma once

#include <korv/base.h>
#include <korv/exception.h>

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Korv
{
// Keeps its elements in one contiguous run, either in m_room inside the object or in a single
// aligned heap block. The slots below m_size hold living objects and those from there up to
// m_capacity are raw memory, so adding constructs with placement new and removing destroys
// explicitly. Adding more than fits goes through Reserve, which takes a capacity from
// GrownCapacity and lets Reallocate carry the elements over; pointers, references and iterators
// into the array are invalid after that. Copy and move assignment empty the target with Free
// before TakeFrom, which overwrites the members without releasing what they held.
template <class T, int N = 1> class CFastArray
{
    static_assert(N >= 0, "the in-place room cannot be negative");

public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;

    CFastArray() = default;
    CFastArray(std::initializer_list<T> init)
    {
        Reserve(static_cast<int>(init.size()));
        for (const T& v : init)
            Add(v);
    }
    CFastArray(const CFastArray& o)
    {
        Reserve(o.m_size);
        for (const T& v : o)
            Add(v);
    }
    // Elements in the in-place room are moved one by one, so this is noexcept only when T's own
    // move is.
    CFastArray(CFastArray&& o) noexcept(std::is_nothrow_move_constructible_v<T>) { TakeFrom(o); }
    ~CFastArray() { Free(); }
    CFastArray& operator=(const CFastArray& o)
    {
        if (this != &o)
        {
            // The copy is finished before the old elements go, so a copy that throws leaves this
            // array as it was.
            CFastArray copy(o);
            Free();
            TakeFrom(copy);
        }
        return *this;
    }
    CFastArray& operator=(CFastArray&& o) noexcept(std::is_nothrow_move_constructible_v<T>)
    {
        if (this != &o)
        {
            Free();
            TakeFrom(o);
        }
        return *this;
    }

    static constexpr int InPlaceCount() { return N; }
    int GetSize() const { return m_size; }
    int Count() const { return m_size; }
    bool IsEmpty() const { return m_size == 0; }
    int Capacity() const { return m_capacity; }
    // True while the elements live in the object's own room.
    bool IsInPlace() const { return m_data == InPlace(); }

    T& operator[](int i)
    {
        KORV_ASSERT(i >= 0 && i < m_size);
        return m_data[i];
    }
    const T& operator[](int i) const
    {
        KORV_ASSERT(i >= 0 && i < m_size);
        return m_data[i];
    }
    T& Last()
    {
        KORV_ASSERT(m_size > 0);
        return m_data[m_size - 1];
    }
    const T& Last() const
    {
        KORV_ASSERT(m_size > 0);
        return m_data[m_size - 1];
    }
    T* Data() { return m_data; }
    const T* Data() const { return m_data; }
    iterator begin() { return m_data; }
    iterator end() { return m_data + m_size; }
    const_iterator begin() const { return m_data; }
    const_iterator end() const { return m_data + m_size; }

    // Makes room for at least n elements, by the growth rule.
    void Reserve(int n)
    {
        KORV_ASSERT(n >= 0);
        if (n > m_capacity)
            Reallocate(GrownCapacity(m_capacity, n));
    }
    // New elements are value-initialised.
    void SetSize(int n)
    {
        KORV_ASSERT(n >= 0);
        if (n < m_size)
        {
            // Shrinking keeps the capacity, so growing back to the old size allocates nothing.
            std::destroy(m_data + n, m_data + m_size);
            m_size = n;
            return;
        }
        Reserve(n);
        for (; m_size < n; ++m_size)
            ::new (static_cast<void*>(m_data + m_size)) T();
    }
    void RemoveAll()
    {
        std::destroy(m_data, m_data + m_size);
        m_size = 0;
    }
    // Empties the array and gives back its heap block.
    void FreeExtra()
    {
        Free();
        m_data = InPlace();
        m_capacity = N;
    }

    // Answers the index of the new element.
    int Add(const T& v)
    {
        if (m_size == m_capacity)
        {
            T copy(v); // v may live inside this array
            Reserve(m_size + 1);
            ::new (static_cast<void*>(m_data + m_size)) T(std::move(copy));
        }
        else
            ::new (static_cast<void*>(m_data + m_size)) T(v);
        return m_size++;
    }
    int Add(T&& v)
    {
        if (m_size == m_capacity)
        {
            // v may be an element of this array, so it is moved out before Reserve destroys the
            // old slots.
            T moved(std::move(v));
            Reserve(m_size + 1);
            ::new (static_cast<void*>(m_data + m_size)) T(std::move(moved));
        }
        else
            ::new (static_cast<void*>(m_data + m_size)) T(std::move(v));
        return m_size++;
    }
    // Appends count copies of v.
    void Add(const T& v, int count)
    {
        KORV_ASSERT(count >= 0);
        // Taken before Reserve, since v may refer to an element that a reallocation destroys.
        T copy(v);
        Reserve(m_size + count);
        for (int k = 0; k < count; ++k, ++m_size)
            ::new (static_cast<void*>(m_data + m_size)) T(copy);
    }
    void InsertAt(int i, const T& v, int count = 1)
    {
        KORV_ASSERT(i >= 0 && i <= m_size && count >= 0);
        if (count == 0)
            return;
        // Besides a reallocation, opening the gap also moves elements, so a v inside this array
        // would not keep its value.
        T copy(v);
        Reserve(m_size + count);
        // Open the gap from the end, element by element, so that every slot is built before use.
        for (int k = m_size - 1; k >= i; --k)
        {
            ::new (static_cast<void*>(m_data + k + count)) T(std::move(m_data[k]));
            // Leaves the slot raw for a later construction. With 4 elements, i = 1 and count = 2,
            // slots 3, 2 and 1 go to 5, 4 and 3; slots 1 and 2 then take the copies.
            m_data[k].~T();
        }
        for (int k = 0; k < count; ++k)
            ::new (static_cast<void*>(m_data + i + k)) T(copy);
        m_size += count;
    }
    void RemoveAt(int i, int count = 1)
    {
        KORV_ASSERT(i >= 0 && count >= 0 && i <= m_size - count);
        // The tail is move-assigned downwards and the surplus slots at the end are destroyed. With
        // 5 elements, i = 1 and count = 2, slots 3 and 4 move to 1 and 2, then 3 and 4 are
        // destroyed.
        std::move(m_data + i + count, m_data + m_size, m_data + i);
        std::destroy(m_data + m_size - count, m_data + m_size);
        m_size -= count;
    }
    T Pop()
    {
        KORV_ASSERT(m_size > 0);
        T v = std::move(m_data[m_size - 1]);
        m_data[--m_size].~T();
        return v;
    }
    int Find(const T& v) const
    {
        // Answers the first match; -1 when there is none.
        for (int i = 0; i < m_size; ++i)
            if (m_data[i] == v)
                return i;
        return -1;
    }

    friend bool operator==(const CFastArray& a, const CFastArray& b)
    {
        // The sizes are compared first because std::equal reads as many elements from b as a has.
        return a.m_size == b.m_size && std::equal(a.begin(), a.end(), b.begin());
    }

    // The capacity the growth rule gives when `needed` elements must fit into `capacity`.
    static int GrownCapacity(int capacity, int needed)
    {
        // Computed in 64 bits so that the sum cannot overflow. Capacity 8 with 9 needed gives 8 +
        // max(4, 1, 1) = 12; capacity 4 with 20 needed gives 4 + 16 = 20.
        long long c = capacity;
        long long grown = c + std::max({c / 2, 1LL, static_cast<long long>(needed) - c});
        // The block's size in bytes must fit an int. When only the extra growth breaks that limit,
        // the capacity falls back to exactly what is needed; when the need itself does, the memory
        // exception is raised.
        if (grown > std::numeric_limits<int>::max() / static_cast<long long>(sizeof(T)))
        {
            if (needed > std::numeric_limits<int>::max() / static_cast<long long>(sizeof(T)))
                ThrowMemoryException();
            grown = needed;
        }
        return static_cast<int>(grown);
    }

private:
    T* InPlace() { return N > 0 ? reinterpret_cast<T*>(m_room) : nullptr; }
    const T* InPlace() const { return N > 0 ? reinterpret_cast<const T*>(m_room) : nullptr; }

    void Reallocate(int capacity)
    {
        T* block = static_cast<T*>(
            ::operator new(sizeof(T) * static_cast<size_t>(capacity), std::align_val_t(alignof(T))));
        int built = 0;
        try
        {
            // Elements are copied when T's move may throw and T can be copied, so the old block is
            // still intact if construction fails. built counts the finished ones, which the
            // handler destroys.
            for (; built < m_size; ++built)
                ::new (static_cast<void*>(block + built)) T(std::move_if_noexcept(m_data[built]));
        }
        catch (...)
        {
            std::destroy(block, block + built);
            ::operator delete(block, std::align_val_t(alignof(T)));
            throw;
        }
        std::destroy(m_data, m_data + m_size);
        // The in-place room is part of the object and must not be deleted. With N = 0 a null
        // m_data counts as in place.
        if (!IsInPlace())
            ::operator delete(m_data, std::align_val_t(alignof(T)));
        m_data = block;
        m_capacity = capacity;
    }

    void Free()
    {
        std::destroy(m_data, m_data + m_size);
        m_size = 0;
        if (m_data && !IsInPlace())
            ::operator delete(m_data, std::align_val_t(alignof(T)));
        m_data = InPlace();
        m_capacity = N;
    }

    // Leaves o empty and in place.
    void TakeFrom(CFastArray& o)
    {
        // Elements inside o's own room cannot change hands by pointer, so each is moved into this
        // object's room, which has the same N slots.
        if (o.IsInPlace())
        {
            m_data = InPlace();
            m_capacity = N;
            for (m_size = 0; m_size < o.m_size; ++m_size)
                ::new (static_cast<void*>(m_data + m_size)) T(std::move(o.m_data[m_size]));
            o.RemoveAll();
        }
        else
        {
            // A heap block changes owner whole: no element is moved, and pointers to the elements
            // stay valid.
            m_data = o.m_data;
            m_size = o.m_size;
            m_capacity = o.m_capacity;
            o.m_data = o.InPlace();
            o.m_size = 0;
            o.m_capacity = N;
        }
    }

    // Raw bytes, so unused slots need no constructed T. An array of length zero is not allowed, so
    // N = 0 keeps one byte that InPlace never hands out.
    alignas(T) unsigned char m_room[N > 0 ? N * sizeof(T) : 1];
    T* m_data = InPlace();
    int m_size = 0;
    int m_capacity = N;
};
} // namespace Korv
