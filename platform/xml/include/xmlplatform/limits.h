// The limits and refusals of our XML layer, kept in one place.
#pragma once

namespace XmlPlatform
{
// Elements may nest this deep; one more level is an error.
constexpr int maxNestingDepth = 256;

// Bytes handed to the push parser at a time.
constexpr int readChunkSize = 64 * 1024;

// Starts libxml2 and installs the entity loader that refuses every external resource.
// Safe to call more than once and from any thread; every reader and document calls it.
void InitializeXmlPlatform();
// Releases libxml2's global state. Only at process shut-down, after every XML object is gone.
void CleanupXmlPlatform();
} // namespace XmlPlatform
