// Compound files crafted byte by byte for the tests: streams at the root whose directory is a
// balanced tree, as large writers lay it out, with as many extra empty streams as a test asks for.
// Our own writer chains a storage's siblings into a list, so it cannot make these.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace TestSupport
{
// A compound file with 512-byte sectors holding `streams` (name, bytes) and then `extra` empty
// streams named "X0000001" and on, all at the root. Streams under 4096 bytes go into the mini
// stream, as the format wants.
std::string BalancedCompoundFile(const std::vector<std::pair<std::u16string, std::string>>& streams, int extra);
} // namespace TestSupport
