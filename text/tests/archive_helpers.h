// Storing into and loading from memory archives in tests.
#pragma once

#include <testsupport/archives.h>
#include <testsupport/bytes.h>

namespace TextTests
{
using TestSupport::Hex;
using TestSupport::Load;
using TestSupport::Store;
} // namespace TextTests
