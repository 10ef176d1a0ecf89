/*
 * Maps class names and C++ types to creation functions, and copies or compares objects by way of
 * their serialized bytes. Registration fills two maps under one lock, and lookups by name or by
 * type read them under the same lock. Duplication stores an object into a memory archive and loads
 * it back, while comparison stores both objects and compares the bytes. Each of these passes runs
 * inside a scope object obtained from a replaceable factory, which has its own lock.
 */
#include <korv/archive.h>
#include <korv/object.h>

#include <map>
#include <mutex>
#include <typeindex>
#include <unordered_map>

namespace Korv
{
IObject::~IObject() = default;
// Reached when a class doesn't override Serialize. While loading, the archive is reported as bad;
// while storing, it is an internal error.
void IObject::Serialize(CArchive& ar)
{
    if (ar.IsLoading())
        ar.BadArchive();
    KORV_INTERNAL_ERROR();
}
CFastObject::~CFastObject() = default;

namespace
{
struct Registration
{
    CreateObjectFunction create;
    TArchiveForm form;
};

struct Registry
{
    std::mutex lock;
    std::unordered_map<std::u16string, Registration> byName;
    // Holds the caller's pointer, not a copy, so the name text must stay alive until the type is
    // unregistered.
    std::unordered_map<std::type_index, const char16_t*> byType;
};

Registry& GetRegistry()
{
    // Built on first use, so static initializers in other source files can register before this
    // one's own have run.
    static Registry r;
    return r;
}

std::mutex& ScopeLock()
{
    static std::mutex m;
    return m;
}

SerializationScopeFactory& ScopeFactory()
{
    static SerializationScopeFactory f;
    return f;
}
} // namespace

void RegisterCreateObjectFunction(CreateObjectFunction create, const std::type_info& type,
                                  const char16_t* name, TArchiveForm form)
{
    KORV_ASSERT(create && name && *name);
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    // Both name and type must be new; otherwise the two maps would no longer mirror each other.
    if (r.byName.count(name) || r.byType.count(std::type_index(type)))
        KORV_INTERNAL_ERROR();
    r.byName.emplace(name, Registration{create, form});
    r.byType.emplace(std::type_index(type), name);
}

void UnregisterCreateObjectFunction(const std::type_info& type)
{
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    auto it = r.byType.find(std::type_index(type));
    if (it == r.byType.end())
        return;
    // The name must be read from the byType entry before that entry is erased.
    r.byName.erase(it->second);
    r.byType.erase(it);
}

CreateObjectFunction GetCreateObjectFunction(const CUnicodeString& name)
{
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(name.Std());
    return it == r.byName.end() ? nullptr : it->second.create;
}

CPtr<IObject> DoCreateObject(const CUnicodeString& name)
{
    // The lock is already released when create runs, so a constructor may use the registry itself.
    CreateObjectFunction create = GetCreateObjectFunction(name);
    return create ? create() : nullptr;
}

bool IsRegisteredClassName(const CUnicodeString& name)
{
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    return r.byName.count(name.Std()) != 0;
}

bool IsLoadableClassName(const CUnicodeString& name)
{
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    auto it = r.byName.find(name.Std());
    return it != r.byName.end() && it->second.form == TArchiveForm::archivable;
}

CUnicodeString GetRegisteredClassName(const IObject& object)
{
    Registry& r = GetRegistry();
    std::lock_guard g(r.lock);
    // typeid yields the dynamic type. An unregistered subclass of a registered class is therefore
    // not found and gives an empty name.
    auto it = r.byType.find(std::type_index(typeid(object)));
    return it == r.byType.end() ? CUnicodeString() : CUnicodeString(it->second);
}

void SetSerializationScopeFactory(SerializationScopeFactory factory)
{
    std::lock_guard g(ScopeLock());
    ScopeFactory() = std::move(factory);
}

std::shared_ptr<void> OpenSerializationScope()
{
    SerializationScopeFactory f;
    {
        // Copied under the lock but called outside it, so a factory may call back into these
        // functions without deadlock.
        std::lock_guard g(ScopeLock());
        f = ScopeFactory();
    }
    return f ? f() : nullptr;
}

namespace
{
CString StoreObject(const IObject* object)
{
    CMemoryFile file;
    file.SetFileName(u"memory file");
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(object);
        // Closed before the bytes are taken from the file, so that nothing is still held in the
        // archive.
        ar.Close();
    }
    return file.ToString();
}
} // namespace

CPtr<IObject> DuplicateObject(const IObject* object)
{
    if (!object)
        return nullptr;
    // Stays open through loading, while the inner scope for storing ends before loading begins.
    std::shared_ptr<void> scope = OpenSerializationScope();
    CString bytes;
    {
        std::shared_ptr<void> storeScope = OpenSerializationScope();
        bytes = StoreObject(object);
    }
    CMemoryFile file;
    file.SetFileName(u"memory file");
    file.Attach(bytes.Str(), bytes.Length());
    CArchive ar(&file, CArchive::load);
    CPtr<IObject> copy = ar.ReadObject();
    ar.Close();
    return copy;
}

bool IsEqualBySerialization(const IObject* a, const IObject* b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    // Each object is stored in a scope of its own, so the first pass leaves nothing in its scope
    // that could alter the second one's bytes.
    CString sa, sb;
    {
        std::shared_ptr<void> scope = OpenSerializationScope();
        sa = StoreObject(a);
    }
    {
        std::shared_ptr<void> scope = OpenSerializationScope();
        sb = StoreObject(b);
    }
    return sa == sb;
}
} // namespace Korv
