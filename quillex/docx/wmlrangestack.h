// Ranges whose start and end elements may stand at different levels (bookmarks, comment ranges,
// permissions, custom XML revisions): opened at their start, attached at their end.
#pragma once

#include "docx/wmlattributeobjects.h"

#include <text/position.h>
#include <xmltools/xmlelement.h>

#include <deque>
#include <map>
#include <utility>

namespace OXml
{
class CWmlImportContext;

class CWmlRangeStack
{
public:
    void Open(CWmlImportContext& context, const CXMLElement& start);
    // An end that matches no open range of its name and id changes nothing.
    void Close(CWmlImportContext& context, const CXMLElement& end);

private:
    struct CEntry
    {
        Korv::CPtr<CCrossLevelRangeAttribute> attribute;
        Korv::CPtr<Text::ITextPosition> start;
        Korv::CUnicodeString bookmarkName;
    };
    // By end element name and id, oldest first: an end finds its start without passing over every
    // range still open.
    std::map<std::pair<std::u16string, int>, std::deque<CEntry>> m_open;
};

void ImportWmlRangeStart(CWmlImportContext& context, const CXMLElement& element);
void ImportWmlRangeEnd(CWmlImportContext& context, const CXMLElement& element);
} // namespace OXml
