// The main text of a document that uses several master pages, in the sections the Word-family
// writers read: a block of the main body for each run of paragraphs under one master page, with
// the headers and footers that master page shows hanging at it, marked with their Word slots as
// the DOCX import hangs a section's at its block. A text of one master page stays as it is, with
// its headers and footers at the main body.
#pragma once

#include <korv/string.h>

namespace Text
{
class IParagraph;
}

namespace Odf
{
class COdfImportContext;

// Called for every paragraph as it starts: a paragraph of the main text (not in a table, a note,
// a shape or a master page) that is the first, or whose style names a master page, is noted.
void NoteMasterPageStart(COdfImportContext& context, Text::IParagraph* paragraph,
                         const Korv::CUnicodeString& styleName);

// After content.xml and before the aux blocks become aux bodies: where the noted starts give more
// than one run, the main text goes into section blocks, each with copies of its master page's
// shown headers and footers; those at the main body then carry no Word slot.
void SplitBodyByMasterPages(COdfImportContext& context);

// The most sections the main text is split into, the most master pages they take and the most
// characters of copied headers and footers they hold; later changes of master page keep the last.
inline constexpr int maxMasterPageSections = 1024;
inline constexpr int maxSectionMasterPages = 16;
inline constexpr long long maxCopiedPartCharacters = 1 << 23;
} // namespace Odf
