// Parsing Office Open XML parts so that what a handler raised comes out as itself.
//
// The XML library reports any handler failure as a parser exception carrying only a message. The
// error-keeping handler sits in front of a reader's handler (and of every child handler it names),
// keeps the first exception a handler raised and lets the parse rethrow it afterwards, so check
// errors keep their ids. A parser failure of the input itself becomes "ERR_XML_ERROR" with the file
// name and line. Cancel and out-of-memory pass unchanged; no parser exception leaves this module.
#pragma once

#include <korv/file.h>
#include <xmltools/xmlparser.h>

#include <exception>

namespace OXml
{
class CParseErrorKeeper : public virtual Korv::CFastObject
{
public:
    // Keeps the exception being handled, unless one is kept already.
    void KeepCurrent();
    void RethrowIfKept() const;

private:
    std::exception_ptr m_first;
};

class CErrorKeepingHandler : public IXMLParserContentHandler, public virtual Korv::CFastObject
{
public:
    CErrorKeepingHandler(IXMLParserContentHandler* inner, CParseErrorKeeper* keeper);

    void SetParsingContext(IParsingContext* context) override;
    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;
    void EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;

private:
    template <class F> void Guard(F&& call);
    // A child handler the inner handler named gets a keeper of its own in front of it.
    void WrapChild(IElementParsingControl& control);

    Korv::CPtr<IXMLParserContentHandler> m_inner;
    Korv::CPtr<CParseErrorKeeper> m_keeper;
};

// Parses the input through the handler (held by the parser while it runs) with the map.
void ParseKeepingErrors(IXMLParserContentHandler* handler, const CXMLNamespacesMap* map, Korv::CBaseFile& input);
} // namespace OXml
