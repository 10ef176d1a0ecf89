/*
 * Loads a shared library with dlopen and looks up symbols in it, turning either failure into a
 * file exception that names the library.
 */
#include <korv/sharedlibrary.h>

#include <korv/exception.h>
#include <korv/string.h>

#include <dlfcn.h>

namespace Korv
{
namespace
{
[[noreturn]] void ThrowLoadFailure(const char* fileName)
{
    ThrowFileException(CFileException::invalidFile, CUnicodeString::FromUtf8(fileName));
}
} // namespace

CSharedLibrary::CSharedLibrary(const char* fileName) : m_fileName(fileName)
{
    m_handle = dlopen(fileName, RTLD_LAZY | RTLD_LOCAL);
    if (!m_handle)
        ThrowLoadFailure(fileName);
}

void* CSharedLibrary::Symbol(const char* name) const
{
    // Clears any earlier error, which the check after dlsym would otherwise mistake for its own.
    dlerror();
    void* address = dlsym(m_handle, name);
    if (!address || dlerror())
        ThrowLoadFailure(m_fileName);
    return address;
}
} // namespace Korv
