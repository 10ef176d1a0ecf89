#include "drawingml/dmlparts.h"

#include <text/block.h>
#include <text/formats.h>
#include <text/paragraph.h>

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
namespace
{
// One import or export runs on one thread; parallel jobs keep their own paths.
thread_local std::vector<Korv::CUnicodeString> openParts;
} // namespace

Korv::CPtr<Text::IBlock> AppendBlock(Text::IBlock* parent)
{
    auto block = Korv::CreateObject<Text::IBlock>(u"ZVK.Text.Block");
    if (!block || !parent)
        KORV_INTERNAL_ERROR();
    parent->AppendChild(block.Get());
    return block;
}

void SetKeepFlag(Text::IBlock* block, bool on)
{
    Text::CBlockFormat format = block->GetBlockFormat(false);
    format.Mask |= Text::bfFlag10;
    if (on)
        format.Flags |= Text::bfFlag10;
    else
        format.Flags &= ~Text::bfFlag10;
    block->SetBlockFormat(format);
}

void CheckEmptyTarget(Text::IBlock* block)
{
    if (!block || block->GetFirstChild())
        KORV_INTERNAL_ERROR();
}

bool HoldsOnlyAnEmptyParagraph(Text::IBlock* block)
{
    Text::IBlock* child = block->GetFirstChild();
    return child && !child->GetNext() && dynamic_cast<Text::IParagraph*>(child);
}

const Korv::CUnicodeString& RequirePartFile(const Korv::CUnicodeString& path, const Korv::CUnicodeString& id)
{
    if (path.IsEmpty())
        throw Korv::CFileException(Korv::CFileException::fileNotFound, id);
    return path;
}

CNestedPart::CNestedPart(const Korv::CUnicodeString& path)
{
    if (std::find(openParts.begin(), openParts.end(), path) != openParts.end())
        return;
    openParts.push_back(path);
    m_pushed = true;
}

CNestedPart::~CNestedPart()
{
    if (m_pushed)
        openParts.pop_back();
}

bool CNestedPart::MayOpen(const Korv::CUnicodeString& path)
{
    return openParts.size() < maxNesting &&
           std::find(openParts.begin(), openParts.end(), path) == openParts.end();
}
} // namespace OXml
