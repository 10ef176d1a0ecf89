// Deeply nested XML for the depth limits.
#pragma once

#include <string>

namespace TestSupport
{
// depth elements named name, one inside the other, with inner in the innermost: "<a><a>x</a></a>".
std::string NestedXml(int depth, const std::string& name = "a", const std::string& inner = "");
} // namespace TestSupport
