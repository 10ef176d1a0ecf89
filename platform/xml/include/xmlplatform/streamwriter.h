// A streaming XML serializer on libxml2's text writer, into a base-library file.
//
// It writes UTF-8 with an XML declaration and no indentation, escapes markup in text and attribute
// values, and writes names exactly as given: the caller resolves prefixes and declares them (the
// declarations of a start tag come first, then its attributes). Text must hold only characters
// that XML allows; the caller filters it.
#pragma once

#include <korv/file.h>
#include <xmlplatform/events.h>

#include <memory>
#include <string>

namespace XmlPlatform
{
class CStreamWriter : public IEventSink
{
public:
    // Writes the XML declaration at once.
    explicit CStreamWriter(Korv::CBaseFile& output);
    ~CStreamWriter() override;
    CStreamWriter(const CStreamWriter&) = delete;
    CStreamWriter& operator=(const CStreamWriter&) = delete;

    void StartElement(const CStartTag& tag) override;
    void EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                    const Korv::CUnicodeString& qualifiedName) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;
    // Writes the recording's markup as it is, or its events when it has none.
    void Replay(const CEventRecording& recording) override;

    // The markup that this writer gives for the events inside an element: the same bytes as
    // writing them one by one. The events must be balanced.
    static std::string RenderFragment(const CEventRecording& recording);

    // Closes what is open and pushes everything to the file. Nothing may be written afterwards.
    void EndDocument();

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
} // namespace XmlPlatform
