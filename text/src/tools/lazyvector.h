// A vector that takes one pointer while it is empty, for lists that most owners never fill (the
// aux bodies of a block): the storage is made with the first element and let go when cleared.
// Iterators are pointers into the elements; any insertion or erasure invalidates them.
#pragma once

#include <cstddef>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace Text
{
template <class T> class CLazyVector
{
public:
    using value_type = T;
    using iterator = T*;
    using const_iterator = const T*;
    using reverse_iterator = std::reverse_iterator<iterator>;

    std::size_t size() const { return m_items ? m_items->size() : 0; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t i) { return (*m_items)[i]; }
    const T& operator[](std::size_t i) const { return (*m_items)[i]; }

    iterator begin() { return m_items ? m_items->data() : nullptr; }
    iterator end() { return m_items ? m_items->data() + m_items->size() : nullptr; }
    const_iterator begin() const { return m_items ? m_items->data() : nullptr; }
    const_iterator end() const { return m_items ? m_items->data() + m_items->size() : nullptr; }
    reverse_iterator rbegin() { return reverse_iterator(end()); }
    reverse_iterator rend() { return reverse_iterator(begin()); }

    // The elements as a vector, for readers that take one.
    const std::vector<T>& Items() const { return m_items ? *m_items : Empty(); }

    template <class... A> T& emplace_back(A&&... args)
    {
        return Items(true).emplace_back(std::forward<A>(args)...);
    }
    iterator insert(const_iterator at, T value)
    {
        const std::ptrdiff_t index = at - begin();
        std::vector<T>& items = Items(true);
        return &*items.insert(items.begin() + index, std::move(value));
    }
    void erase(const_iterator at)
    {
        m_items->erase(m_items->begin() + (at - begin()));
        if (m_items->empty())
            m_items.reset();
    }
    void clear() { m_items.reset(); }

private:
    std::vector<T>& Items(bool)
    {
        if (!m_items)
            m_items = std::make_unique<std::vector<T>>();
        return *m_items;
    }
    static const std::vector<T>& Empty()
    {
        static const std::vector<T> empty;
        return empty;
    }

    std::unique_ptr<std::vector<T>> m_items;
};
} // namespace Text
