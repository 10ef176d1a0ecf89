// The one static object of libquillex: its start-up runs when the library is loaded and is undone
// when it is unloaded.
#include "library/startup.h"

KORV_DEFINE_USED_MARKER();

namespace
{
// An address of this library that no other library can interpose.
const char moduleHandle = 0;

const std::unique_ptr<Korv::CLibraryStartup> quillexStartup = Quillex::StartLibrary("quillex", &moduleHandle);
} // namespace
