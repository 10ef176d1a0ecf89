/*
 * Keeps a run of XML events in memory and plays it back to a sink in the same order, as often as
 * wanted. The order lives in m_events, whose entries hold a kind and an index into the list that
 * stores that kind's data. MakeMarkup also renders the events to text, which CStreamWriter::Replay
 * writes in one piece instead of repeating the events, so it belongs after the last event.
 */
#include <xmlplatform/recording.h>
#include <xmlplatform/streamwriter.h>

#include <korv/exception.h>

namespace XmlPlatform
{
void IEventSink::Replay(const CEventRecording& recording)
{
    recording.SendTo(*this);
}

void CEventRecording::StartElement(const CStartTag& tag)
{
    // The size before the push is the index of the tag about to be stored: the third tag gets
    // index 2.
    m_events.push_back({startTag, static_cast<int>(m_tags.size())});
    m_tags.push_back(tag);
    ++m_depth;
}

void CEventRecording::EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                                 const Korv::CUnicodeString& qualifiedName)
{
    KORV_ASSERT(m_depth > 0);
    m_events.push_back({endTag, static_cast<int>(m_names.size())});
    m_names.push_back({uri, localName, qualifiedName, {}});
    --m_depth;
}

void CEventRecording::Characters(const Korv::CUnicodeString& content)
{
    m_events.push_back({text, static_cast<int>(m_texts.size())});
    m_texts.push_back(content);
}

void CEventRecording::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    m_events.push_back({instruction, static_cast<int>(m_names.size())});
    // End tags and instructions share m_names; here qualifiedName holds the target and value the
    // data, which is how SendTo reads them back.
    m_names.push_back({{}, {}, target, data});
}

void CEventRecording::SendTo(IEventSink& sink) const
{
    for (const CEvent& event : m_events)
        switch (event.kind)
        {
        case startTag:
            sink.StartElement(m_tags[event.index]);
            break;
        case endTag:
        {
            const CAttribute& name = m_names[event.index];
            sink.EndElement(name.uri, name.localName, name.qualifiedName);
            break;
        }
        case text:
            sink.Characters(m_texts[event.index]);
            break;
        case instruction:
            sink.ProcessingInstruction(m_names[event.index].qualifiedName, m_names[event.index].value);
            break;
        }
}

void CEventRecording::MakeMarkup()
{
    // The markup is later written raw into another document, so an element left open would swallow
    // what follows it.
    KORV_ASSERT(m_depth == 0);
    m_markup = CStreamWriter::RenderFragment(*this);
}
} // namespace XmlPlatform
