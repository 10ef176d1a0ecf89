// Sections of the main story: each w:sectPr is kept on its section block, its headers and footers
// become aux bodies of that block, and what follows starts a new section block.
#pragma once

#include "docx/wmlimportcontext.h"

#include <xmltools/xmlelement.h>

#include <cstdint>

namespace Text
{
class IAuxBody;
}

namespace OXml
{
inline constexpr const char16_t* headerFooterRelationshipIdAttributeName =
    u"ZVK.Qlx.Docx.HeaderOrFooterRelationshipId";
// Every reference imports its own copy of the part; past this many bytes of header and footer
// parts in one document the file is taken as corrupt rather than copied on.
inline constexpr std::int64_t maxWmlHeaderFooterBytes = std::int64_t(64) << 20;

void ImportWmlSectionProperties(CWmlImportContext& context, const CXMLElement& sectPr);
// Negative: a first; 0: same place; positive: b first. Order: first, default, even; header first.
int CompareHeaderFooterReferences(const CXMLElement& a, const CXMLElement& b);
int GetWmlHeaderFooterType(const CXMLElement& reference);
void ImportWmlHeaderFooterStory(CWmlImportContext& context, Text::IAuxBody* aux, int kind);
} // namespace OXml
