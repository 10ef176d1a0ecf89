#include "rtf/rtfdestinationreaders.h"

#include "rtf/rtfparser.h"

#include <korv/containers.h>
#include <korv/exception.h>

namespace Rtf
{
namespace
{
struct CKeptDestination
{
    const char16_t* word;
    bool skip;
};
constexpr CKeptDestination keptDestinations[] = {{u"fonttbl", false},
                                                 {u"colortbl", false},
                                                 {u"stylesheet", false},
                                                 {u"listtable", false},
                                                 {u"listoverridetable", false},
                                                 {u"info", false},
                                                 {u"nextfile", true},
                                                 {u"template", true},
                                                 {u"xform", true},
                                                 {u"wgrffmtfilter", true},
                                                 {u"writereservhash", true},
                                                 {u"ftnsep", true},
                                                 {u"ftnsepc", true},
                                                 {u"ftncn", true},
                                                 {u"aftnsep", true},
                                                 {u"aftnsepc", true},
                                                 {u"aftncn", true},
                                                 {u"fchars", true},
                                                 {u"lchars", true},
                                                 {u"colorschememapping", true},
                                                 {u"docvar", true},
                                                 {u"xmlnstbl", true},
                                                 {u"mailmerge", true},
                                                 {u"latentstyles", true},
                                                 {u"pgptbl", true},
                                                 {u"userprops", true}};

Korv::CHashMap<Korv::CUnicodeString, bool>& KeptDestinations()
{
    static Korv::CHashMap<Korv::CUnicodeString, bool> map;
    return map;
}

const CHandlerKey endOfGroup(ET_GroupEndAtDepth);
} // namespace

void AddKeptDestinations()
{
    for (const CKeptDestination& d : keptDestinations)
        KeptDestinations().SetAt(d.word, d.skip);
}

void RemoveKeptDestinations()
{
    KeptDestinations().RemoveAll();
}

bool IsKeptDestination(const Korv::CUnicodeString& word)
{
    return KeptDestinations().Contains(word);
}

bool IsSkippedDestination(const Korv::CUnicodeString& word)
{
    return KeptDestinations().Get(word);
}

void CDestinationSkipper::RegisterHandlers(CParser& parser)
{
    for (const auto& entry : KeptDestinations())
        parser.AddHandler(CHandlerKey(ET_ControlWord, entry.first), this,
                          &CDestinationSkipper::OnDestination);
}

void CDestinationSkipper::OnDestination(const CHandlerKey& event, CParser& parser)
{
    bool skip = IsSkippedDestination(event.keyword);
    // A listed destination inside a captured one stays part of the outer record.
    if (m_captureStart == -1)
    {
        parser.AddHandler(endOfGroup, this, &CDestinationSkipper::OnDestinationEnd);
        m_captureStart = parser.GetPosition();
        m_record = CDestinationRecord();
        m_record.name = event.keyword;
        m_record.ignorable = skip;
    }
    if (skip || event.keyword == u"info")
        parser.SkipGroup();
}

void CDestinationSkipper::OnDestinationEnd(const CHandlerKey&, CParser& parser)
{
    int end = parser.GetPosition() - 1;
    parser.CopySource(m_captureStart, end, m_record.text);
    m_header->destinations.Add(m_record);
    if (m_record.name == u"info")
    {
        const std::string& text = m_record.text.Std();
        std::size_t lastBrace = text.rfind('}');
        m_infoStart = m_captureStart;
        m_infoEnd = lastBrace == std::string::npos ? m_captureStart + 1
                                                   : m_captureStart + static_cast<int>(lastBrace) + 1;
        if (m_infoEnd < m_infoStart)
            KORV_INTERNAL_ERROR();
    }
    m_captureStart = -1;
}
} // namespace Rtf
