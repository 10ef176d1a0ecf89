// Parsing bytes into a libxml2 tree with the reader's rules.
#pragma once

#include <libxml/tree.h>

#include <cstddef>

namespace XmlPlatform::Detail
{
// The document of the bytes; CSyntaxError (or the memory exception) when they are not acceptable.
xmlDocPtr ParseDocument(const char* data, size_t length, bool ignoreDeclaredEncoding);
} // namespace XmlPlatform::Detail
