// Effective formats: walks along style chains and block ancestors, the nearer layer laid over
// the farther one. A base-style chain that comes back to a style already passed is cut there.
// The document's defaults are not part of these walks.
#pragma once

#include <text/api.h>
#include <text/formats.h>

namespace Text
{
class IBlock;
class IStyle;

// The style's own format laid over its base styles' own formats, nearest first.
TEXT_API CCharFormat& GetStyleCharFormat(CCharFormat& out, const IStyle* style);
TEXT_API CBlockFormat& GetStyleChainBlockFormat(CBlockFormat& out, const IStyle* style);
// The block's own character format over its style chain's.
TEXT_API CCharFormat& GetBlockCharFormat(CCharFormat& out, const IBlock* block);
// The block's format over each ancestor's, parent first, up to the root.
TEXT_API CCharFormat& GetInheritedCharFormat(CCharFormat& out, const IBlock* block);
TEXT_API CBlockFormat& GetInheritedBlockFormat(CBlockFormat& out, const IBlock* block);
} // namespace Text
