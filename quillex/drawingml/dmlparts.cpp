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
