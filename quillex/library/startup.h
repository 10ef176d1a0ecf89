// The start-up sequence of libquillex. The library runs it from its one static object; the
// framework's tests run the same sequence in their own process.
#pragma once

#include <korv/module.h>

#include <memory>

namespace Quillex
{
// Runs every initializer in order (registrations, messages) and registers the module, whose start
// initialises the XML library. Destroying the result undoes it all in reverse.
std::unique_ptr<Korv::CLibraryStartup> StartLibrary(const char* name, const void* handle);
} // namespace Quillex
