/*
 * Builds the nested text with two loops, so depth costs no stack.
 */
#include <testsupport/nestedxml.h>

namespace TestSupport
{
std::string NestedXml(int depth, const std::string& name, const std::string& inner)
{
    std::string out;
    // Each level adds both tags: 7 characters for the name "a".
    out.reserve(static_cast<size_t>(depth) * (2 * name.size() + 5) + inner.size());
    for (int i = 0; i < depth; ++i)
        out += "<" + name + ">";
    out += inner;
    for (int i = 0; i < depth; ++i)
        out += "</" + name + ">";
    return out;
}
} // namespace TestSupport
