// Events kept in order, to be sent again to any sink, and their markup as the stream writer gives
// it, so that content written many times is walked and escaped once.
#pragma once

#include <xmlplatform/events.h>

#include <string>
#include <vector>

namespace XmlPlatform
{
class CEventRecording : public IEventSink
{
public:
    void StartElement(const CStartTag& tag) override;
    void EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                    const Korv::CUnicodeString& qualifiedName) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;

    bool IsEmpty() const { return m_events.empty(); }
    // Sends every event, in order.
    void SendTo(IEventSink& sink) const;

    // The UTF-8 markup of the events, as the stream writer writes them inside an element: made by
    // MakeMarkup once the events are complete (every element ended), empty before.
    void MakeMarkup();
    const std::string& GetMarkup() const { return m_markup; }

private:
    enum TKind
    {
        startTag,
        endTag,
        text,
        instruction
    };
    struct CEvent
    {
        TKind kind;
        int index; // into the tags (start), names (end, instruction target) or texts
    };
    std::vector<CEvent> m_events;
    std::vector<CStartTag> m_tags;
    std::vector<CAttribute> m_names; // an end tag's uri, local and qualified name; a PI's target and data
    std::vector<Korv::CUnicodeString> m_texts;
    std::string m_markup;
    int m_depth = 0;
};
} // namespace XmlPlatform
