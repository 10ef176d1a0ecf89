// The .doc items of the export tree: they write a story's characters into "WordDocument" and
// report its character runs, paragraph runs, section ends and note references to the file
// header writer.
#pragma once

#include "general/exporttree.h"

#include <memory>

namespace Text
{
class IBlock;
class ITableCell;
class ITextPosition;
} // namespace Text

namespace Quillex
{
class CRangedExportState;
}

namespace Doc
{
class CFileHeader;
class CForeignStories;

// What the items share: the header writer, the ranged export state of the export, and the
// notes and comments of other importers.
struct CDocExportContext
{
    CFileHeader& header;
    Quillex::CRangedExportState* state = nullptr;
    CForeignStories* foreign = nullptr;
    // Whether the paragraph written last is in a list.
    bool afterListParagraph = false;
};

// The item of a Text block, or null when the block gets none; kinds 1 to 5 without block.
std::unique_ptr<Quillex::CDomItem> CreateDocItem(CDocExportContext& context, int kind, Text::IBlock* block);
std::unique_ptr<Quillex::CDomItem> CreateDocItemForBlock(CDocExportContext& context, Text::IBlock* block);

// A paragraph mark of no story item, with empty runs.
void WriteGuardParagraphMark(CFileHeader& header, Korv::CArchive& ar);
} // namespace Doc
