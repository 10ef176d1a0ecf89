// A namespace-aware push reader on libxml2's SAX2 interface.
//
// The reader never loads a DTD or an external entity and never touches the network. A document
// type declaration is accepted, but entities other than the predefined ones and character
// references are not expanded: a reference to one is a syntax error (or, when the document names
// an external subset, is dropped). Nesting deeper than maxNestingDepth is a syntax error.
//
// An exception thrown by the sink stops the parser; Push or Finish rethrows it once libxml2 has
// returned. GetLine and GetColumn then tell where the reader stood.
#pragma once

#include <korv/exception.h>
#include <xmlplatform/events.h>

#include <memory>
#include <string_view>

namespace XmlPlatform
{
// Malformed input: libxml2's message and the position it reported (-1 when unknown).
class CSyntaxError : public Korv::CException
{
public:
    CSyntaxError(Korv::CUnicodeString message, int line, int column)
        : m_message(std::move(message)), m_line(line), m_column(column)
    {
    }
    Korv::CUnicodeString GetMessageText() const override { return m_message; }
    int Line() const { return m_line; }
    int Column() const { return m_column; }

private:
    Korv::CUnicodeString m_message;
    int m_line;
    int m_column;
};

// A start tag as libxml2 hands it over, in UTF-8, valid during the call only. Names end with a
// zero; a null prefix or URI means none. Nothing is converted until asked for, so that a reader
// of many tags pays only for what it uses.
class CRawStartTag
{
public:
    CRawStartTag(const unsigned char* localName, const unsigned char* prefix, const unsigned char* uri,
                 int namespaceCount, const unsigned char** namespaces, int attributeCount,
                 const unsigned char** attributes)
        : m_localName(localName), m_prefix(prefix), m_uri(uri), m_namespaceCount(namespaceCount),
          m_namespaces(namespaces), m_attributeCount(attributeCount), m_attributes(attributes)
    {
    }

    const char* LocalName() const { return Text(m_localName); }
    const char* Prefix() const { return Text(m_prefix); }
    const char* Uri() const { return Text(m_uri); }

    // The declarations made on the tag; a null prefix declares the default namespace.
    int NamespaceCount() const { return m_namespaceCount; }
    const char* NamespacePrefix(int i) const { return Text(m_namespaces[2 * i]); }
    const char* NamespaceUri(int i) const { return Text(m_namespaces[2 * i + 1]); }

    int AttributeCount() const { return m_attributeCount; }
    const char* AttributeLocalName(int i) const { return Text(m_attributes[5 * i]); }
    const char* AttributePrefix(int i) const { return Text(m_attributes[5 * i + 1]); }
    const char* AttributeUri(int i) const { return Text(m_attributes[5 * i + 2]); }
    // The value in the reader's form, for ValueText.
    std::string_view RawAttributeValue(int i) const
    {
        return {Text(m_attributes[5 * i + 3]),
                static_cast<size_t>(m_attributes[5 * i + 4] - m_attributes[5 * i + 3])};
    }
    // The text of a value in the reader's form (which keeps "&#38;" for a '&' of the document).
    static Korv::CUnicodeString ValueText(std::string_view raw);

    // The whole tag converted.
    void ConvertTo(CStartTag& tag) const;

private:
    static const char* Text(const unsigned char* s) { return reinterpret_cast<const char*>(s); }

    const unsigned char* m_localName;
    const unsigned char* m_prefix;
    const unsigned char* m_uri;
    int m_namespaceCount;
    const unsigned char** m_namespaces;
    int m_attributeCount;
    const unsigned char** m_attributes;
};

// Receives a document's content as the reader has it, unconverted. Text arrives joined, as for
// IEventSink.
class IRawEventSink
{
public:
    virtual ~IRawEventSink() = default;
    virtual void StartElement(const CRawStartTag& tag) = 0;
    virtual void EndElement(const char* localName, const char* prefix, const char* uri) = 0;
    virtual void Characters(std::string_view utf8) = 0;
    virtual void ProcessingInstruction(const char* target, const char* data) = 0;
};

class CSaxReader
{
public:
    // Events converted to UTF-16.
    explicit CSaxReader(IEventSink& sink);
    // Events as libxml2 has them.
    explicit CSaxReader(IRawEventSink& sink);
    ~CSaxReader();
    CSaxReader(const CSaxReader&) = delete;
    CSaxReader& operator=(const CSaxReader&) = delete;

    // True when a name of an event is the reader's own interned copy: its address then stands
    // for its text until the reader goes, so it can serve as a key.
    bool IsInterned(const char* name) const;

    // Feeds the next bytes of the document.
    void Push(const void* data, int length);
    // Ends the document; a missing end is a syntax error.
    void Finish();

    int GetLine() const;
    int GetColumn() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
} // namespace XmlPlatform
