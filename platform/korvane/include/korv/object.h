// Reference-counted objects, the reference-holding pointer and the class registry.
#pragma once

#include <korv/exception.h>
#include <korv/string.h>

#include <atomic>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace Korv
{
class CArchive;

// Base of every creatable and shareable object. Interfaces derive from it virtually.
// A new object has no references; the first CPtr takes one.
class KORV_API IObject
{
public:
    IObject() = default;
    IObject(const IObject&) : m_refs(0) {}
    IObject& operator=(const IObject&) { return *this; }

    void AddRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int RefCount() const { return m_refs.load(std::memory_order_relaxed); }

    // One routine for both directions. The base is for classes without an archive form: storing
    // one is an internal error, loading one is a damaged archive (ERR_BAD_ARCHIVE).
    virtual void Serialize(CArchive& ar);
    virtual ~IObject();

private:
    mutable std::atomic<int> m_refs{0};
};

// Base of lightweight reference-counted objects that are not registered and not archived.
class KORV_API CFastObject
{
public:
    CFastObject() = default;
    CFastObject(const CFastObject&) : m_refs(0) {}
    CFastObject& operator=(const CFastObject&) { return *this; }
    void AddRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
    void Release() const
    {
        if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }
    int RefCount() const { return m_refs.load(std::memory_order_relaxed); }
    virtual ~CFastObject();

private:
    mutable std::atomic<int> m_refs{0};
};

// Holds one reference to any type with AddRef/Release.
template <class T> class CPtr
{
public:
    CPtr() = default;
    CPtr(std::nullptr_t) {}
    CPtr(T* p) : m_p(p)
    {
        if (m_p)
            m_p->AddRef();
    }
    CPtr(const CPtr& o) : CPtr(o.m_p) {}
    CPtr(CPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    CPtr(const CPtr<U>& o) : CPtr(static_cast<T*>(o.Get()))
    {
    }
    ~CPtr()
    {
        if (m_p)
            m_p->Release();
    }
    CPtr& operator=(const CPtr& o)
    {
        CPtr(o).Swap(*this);
        return *this;
    }
    CPtr& operator=(CPtr&& o) noexcept
    {
        CPtr(std::move(o)).Swap(*this);
        return *this;
    }
    CPtr& operator=(T* p)
    {
        CPtr(p).Swap(*this);
        return *this;
    }
    void Swap(CPtr& o) noexcept { std::swap(m_p, o.m_p); }

    T* Get() const { return m_p; }
    T* operator->() const
    {
        KORV_ASSERT(m_p);
        return m_p;
    }
    T& operator*() const
    {
        KORV_ASSERT(m_p);
        return *m_p;
    }
    explicit operator bool() const { return m_p != nullptr; }
    bool IsNull() const { return m_p == nullptr; }
    void Reset()
    {
        if (m_p)
            std::exchange(m_p, nullptr)->Release();
    }
    // Takes over a reference the caller already holds.
    void Attach(T* p)
    {
        Reset();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }

    template <class U> friend bool operator==(const CPtr& a, const CPtr<U>& b) { return a.Get() == b.Get(); }
    friend bool operator==(const CPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

template <class T, class... A> CPtr<T> MakeObject(A&&... args)
{
    return CPtr<T>(new T(std::forward<A>(args)...));
}

// dynamic_cast of a held object; null when it is not a U.
template <class U, class T> CPtr<U> DynamicCast(const CPtr<T>& p)
{
    return CPtr<U>(dynamic_cast<U*>(p.Get()));
}

// The class registry: registered names to creation functions.
using CreateObjectFunction = CPtr<IObject> (*)();

// Whether a registered class can be loaded from an archive, that is, has a Serialize of its own.
enum class TArchiveForm
{
    none,
    archivable
};

// Registering a name or a type twice is an internal error. The name must outlive the registration.
KORV_API void RegisterCreateObjectFunction(CreateObjectFunction create, const std::type_info& type,
                                           const char16_t* name,
                                           TArchiveForm form = TArchiveForm::archivable);
KORV_API void UnregisterCreateObjectFunction(const std::type_info& type);
// Null when the name is unknown.
KORV_API CPtr<IObject> DoCreateObject(const CUnicodeString& name);
// The creation function registered under the name, null when there is none: a caller that makes
// many objects of one class looks the name up once. Valid while the class stays registered.
KORV_API CreateObjectFunction GetCreateObjectFunction(const CUnicodeString& name);
KORV_API bool IsRegisteredClassName(const CUnicodeString& name);
// True when the name is registered with an archive form, so that loading may create it.
KORV_API bool IsLoadableClassName(const CUnicodeString& name);
// The registered name of the object's dynamic class; empty when it is not registered.
KORV_API CUnicodeString GetRegisteredClassName(const IObject& object);

template <class T> CPtr<IObject> CreateObjectOf()
{
    return CPtr<IObject>(new T());
}
// A class that does not override IObject::Serialize has no archive form. An override that is not
// public cannot be named here, but it is an override all the same.
template <class T> constexpr bool HasArchiveForm()
{
    if constexpr (requires { &T::Serialize; })
        return !std::is_same_v<decltype(&T::Serialize), void (IObject::*)(CArchive&)>;
    else
        return true;
}

template <class T> void RegisterClass(const char16_t* name)
{
    RegisterCreateObjectFunction(&CreateObjectOf<T>, typeid(T), name,
                                 HasArchiveForm<T>() ? TArchiveForm::archivable : TArchiveForm::none);
}

// Creates by name and casts; an unknown name or another class is an internal error.
template <class I> CPtr<I> CreateObject(const CUnicodeString& name)
{
    CPtr<I> p = DynamicCast<I>(DoCreateObject(name));
    if (!p)
        KORV_INTERNAL_ERROR();
    return p;
}

// A copy made by storing the object into a memory archive and loading it back.
KORV_API CPtr<IObject> DuplicateObject(const IObject* object);
// True when both serialize to the same bytes. Failures raise.
KORV_API bool IsEqualBySerialization(const IObject* a, const IObject* b);

// DuplicateObject and IsEqualBySerialization run their archives inside a scope that a higher
// library may supply (the text engine opens a fresh repeat-object collection there). The factory
// returns a guard whose destruction closes the scope.
using SerializationScopeFactory = std::function<std::shared_ptr<void>()>;
KORV_API void SetSerializationScopeFactory(SerializationScopeFactory factory);
KORV_API std::shared_ptr<void> OpenSerializationScope();
} // namespace Korv
