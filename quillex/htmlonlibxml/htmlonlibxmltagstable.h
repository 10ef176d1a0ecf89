// The tag table of the libxml2 HTML import: 62 element names, each with the importer that
// handles it; every other name, and a processing instruction, gets the unrecognised-tag
// importer. Also the element attributes kept as aux strings besides title and alt.
#pragma once

#include "htmlonlibxml/htmlonlibxmltagimporter.h"

#include <korv/array.h>

#include <memory>

namespace HtmlOnLibxml
{
using TagImporterFactory = std::unique_ptr<CHtmlOnLibxmlTagImporter> (*)(const CHtmlItem& item, int nodeNumber,
                                                                          Quillex::CTextTreeWriter* writer,
                                                                          CHtmlOnLibxmlStyleCollection* styles);

class CHtmlOnLibxmlTagsImportTable
{
public:
    // The importer of the item's lower-cased name; never null.
    std::unique_ptr<CHtmlOnLibxmlTagImporter> CreateTagImporter(const CHtmlItem& item, int nodeNumber,
                                                                Quillex::CTextTreeWriter* writer,
                                                                CHtmlOnLibxmlStyleCollection* styles) const;
    // Whether the table holds the (lower-case) name.
    static bool HasTag(const Korv::CUnicodeString& name);
    static int GetTagCount();
};

// Appends the attribute names that an element of that (lower-case) name keeps as aux strings
// besides title and alt: "table" keeps "summary", "input" keeps "value".
void GetExtraKeptAttributes(const Korv::CUnicodeString& elementName, Korv::CArray<Korv::CUnicodeString>& names);

void InitHtmlOnLibxmlTagTables();
void TermHtmlOnLibxmlTagTables();
} // namespace HtmlOnLibxml
