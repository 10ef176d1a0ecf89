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
    struct CEntry
    {
        const std::type_info* Type = nullptr;
        std::ptrdiff_t Within = 0; // the interface's distance from the start of the whole object
        std::ptrdiff_t Offset = 0; // the engine class's distance from the interface
        bool Found = false;
    };
    constexpr std::uintptr_t slots = 16;
    thread_local CEntry cache[slots];
    const std::type_info* type = &typeid(*object);
    const char* whole = static_cast<const char*>(dynamic_cast<const void*>(object));
    const char* at = reinterpret_cast<const char*>(object);
    const std::ptrdiff_t within = at - whole;
    CEntry& entry = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4 ^ std::uintptr_t(within)) % slots];
    if (entry.Type == type && entry.Within == within)
        return entry.Found ? reinterpret_cast<D*>(const_cast<char*>(at) + entry.Offset) : nullptr;
    D* result = dynamic_cast<D*>(object);
    entry.Type = type;
    entry.Within = within;
    entry.Found = result != nullptr;
    entry.Offset = result ? reinterpret_cast<const char*>(result) - at : 0;
    return result;
}
} // namespace Text
