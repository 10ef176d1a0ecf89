/*
 * Fills the RTF module's constant tables at start-up through one Add call per table group, and
 * empties them at shutdown through the matching Remove calls.
 */
#include "rtf/rtfstartup.h"

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfdestinationreaders.h"
#include "rtf/rtfdocumentpropertiesreader.h"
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
    AddTableWords();
    AddDocumentPropertyWords();
    AddKeptDestinations();
}

// Exact reverse of AddRtfTables: a new Add call needs its Remove at the mirrored place.
void RemoveRtfTables()
{
    RemoveKeptDestinations();
    RemoveDocumentPropertyWords();
    RemoveTableWords();
    RemoveEscapeMap();
    RemoveLevelFormats();
    RemoveFormatWords();
    RemoveBorderStyleWords();
    RemoveParserTables();
}
} // namespace Rtf
