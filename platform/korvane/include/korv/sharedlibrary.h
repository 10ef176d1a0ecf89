// A system library loaded when a layer first needs it rather than when the program starts, for
// the layers whose libraries (and all they pull in) most conversions never use.
#pragma once

#include <korv/base.h>

namespace Korv
{
class KORV_API CSharedLibrary
{
public:
    // Loads the library by its file name (its soname), found as the dynamic linker finds the
    // libraries a program links. One that cannot be loaded raises the file exception (invalid
    // file) with its name. The library stays loaded for the rest of the process: the libraries
    // loaded this way keep global state that unloading would leave dangling.
    explicit CSharedLibrary(const char* fileName);
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // The address of a function or variable of the library or of one it depends on; a missing
    // one raises the file exception with the library's name.
    void* Symbol(const char* name) const;
    // The same, as the type of the declaration it stands for.
    template <class T> void Resolve(T& target, const char* name) const
    {
        target = reinterpret_cast<T>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    const char* m_fileName;
};
} // namespace Korv
