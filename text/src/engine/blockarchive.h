// The block tree in an archive. A block's own record (its Serialize) carries no children: the
// owner of the archive writes, after a block, the number of its children (int32) and then each
// child, as a shared object of the current repeat-object collection followed by its own children.
#pragma once

#include "engine/blockimpl.h"

#include <korv/archive.h>
#include <korv/string.h>

namespace Text
{
// Trees nest at most this deep below the block whose children are read.
inline constexpr int maxBlockTreeDepth = 512;

TEXT_API void StoreBlockChildren(Korv::CArchive& ar, const CBlock* block);
// Each child read is appended to the parent (which must be attached), with every attach effect.
// A child that is no block, a body, a block already in a tree, a child of a paragraph, a count
// beyond the bytes left or nesting beyond the limit raise ERR_BAD_ARCHIVE.
TEXT_API void LoadBlockChildren(Korv::CArchive& ar, CBlock* parent);

// An attribute name written by CRepeatObjectCollection::WriteName, as the process-wide
// attribute-name table's copy.
TEXT_API Korv::CUnicodeString ReadInternedAttributeName(Korv::CArchive& ar);
} // namespace Text
