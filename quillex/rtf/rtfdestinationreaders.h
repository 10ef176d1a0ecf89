// Keeps header destinations as source: each listed destination group becomes a destination
// record of the header storage, in file order; the groups that no reader interprets are skipped
// as well. Where the info group's content lies is noted, so that the document properties can be
// read from it afterwards.
#pragma once

#include "rtf/rtfstorage.h"

#include <korv/object.h>
#include <korv/string.h>

namespace Rtf
{
class CParser;
struct CHandlerKey;

class CDestinationSkipper
{
public:
    explicit CDestinationSkipper(Korv::CPtr<CHeaderStorage> header) : m_header(std::move(header)) {}
    void RegisterHandlers(CParser& parser);

    // Input positions of the last info group's content: just after its word, and just after its
    // last "}"; -1 before any info group was captured.
    int InfoStart() const { return m_infoStart; }
    int InfoEnd() const { return m_infoEnd; }

private:
    void OnDestination(const CHandlerKey& event, CParser& parser);
    void OnDestinationEnd(const CHandlerKey& event, CParser& parser);

    Korv::CPtr<CHeaderStorage> m_header;
    CDestinationRecord m_record;
    int m_captureStart = -1;
    int m_infoStart = -1;
    int m_infoEnd = -1;
};

// The 25 kept destinations; true for those whose content is skipped and written back with "\*".
bool IsKeptDestination(const Korv::CUnicodeString& word);
bool IsSkippedDestination(const Korv::CUnicodeString& word);
void AddKeptDestinations();
void RemoveKeptDestinations();
} // namespace Rtf
