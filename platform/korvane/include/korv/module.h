// Module registration and the static part: the ordered start-up and shut-down of each library.
//
// C++ does not order static initializers across files, so each library has exactly one
// CLibraryStartup object (in one file) that runs its initializers in a fixed order and their
// destructors in reverse at unload. A failing initializer marks the static part failed; the
// library then undoes what had succeeded and reports itself through HasModuleLoadFailed.
#pragma once

#include <korv/base.h>

#include <initializer_list>
#include <span>
#include <vector>

namespace Korv
{
// Each library of the suite exports the uninitialized data marker __KorvaneUsed (nothing reads
// it): put KORV_DEFINE_USED_MARKER() at namespace scope in the file of its start-up. It is defined
// in assembly, so the address sanitizer doesn't take the one name in several libraries for an
// ODR violation.
#define KORV_DEFINE_USED_MARKER()                                                                            \
    asm(".pushsection .bss.__KorvaneUsed,\"aw\",@nobits\n"                                                   \
        ".globl __KorvaneUsed\n"                                                                             \
        ".type __KorvaneUsed, @object\n"                                                                     \
        ".size __KorvaneUsed, 4\n"                                                                           \
        ".balign 4\n"                                                                                        \
        "__KorvaneUsed:\n"                                                                                   \
        ".zero 4\n"                                                                                          \
        ".popsection\n")

constexpr int korvaneVersion = 12014;
KORV_API int GetKorvaneVersion();

KORV_API void BeginStaticPart();
KORV_API void EndStaticPart();
// Inside a part: whether an initializer of it failed. After EndStaticPart: whether the part that was
// closed last failed, so that a load can be refused right after closing its part.
KORV_API bool HasStaticPartError();
// Called by the start-up when an initializer raised.
KORV_API void SetStaticPartError();

using ModuleCallback = void (*)();
KORV_API void RegisterModule(const void* handle, ModuleCallback init, ModuleCallback term);
KORV_API void UnregisterModule(const void* handle);
KORV_API bool IsModuleRegistered(const void* handle);

// A module whose resources stay available. Message texts are compiled in and registered through
// AddMessageTexts, so this only counts the handle (any address inside the library); a null handle
// is an internal error.
KORV_API void AddNotUnloadingResourceModule(const void* handle);
KORV_API void RemoveResourceModule(const void* handle);

// True when the named library's start-up failed (it stays loaded but unusable).
KORV_API bool HasModuleLoadFailed(const char* name);

struct CStaticInitializer
{
    const char* name;
    void (*init)();
    void (*term)(); // may be null
};

// The init of a step that only has something to undo at unload.
inline void NothingToInitialize()
{
}

class KORV_API CLibraryStartup
{
public:
    // handle: any address inside the library. init/term: the module callbacks.
    CLibraryStartup(const char* name, const void* handle, std::span<const CStaticInitializer> steps,
                    ModuleCallback init = nullptr, ModuleCallback term = nullptr);
    CLibraryStartup(const char* name, const void* handle, std::initializer_list<CStaticInitializer> steps,
                    ModuleCallback init = nullptr, ModuleCallback term = nullptr)
        : CLibraryStartup(name, handle, std::span<const CStaticInitializer>(steps.begin(), steps.size()), init, term)
    {
    }
    ~CLibraryStartup();
    CLibraryStartup(const CLibraryStartup&) = delete;
    CLibraryStartup& operator=(const CLibraryStartup&) = delete;
    bool Failed() const { return m_failed; }

private:
    void RunTerms();
    const char* m_name;
    const void* m_handle;
    ModuleCallback m_term;
    std::vector<CStaticInitializer> m_done;
    bool m_failed = false;
    bool m_registered = false;
};
} // namespace Korv
