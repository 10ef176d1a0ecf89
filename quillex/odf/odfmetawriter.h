// meta.xml of a package that holds none (a document read from another format): the document's
// properties under the names the OpenDocument meta reader takes back.
#pragma once

namespace Text
{
class ITextDocument;
}

namespace Odf
{
class COdfPackage;

// Writes meta.xml and its manifest entry when the package has no meta.xml and the document
// carries properties; a kept meta.xml is left as it is.
void WriteMetaPart(COdfPackage& package, Text::ITextDocument* document);
} // namespace Odf
