// Every reader of the RTF module on one parser, registered in the order the importer uses; shared
// by the tests and the fuzz target.
#pragma once

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfheaderreaders.h"
#include "rtf/rtfparser.h"

namespace RtfTest
{
struct CModuleReaders
{
    CModuleReaders() : colours(&tables), fonts(&tables), lists(&tables), overrides(&tables)
    {
        border.RegisterHandlers(parser);
        format.Register(parser);
        colours.RegisterHandlers(parser);
        fonts.RegisterHandlers(parser);
        lists.RegisterHandlers(parser);
        overrides.RegisterHandlers(parser);
    }

    Rtf::CHeaderTables tables;
    Rtf::CParser parser;
    Rtf::CBorderReader border;
    Rtf::CFormatReader format;
    Rtf::CColorTableReader colours;
    Rtf::CFontTableReader fonts;
    Rtf::CListTableReader lists;
    Rtf::CListOverrideTableReader overrides;
};
} // namespace RtfTest
