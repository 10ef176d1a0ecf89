// Text tools for list formatting, the formats exporters write, the list information that styles
// carry, line spacing, format differences, base-style links, named objects and integer attributes.
#pragma once

#include <text/formats.h>

#include <korv/string.h>

#include <utility>

namespace Text
{
class IAttributedObject;
class IBlock;
class IParagraph;
class IStyle;
class ITextAttribute;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Quillex
{
// The style attributes that keep the list type and level a style's block format asked for.
inline constexpr const char16_t* styleListTypeAttributeName = u"ZVK.Qlx.StyleListType";
inline constexpr const char16_t* styleListLevelAttributeName = u"ZVK.Qlx.StyleListLevel";

// Moves the paragraph into a nest of lists level deep just before it, joining the lists already
// there: consecutive paragraphs of one type and level become items of one list. A level beyond 64
// is a damaged source: "ERR_QLX_FILE_CORRUPT", nothing changed.
void WrapParagraphInLists(Text::IParagraph* paragraph, int listType, int level);
// Turns the list formatting of every paragraph under the block into list blocks and removes it
// from the paragraphs' own formats.
void ConvertListFormatsToLists(Text::IBlock* block);

// Lays the block's own formats over the document's defaults (kind 0).
void NormalizeDefaultFormats(Text::IBlock* block);
// The block format exporters write: the effective one without the borders a block does not
// inherit, without a background its table cell already gives, the own format laid over it.
Text::CBlockFormat GetExportBlockFormat(Text::IBlock* block);
// The effective format, its list level taken from the list nesting; without a list type, list
// type 0.
Text::CBlockFormat GetBlockFormatWithListLevel(Text::IBlock* block);
// The list bits of a style's block format live in its list attributes.
void SetStyleBlockFormat(Text::IStyle* style, const Text::CBlockFormat& format);
Text::CBlockFormat GetStyleBlockFormat(Text::IStyle* style);

// Line spacing as (kind, value): 0 none, 1 a multiple in 240ths of a line, 2 at least, 3 exactly
// (twips).
using CLineSpacing = std::pair<int, int>;
void SetLineSpacing(const CLineSpacing& spacing, Text::CBlockFormat& format);
CLineSpacing GetLineSpacing(const Text::CBlockFormat& format);

// The features of a that differ from b.
Text::CCharFormat OverlayCharFormat(const Text::CCharFormat& a, const Text::CCharFormat& b);

// Makes base the base style of style unless that would close a cycle.
void SetBaseStyleSafe(Text::IStyle* style, Text::IStyle* base);
// Adds the object over the range, unless it is named and the document already has a named object
// of its name.
void ApplyNamedObjectOnce(Text::ITextDocument* document, const Korv::CUnicodeString& attributeName,
                          Text::ITextAttribute* object, Text::ITextPosition* start, Text::ITextPosition* end);
// False when absent; a value that is no integer storage is an internal error.
bool TryGetIntAttribute(Text::IAttributedObject* object, const Korv::CUnicodeString& name, int& value);
} // namespace Quillex
