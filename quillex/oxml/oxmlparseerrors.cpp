/*
 * Carries a handler's own exception past the XML parser, which would replace it. Each callback
 * runs through Guard, which stores the exception in a keeper and throws it on; ParseKeepingErrors
 * then prefers the stored one over the parser's. One keeper is shared by the root wrapper and all
 * child wrappers of a parse.
 */
#include "oxml/oxmlparseerrors.h"

#include <xmltools/xmlcommonimpl.h>

namespace OXml
{
void CParseErrorKeeper::KeepCurrent()
{
    // The first failure is the cause; later ones may only follow from it and must not replace it.
    if (!m_first)
        m_first = std::current_exception();
}

void CParseErrorKeeper::RethrowIfKept() const
{
    if (m_first)
        std::rethrow_exception(m_first);
}

CErrorKeepingHandler::CErrorKeepingHandler(IXMLParserContentHandler* inner, CParseErrorKeeper* keeper)
    : m_inner(inner), m_keeper(keeper)
{
    KORV_ASSERT(inner && keeper);
}

template <class F> void CErrorKeepingHandler::Guard(F&& call)
{
    try
    {
        call();
    }
    catch (...)
    {
        // Store before rethrowing: once the exception has left this frame, the parser may turn it
        // into its own type. The rethrow is still needed to stop the parse.
        m_keeper->KeepCurrent();
        throw;
    }
}

void CErrorKeepingHandler::WrapChild(IElementParsingControl& control)
{
    // With no child named there is nothing to wrap. The child's wrapper gets this same keeper, so
    // its failures reach the same parse.
    if (IXMLParserContentHandler* child = control.GetChildHandler())
        control.SetChildHandler(new CErrorKeepingHandler(child, m_keeper.Get()));
}

void CErrorKeepingHandler::SetParsingContext(IParsingContext* context)
{
    Guard([&] { m_inner->SetParsingContext(context); });
}

void CErrorKeepingHandler::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                        IElementParsingControl& control)
{
    Guard(
        [&]
        {
            // The inner handler must run first, since it names the child that WrapChild then
            // replaces.
            m_inner->StartElement(qualifiedName, attributes, control);
            WrapChild(control);
        });
}

void CErrorKeepingHandler::Characters(const Korv::CUnicodeString& text)
{
    Guard([&] { m_inner->Characters(text); });
}

void CErrorKeepingHandler::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    Guard([&] { m_inner->EndElement(qualifiedName); });
}

void CErrorKeepingHandler::ProcessCollectedElement(const CXMLElement& element)
{
    Guard([&] { m_inner->ProcessCollectedElement(element); });
}

void CErrorKeepingHandler::StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                                               CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    Guard(
        [&]
        {
            m_inner->StartUnknownElement(localName, uri, attributes, control);
            WrapChild(control);
        });
}

void CErrorKeepingHandler::EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri)
{
    Guard([&] { m_inner->EndUnknownElement(localName, uri); });
}

void CErrorKeepingHandler::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    Guard([&] { m_inner->ProcessingInstruction(target, data); });
}

void ParseKeepingErrors(IXMLParserContentHandler* handler, const CXMLNamespacesMap* map, Korv::CBaseFile& input)
{
    Korv::CPtr<IXMLParserContentHandler> held(handler);
    Korv::CPtr<CParseErrorKeeper> keeper(new CParseErrorKeeper);
    CXMLParser parser(new CErrorKeepingHandler(handler, keeper.Get()), map);
    try
    {
        parser.Parse(input);
    }
    catch (const CXMLParserException& e)
    {
        // The order decides the error: a kept handler exception leaves here, and only without one
        // is the failure put down to the input. Exceptions of other types do not enter this catch.
        keeper->RethrowIfKept();
        Korv::GenerateCheck(ERR_XML_ERROR, e.GetFileName(), Korv::CUnicodeString::FromUtf8(std::to_string(e.GetLine())));
    }
}
} // namespace OXml
