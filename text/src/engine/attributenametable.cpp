#include "engine/attributenametable.h"

#include <korv/exception.h>

#include <array>
#include <cstddef>

namespace Text
{
CAttributeNameTable& CAttributeNameTable::Instance()
{
    // Made once, on first use from any thread, and never freed: bags and strips refer to its
    // entries, and some of them may be let go by other static objects at process exit.
    static CAttributeNameTable* const table = new CAttributeNameTable();
    return *table;
}

const Korv::CUnicodeString& CAttributeNameTable::Intern(const Korv::CUnicodeString& name)
{
    // Mostly one of the few names met last on this thread, found without the lock.
    thread_local std::array<const Korv::CUnicodeString*, 4> recent{};
    thread_local std::size_t next = 0;
    for (const Korv::CUnicodeString* entry : recent)
        if (entry == &name)
            return name; // an entry already, passed on from another store
    for (const Korv::CUnicodeString* entry : recent)
        if (entry && SameName(*entry, name))
            return *entry;
    const Korv::CUnicodeString& entry = Enter(name);
    recent[next++ % recent.size()] = &entry;
    return entry;
}

const Korv::CUnicodeString& CAttributeNameTable::Enter(const Korv::CUnicodeString& name)
{
    CAttributeNameTable& table = Instance();
    std::lock_guard guard(table.m_lock);
    try
    {
        if (table.m_names.empty())
            table.m_names.reserve(31);
        // Node-based: an entry never moves when the table grows.
        return *table.m_names.insert(name).first;
    }
    catch (const std::bad_alloc&)
    {
        Korv::ThrowMemoryException();
    }
}

size_t CAttributeNameTable::GetSize()
{
    CAttributeNameTable& table = Instance();
    std::lock_guard guard(table.m_lock);
    return table.m_names.size();
}
} // namespace Text
