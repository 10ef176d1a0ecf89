// Collects the document-level control words that the text model does not interpret (page and
// margin sizes, note settings, compatibility, protection, view and grid options) and the header's
// character-set and default words, every occurrence in file order, so that an export writes them
// back.
#pragma once

#include "rtf/rtfproperties.h"

#include <korv/containers.h>
#include <korv/string.h>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CDocumentPropertiesReader
{
public:
    // The border reader must be registered on the parser already.
    void RegisterHandlers(CParser& parser);

    const CPropertySet& HeaderSettings() const { return m_headerSettings; }
    const CPropertySet& DocumentProperties() const { return m_documentProperties; }

private:
    void OnDocumentWord(const CHandlerKey& event, CParser& parser);
    void OnHeaderWord(const CHandlerKey& event, CParser& parser);

    CPropertySet m_headerSettings;
    CPropertySet m_documentProperties;
};

// The 13 header words and the 236 document words in their fixed order.
const Korv::CArray<Korv::CUnicodeString>& GetHeaderWords();
const Korv::CArray<Korv::CUnicodeString>& GetDocumentWords();
void AddDocumentPropertyWords();
void RemoveDocumentPropertyWords();
} // namespace Rtf
