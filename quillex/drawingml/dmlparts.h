// What the drawing, graphic-object, chart and diagram parts share: the blocks they tag, the
// check that keeps nested parts from recursing, and part paths that must name a file.
#pragma once

#include <text/block.h>

#include <korv/exception.h>
#include <korv/object.h>
#include <korv/string.h>

#include <vector>

namespace OXml
{
// Internal error for a null block or one that already has children.
void CheckEmptyTarget(Text::IBlock* block);
// True when the block holds a single paragraph: an imported container left empty that the
// document gave its one empty paragraph.
bool HoldsOnlyAnEmptyParagraph(Text::IBlock* block);
// Export of a part's target block: each child in order, with the part open on the path. An
// imported block left empty holds only the paragraph the document gave it: nothing to write.
template <class F>
void ForEachExportedChild(Text::IBlock* target, const Korv::CUnicodeString& path, F&& write);

// The relationships resolve a target outside the package folder to no path: such a part is
// missing, and nothing outside is opened.
const Korv::CUnicodeString& RequirePartFile(const Korv::CUnicodeString& path, const Korv::CUnicodeString& id);

// The parts open on the current import or export path, innermost last. A graphic may lead back
// to a part on the path (a chart whose user shapes hold that chart) or nest without end; such a
// part is not opened again.
class CNestedPart
{
public:
    static constexpr size_t maxNesting = 4;

    explicit CNestedPart(const Korv::CUnicodeString& path);
    ~CNestedPart();
    CNestedPart(const CNestedPart&) = delete;
    CNestedPart& operator=(const CNestedPart&) = delete;

    // Whether a part at the path may be opened below the ones open now.
    static bool MayOpen(const Korv::CUnicodeString& path);

private:
    bool m_pushed = false;
};

template <class F>
void ForEachExportedChild(Text::IBlock* target, const Korv::CUnicodeString& path, F&& write)
{
    if (!target)
        KORV_INTERNAL_ERROR();
    if (HoldsOnlyAnEmptyParagraph(target))
        return;
    const CNestedPart nested(path);
    for (Text::IBlock* child = target->GetFirstChild(); child; child = child->GetNext())
        write(child);
}
} // namespace OXml
