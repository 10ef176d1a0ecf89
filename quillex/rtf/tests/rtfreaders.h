// Every reader of the RTF module on one parser, registered in the order the importer uses; shared
// by the tests and the fuzz target.
#pragma once

#include "rtf/rtfbasereaders.h"
#include "rtf/rtfdestinationreaders.h"
#include "rtf/rtfdocumentpropertiesreader.h"
#include "rtf/rtfformatreader.h"
#include "rtf/rtfheaderreaders.h"
#include "rtf/rtfparser.h"

namespace RtfTest
{
// Bundles the header tables, one parser and the readers so that constructing the struct gives a
// parser ready to be fed.
struct CModuleReaders
{
    CModuleReaders()
        : colours(&tables), fonts(&tables), styles(&tables), lists(&tables), overrides(&tables),
          header(new Rtf::CHeaderStorage), skipper(header)
    {
        // These calls run in the importer's order, which differs from the members' order: table
        // registers third but is declared after fonts.
        border.RegisterHandlers(parser);
        format.Register(parser);
        table.RegisterHandlers(parser);
        documentProperties.RegisterHandlers(parser);
        colours.RegisterHandlers(parser);
        fonts.RegisterHandlers(parser);
        styles.RegisterHandlers(parser);
        lists.RegisterHandlers(parser);
        overrides.RegisterHandlers(parser);
        labels.RegisterHandlers(parser);
        skipper.RegisterHandlers(parser);
    }

    // Members are built in declaration order whatever the initialiser list says, so tables stays
    // above the readers that take its address.
    Rtf::CHeaderTables tables;
    Rtf::CParser parser;
    Rtf::CBorderReader border;
    Rtf::CFormatReader format;
    Rtf::CColorTableReader colours;
    Rtf::CFontTableReader fonts;
    Rtf::CTableReader table;
    Rtf::CDocumentPropertiesReader documentProperties;
    Rtf::CStyleSheetReader styles;
    Rtf::CListTableReader lists;
    Rtf::CListOverrideTableReader overrides;
    Rtf::CListLabelReader labels;
    // Has to stay above skipper, whose constructor receives this pointer.
    Korv::CPtr<Rtf::CHeaderStorage> header;
    Rtf::CDestinationSkipper skipper;
};
} // namespace RtfTest
