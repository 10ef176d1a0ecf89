// The streaming XML writer: start tags, text and end tags in qualified names of a namespaces map,
// and whole DOM elements copied into the stream.
//
// The first element written declares every namespace of the map. Text and attribute values lose
// the characters that XML cannot carry.
#pragma once

#include <korv/file.h>
#include <xmlplatform/events.h>
#include <xmlplatform/recording.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmldocument.h>

#include <memory>

class CXMLWriter
{
public:
    virtual ~CXMLWriter();
    CXMLWriter(const CXMLWriter&) = delete;
    CXMLWriter& operator=(const CXMLWriter&) = delete;

    void StartElement(const Korv::CUnicodeString& qualifiedName, const CXMLAttributesBase& attributes);
    void StartElement(const Korv::CUnicodeString& qualifiedName);
    void Characters(const Korv::CUnicodeString& text);
    void EndElement(const Korv::CUnicodeString& qualifiedName);
    void WriteTextElement(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& text);
    // Copies the element and everything in it at the current place. Inside an open element, the
    // copied element does not repeat the declarations that the map's declarations already make.
    void WriteElement(const CXMLElement& element);
    // Records the element as WriteElement writes it inside an open element, writing nothing, so
    // that an element written many times is walked and escaped once.
    void RecordElement(const CXMLElement& element, XmlPlatform::CEventRecording& recording) const;
    // Writes a recording of RecordElement (of a writer with the same map) inside an open element.
    void WriteRecorded(const XmlPlatform::CEventRecording& recording);
    // Passed to the output as it is.
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data);

    // The scratch document in which callers build or load elements before WriteElement.
    CXMLMemoryDocument& GetDocument() { return m_document; }
    const CXMLNamespacesMap* GetNamespacesMap() const { return m_map; }

    virtual void Close() = 0;

protected:
    explicit CXMLWriter(const CXMLNamespacesMap* map);
    // Where the events go; set by the concrete writer before anything is written.
    void SetOutput(XmlPlatform::IEventSink* output) { m_output = output; }
    XmlPlatform::IEventSink& Output() const;
    int GetOpenElementCount() const { return m_openElements; }

private:
    const CXMLNamespacesMap* m_map;
    CXMLMemoryDocument m_document;
    XmlPlatform::IEventSink* m_output = nullptr;
    XmlPlatform::CStartTag m_tag; // reused from tag to tag
    Korv::CUnicodeString m_endUri, m_endLocalName; // reused from end tag to end tag
    int m_openElements = 0;
};

// Writes a UTF-8 file with an XML declaration and no indentation. A writer destroyed without
// Close removes its file, so that a failed export leaves nothing behind.
class CXMLFileWriter : public CXMLWriter
{
public:
    // Makes the missing folders of the path and creates (or empties) the file.
    CXMLFileWriter(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map);
    ~CXMLFileWriter() override;
    void Close() override;

private:
    struct Output;
    std::unique_ptr<Output> m_out;
};

// Writes a fragment whose elements and text become, at Close, the last children of the target.
class CXMLDOMWriter : public CXMLWriter
{
public:
    CXMLDOMWriter(const CXMLElement& target, const CXMLNamespacesMap* map);
    ~CXMLDOMWriter() override;
    void Close() override;

private:
    struct Output;
    std::unique_ptr<Output> m_out;
};

// Starts an element at once and ends it when the scope ends; an error on the way out goes to
// the warning hook.
class CXMLWriterElementScope
{
public:
    CXMLWriterElementScope(CXMLWriter& writer, const Korv::CUnicodeString& qualifiedName);
    ~CXMLWriterElementScope();
    CXMLWriterElementScope(const CXMLWriterElementScope&) = delete;
    CXMLWriterElementScope& operator=(const CXMLWriterElementScope&) = delete;

private:
    CXMLWriter& m_writer;
    Korv::CUnicodeString m_name;
};

// True when the text is not empty and begins or ends with a space, tab, CR or LF.
bool NeedsSpacePreserve(const Korv::CUnicodeString& text);
