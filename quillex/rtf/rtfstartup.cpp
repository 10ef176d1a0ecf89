#include "rtf/rtfstartup.h"

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfparser.h"

namespace Rtf
{
void AddRtfTables()
{
    AddParserTables();
    AddBorderStyleWords();
    AddFormatWords();
}

void RemoveRtfTables()
{
    RemoveFormatWords();
    RemoveBorderStyleWords();
    RemoveParserTables();
}
} // namespace Rtf
