// A block's own char or block format, held as an unchangeable record that blocks with equal
// formats share: an import gives thousands of cells and paragraphs the same few formats, and a
// copy of the block format each (188 bytes) would cost more than most cells' text.
//
// A record is never changed once made: setting a format makes the handle point at another. The
// records set last on this thread are remembered, so that setting an equal one shares it.
#pragma once

#include <korv/base.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <utility>

namespace Text
{
template <class F> class CSharedFormat
{
public:
    CSharedFormat() = default;
    CSharedFormat(const CSharedFormat&) = delete;
    CSharedFormat& operator=(const CSharedFormat&) = delete;
    ~CSharedFormat() { Drop(m_node); }

    explicit operator bool() const { return m_node != nullptr; }
    const F& operator*() const
    {
        KORV_ASSERT(m_node);
        return m_node->Format;
    }
    const F* get() const { return m_node ? &m_node->Format : nullptr; }

    void reset() { Drop(std::exchange(m_node, nullptr)); }

    // Points at a record equal to the format: one of those set last, or a new one.
    void Set(const F& format)
    {
        if (m_node && m_node->Format == format)
            return;
        CNode* node = Find(format);
        Drop(std::exchange(m_node, node));
    }

private:
    struct CNode
    {
        F Format;
        std::atomic<int> References{1};
    };

    static void Drop(CNode* node)
    {
        if (node && node->References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete node;
    }

    // The recent records hold a reference each; the oldest gives way to a new one.
    struct CRecent
    {
        std::array<CNode*, 8> Nodes{};
        std::size_t Next = 0;
        ~CRecent()
        {
            for (CNode* node : Nodes)
                Drop(node);
        }
    };

    static CNode* Find(const F& format)
    {
        thread_local CRecent recent;
        for (CNode* node : recent.Nodes)
            if (node && node->Format == format)
            {
                node->References.fetch_add(1, std::memory_order_relaxed);
                return node;
            }
        CNode* node = new CNode{format};
        node->References.fetch_add(1, std::memory_order_relaxed); // the recent list's
        Drop(std::exchange(recent.Nodes[recent.Next], node));
        recent.Next = (recent.Next + 1) % recent.Nodes.size();
        return node;
    }

    CNode* m_node = nullptr;
};
} // namespace Text
