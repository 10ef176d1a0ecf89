// The streaming XML parser and the content handlers that every XML format reads through.
//
// Handlers form a stack: a handler may hand an element's subtree to a child handler, have it
// skipped, or receive it whole as a DOM element. Element names reach the handlers in the fixed
// prefixes of a namespaces map, whatever prefixes the file uses.
#pragma once

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/object.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlelement.h>
#include <xmltools/xmlnamespacesmap.h>

class IXMLParserContentHandler;

// What a handler can ask about the running parse.
class IParsingContext : public virtual Korv::CFastObject
{
public:
    // The path names the innermost open elements, '/'-separated, the last step the innermost one.
    // In StartElement the element itself is not open yet; in EndElement it still is.
    virtual bool IsCurrentPath(const Korv::CUnicodeString& path) const = 0;
    // True when no element is open: in StartElement of the document element.
    virtual bool IsRootLevel() const = 0;
    // Percent of the input read so far.
    virtual int GetProgress() const = 0;
};

// A handler's answer for one start tag.
class IElementParsingControl
{
public:
    virtual ~IElementParsingControl() = default;
    // The element arrives whole at its end tag through ProcessCollectedElement.
    virtual void SetCollectElement(bool collect) = 0;
    virtual bool IsCollectElement() const = 0;
    // The handler takes over the element: it receives the same start tag, the content and the end.
    virtual void SetChildHandler(IXMLParserContentHandler* handler) = 0;
    virtual IXMLParserContentHandler* GetChildHandler() const = 0;
    // The element and its content reach no handler.
    virtual void SetSkipElement(bool skip) = 0;
    virtual bool IsSkipElement() const = 0;
};

class IXMLParserContentHandler : public virtual Korv::CFastObject
{
public:
    // The handler becomes active.
    virtual void SetParsingContext(IParsingContext* context) = 0;
    // An element whose namespace the map knows. The attributes hold first the declarations made on
    // the tag (as "xmlns:p", or "xmlns" for the default one), then the others; valid during the call.
    virtual void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                              IElementParsingControl& control) = 0;
    // One run of character data (a run may come in several calls).
    virtual void Characters(const Korv::CUnicodeString& text) = 0;
    virtual void EndElement(const Korv::CUnicodeString& qualifiedName) = 0;
    // The end tag of an element that was collected.
    virtual void ProcessCollectedElement(const CXMLElement& element) = 0;
    // An element of a namespace the map does not know.
    virtual void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                                     CXMLAttributesBase& attributes, IElementParsingControl& control) = 0;
    virtual void EndUnknownElement(const Korv::CUnicodeString& localName,
                                   const Korv::CUnicodeString& uri) = 0;
    virtual void ProcessingInstruction(const Korv::CUnicodeString& target,
                                       const Korv::CUnicodeString& data) = 0;
};

// The handler that does nothing: the base of every handler of the formats.
class CXMLParserDefaultContentHandler : public IXMLParserContentHandler, public virtual Korv::CFastObject
{
public:
    void SetParsingContext(IParsingContext* context) override;
    void StartElement(const Korv::CUnicodeString&, CXMLAttributesBase&, IElementParsingControl&) override {}
    void Characters(const Korv::CUnicodeString&) override {}
    void EndElement(const Korv::CUnicodeString&) override {}
    // A handler that asks for collection must override this: here it is an internal error.
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&, CXMLAttributesBase&,
                             IElementParsingControl&) override
    {
    }
    void EndUnknownElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&) override {}
    void ProcessingInstruction(const Korv::CUnicodeString&, const Korv::CUnicodeString&) override {}

    // Internal error before the handler was activated.
    IParsingContext* GetParsingContext() const;

private:
    Korv::CPtr<IParsingContext> m_context;
};

// A parse that failed: malformed input, or a handler that raised. Line and column are where the
// reader stopped (-1 when unknown).
class CXMLParserException : public Korv::CException
{
public:
    CXMLParserException(Korv::CUnicodeString fileName, int line, int column, Korv::CUnicodeString message)
        : m_fileName(std::move(fileName)), m_line(line), m_column(column), m_message(std::move(message))
    {
    }
    Korv::CUnicodeString GetMessageText() const override { return m_message; }
    const Korv::CUnicodeString& GetFileName() const { return m_fileName; }
    int GetLine() const { return m_line; }
    int GetColumn() const { return m_column; }

private:
    Korv::CUnicodeString m_fileName;
    int m_line;
    int m_column;
    Korv::CUnicodeString m_message;
};

class CXMLParser
{
public:
    // Handlers are reference counted: make them with new and hold them in Korv::CPtr. The map must
    // outlive every parse.
    CXMLParser(IXMLParserContentHandler* firstHandler, const CXMLNamespacesMap* map);

    // Reads the input from its position to its end. A handler's cancel (the user exception) comes
    // out as the user exception and out-of-memory as itself; every other failure, of the input or
    // of a handler, as CXMLParserException with its message and the reader's position.
    void Parse(Korv::CBaseFile& input);

private:
    Korv::CPtr<IXMLParserContentHandler> m_firstHandler;
    const CXMLNamespacesMap* m_map;
};
