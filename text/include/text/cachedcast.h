// The engine's classes are reached from their interfaces, which are virtual bases, and a
// dynamic_cast there walks the class hierarchy on every call (comparing type names as strings
// when the type comes from another library). Where the engine class stands inside an object
// depends only on the object's dynamic type and on which interface subobject the pointer names,
// so the cast is made once per such pair and its distance remembered per thread. Callers outside
// the engine use it for the block kinds they test on every block of a walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace Text
{
template <class D, class B> D* CachedCast(B* object)
{
    if (!object)
        return nullptr;
    // The subobject's virtual table pointer names both the dynamic type and the subobject's place
    // in it (its offset to the whole object is kept in the table), so it is the key: a hit costs
    // one load and one compare, without typeid or a cast to the whole object. A class whose table
    // two libraries each have gets an entry for each, with the same answer.
    struct CEntry
    {
        const void* Table = nullptr;
        std::ptrdiff_t Offset = 0; // the engine class's distance from the interface
        bool Found = false;
    };
    constexpr std::uintptr_t slots = 16;
    thread_local CEntry cache[slots];
    const void* table = *reinterpret_cast<const void* const*>(object);
    CEntry& entry = cache[(reinterpret_cast<std::uintptr_t>(table) >> 4) % slots];
    const char* at = reinterpret_cast<const char*>(object);
    if (entry.Table == table)
        return entry.Found ? reinterpret_cast<D*>(const_cast<char*>(at) + entry.Offset) : nullptr;
    D* result = dynamic_cast<D*>(object);
    entry.Table = table;
    entry.Found = result != nullptr;
    entry.Offset = result ? reinterpret_cast<const char*>(result) - at : 0;
    return result;
}
} // namespace Text
