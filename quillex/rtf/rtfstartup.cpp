#include "rtf/rtfstartup.h"

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfexporttools.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfheaderreaders.h"
#include "rtf/rtfparser.h"

namespace Rtf
{
void AddRtfTables()
{
    AddParserTables();
    AddBorderStyleWords();
    AddFormatWords();
    AddLevelFormats();
    AddEscapeMap();
}

void RemoveRtfTables()
{
    RemoveEscapeMap();
    RemoveLevelFormats();
    RemoveFormatWords();
    RemoveBorderStyleWords();
    RemoveParserTables();
}
} // namespace Rtf
