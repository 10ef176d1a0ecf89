// What the reader and the DOM share: string conversion, hardening of the SAX handler, and the
// recording of the first error libxml2 reports.
#pragma once

#include <korv/string.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <memory>
#include <string>
#include <string_view>

namespace XmlPlatform::Detail
{
inline const xmlChar* Bytes(const std::string& s)
{
    return reinterpret_cast<const xmlChar*>(s.c_str());
}
inline const char* Chars(const xmlChar* s)
{
    return reinterpret_cast<const char*>(s);
}

inline Korv::CUnicodeString ToUnicode(const xmlChar* s)
{
    return s ? Korv::CUnicodeString::FromUtf8(Chars(s)) : Korv::CUnicodeString();
}
inline Korv::CUnicodeString ToUnicode(const xmlChar* s, size_t length)
{
    return Korv::CUnicodeString::FromUtf8(std::string_view(Chars(s), length));
}

// A string that libxml2 allocated, freed with its allocator.
struct CFreeXml
{
    void operator()(void* p) const { xmlFree(p); }
};
using CXmlString = std::unique_ptr<xmlChar, CFreeXml>;

inline Korv::CUnicodeString TakeString(xmlChar* s)
{
    CXmlString owned(s);
    return ToUnicode(owned.get());
}

// Stops entity expansion and every external load on a handler that libxml2 will use.
void HardenSaxHandler(xmlSAXHandler& sax);

// Applies our options to a fresh parser context: no network, no DTD loading, no entity
// substitution, default limits.
void ConfigureParserContext(xmlParserCtxtPtr ctxt);

class CQuietErrors;

// The first error that makes a document unacceptable.
struct CErrorRecord
{
    bool failed = false;
    bool outOfMemory = false;
    std::string message;
    int line = -1;
    int column = -1;

    // Takes one of libxml2's reports; answers true when the parse must stop.
    bool Take(const xmlError& error);
    // Our own reason to stop, at the parser's current position.
    void Set(const char* text, xmlParserCtxtPtr ctxt);
    // After a step of the parser: an error that reached no parser context while `quiet` lived
    // (libxml2 reports failed decoding so), or a parser that halted without saying why, makes the
    // document unacceptable at the parser's position.
    void CheckStep(const CQuietErrors& quiet, xmlParserCtxtPtr ctxt);
    // Throws the memory exception or CSyntaxError.
    [[noreturn]] void Raise() const;
};

// While it lives, libxml2 prints nothing on this thread: its reports that reach no parser context
// (I/O and encoding errors) and its plain-text messages are kept from standard error. The first
// such report of error level is kept, so that a parse can fail on it.
class CQuietErrors
{
public:
    CQuietErrors();
    ~CQuietErrors();
    CQuietErrors(const CQuietErrors&) = delete;
    CQuietErrors& operator=(const CQuietErrors&) = delete;

    const CErrorRecord& Stray() const { return m_stray; }

private:
    static void TakeStray(void* self, xmlErrorPtr error);

    xmlStructuredErrorFunc m_previous;
    void* m_previousContext;
    xmlGenericErrorFunc m_previousGeneric;
    void* m_previousGenericContext;
    CErrorRecord m_stray;
};

int CurrentLine(xmlParserCtxtPtr ctxt);
int CurrentColumn(xmlParserCtxtPtr ctxt);

// "&#38;" stands for '&' in the attribute values that SAX2 hands over without entity substitution.
std::string DecodeAttributeAmpersands(const xmlChar* begin, const xmlChar* end);
} // namespace XmlPlatform::Detail
