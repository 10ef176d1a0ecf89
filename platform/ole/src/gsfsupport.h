// What the compound-file sources share: libgsf's start, object references, names.
#pragma once

#include <korv/string.h>

#include <gsf/gsf.h>

#include <string>

namespace Ole
{
// libgsf is started once per process, before its first use.
void EnsureGsf();

// One reference to a GObject, released on destruction.
template <class T> class CGRef
{
public:
    CGRef() = default;
    explicit CGRef(T* p) : m_p(p) {} // takes over a reference
    CGRef(const CGRef&) = delete;
    CGRef& operator=(const CGRef&) = delete;
    CGRef(CGRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    CGRef& operator=(CGRef&& o) noexcept
    {
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~CGRef()
    {
        if (m_p)
            g_object_unref(m_p);
    }
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

inline std::string ToUtf8(const Korv::CUnicodeString& s)
{
    return s.ToUtf8();
}
} // namespace Ole
