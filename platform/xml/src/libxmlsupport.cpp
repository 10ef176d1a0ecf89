/*
 * Sets libxml2 up for the process, turns off its entity handling, and condenses its error reports
 * into one record per parse. Reports that reach a parser context go to CErrorRecord::Take, while
 * those that reach none are caught by a CQuietErrors that must be alive during the step. CheckStep
 * then joins the two after each step, and Raise turns the record into an exception outside
 * libxml2's callbacks.
 */
#include "libxmlsupport.h"

#include <xmlplatform/limits.h>
#include <xmlplatform/quiet.h>
#include <xmlplatform/saxreader.h>

#include <libxml/globals.h>
#include <libxml/parserInternals.h>

#include <mutex>

namespace XmlPlatform
{
namespace
{
std::once_flag g_initOnce;

// Installed as the loader for the whole process, so it also applies to libxml2 parsers created
// elsewhere in it. Null tells libxml2 that there is no input to read.
xmlParserInputPtr RefuseExternalEntity(const char*, const char*, xmlParserCtxtPtr)
{
    return nullptr;
}

// Answers each lookup as if the entity were undeclared, so there is no replacement text to expand.
// Predefined ones such as &amp; are resolved by libxml2 without this callback.
xmlEntityPtr NoEntity(void*, const xmlChar*)
{
    return nullptr;
}
void IgnoreEntityDecl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}
void IgnoreUnparsedEntityDecl(void*, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {}
xmlParserInputPtr NoResolve(void*, const xmlChar*, const xmlChar*)
{
    return nullptr;
}
void IgnoreExternalSubset(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void IgnoreReference(void*, const xmlChar*) {}
} // namespace

void InitializeXmlPlatform()
{
    std::call_once(g_initOnce,
                   []
                   {
                       xmlInitParser();
                       xmlSetExternalEntityLoader(RefuseExternalEntity);
                   });
}

void CleanupXmlPlatform()
{
    // The once flag stays set, so InitializeXmlPlatform does nothing after this. Call it when the
    // process has finished with libxml2.
    xmlCleanupParser();
}

namespace Detail
{
// Overwrites callbacks in place, so a handler that is given libxml2's defaults must get them
// before this call.
void HardenSaxHandler(xmlSAXHandler& sax)
{
    sax.getEntity = NoEntity;
    sax.getParameterEntity = NoEntity;
    sax.entityDecl = IgnoreEntityDecl;
    sax.unparsedEntityDecl = IgnoreUnparsedEntityDecl;
    sax.resolveEntity = NoResolve;
    sax.externalSubset = IgnoreExternalSubset;
    sax.reference = IgnoreReference;
}

void ConfigureParserContext(xmlParserCtxtPtr ctxt)
{
    // Deliberately without XML_PARSE_NOENT, XML_PARSE_DTDLOAD, XML_PARSE_DTDATTR and XML_PARSE_HUGE.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET);
}

namespace
{
std::string MessageOf(const xmlError& error)
{
    std::string message = error.message ? error.message : "XML syntax error";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
        message.pop_back();
    return message;
}
} // namespace

// Running out of memory is recorded even over an earlier failure, because Raise has to report it
// as such. Otherwise the first fatal report keeps its text and position, and later ones still
// answer true.
bool CErrorRecord::Take(const xmlError& error)
{
    if (error.code == XML_ERR_NO_MEMORY)
    {
        failed = outOfMemory = true;
        return true;
    }
    // A prefix without a declaration is as fatal to us as a syntax error.
    bool fatal =
        error.level == XML_ERR_FATAL || (error.domain == XML_FROM_NAMESPACE && error.level >= XML_ERR_ERROR);
    if (!fatal)
        return false;
    if (!failed)
    {
        failed = true;
        message = MessageOf(error);
        line = error.line > 0 ? error.line : -1;
        // For parser errors libxml2 passes the column in int2. Zero means unknown and becomes -1,
        // as for the line.
        column = error.int2 > 0 ? error.int2 : -1;
    }
    return true;
}

void CErrorRecord::Set(const char* text, xmlParserCtxtPtr ctxt)
{
    if (failed)
        return;
    failed = true;
    message = text;
    line = CurrentLine(ctxt);
    column = CurrentColumn(ctxt);
}

void CErrorRecord::CheckStep(const CQuietErrors& quiet, xmlParserCtxtPtr ctxt)
{
    if (failed)
        return;
    const CErrorRecord& stray = quiet.Stray();
    // Comes before the other cases because Set records a syntax error and would lose the fact that
    // memory ran out.
    if (stray.outOfMemory)
        failed = outOfMemory = true;
    else if (stray.failed)
        Set(stray.message.c_str(), ctxt);
    else if (ctxt->disableSAX || !ctxt->wellFormed)
        Set("XML syntax error", ctxt);
}

void CErrorRecord::Raise() const
{
    if (outOfMemory)
        Korv::ThrowMemoryException();
    throw CSyntaxError(Korv::CUnicodeString::FromUtf8(message), line, column);
}

namespace
{
// A real function is needed here: given a null handler, libxml2 goes back to its default, which
// prints to standard error.
void DropMessage(void*, const char*, ...) {}
} // namespace

CQuietErrors::CQuietErrors()
    : m_previous(xmlStructuredError), m_previousContext(xmlStructuredErrorContext),
      m_previousGeneric(xmlGenericError), m_previousGenericContext(xmlGenericErrorContext)
{
    xmlSetStructuredErrorFunc(this, TakeStray);
    xmlSetGenericErrorFunc(nullptr, DropMessage);
}

// Puts back the handlers found at construction, so nested objects work as long as they are
// destroyed in reverse order.
CQuietErrors::~CQuietErrors()
{
    xmlSetGenericErrorFunc(m_previousGenericContext, m_previousGeneric);
    xmlSetStructuredErrorFunc(m_previousContext, m_previous);
}

void CQuietErrors::TakeStray(void* self, xmlErrorPtr error)
{
    CErrorRecord& stray = static_cast<CQuietErrors*>(self)->m_stray;
    if (!error || error->level < XML_ERR_ERROR || stray.failed)
        return;
    // Set before the text is copied, so that the parse fails even when the copy does. Line and
    // column stay -1; CheckStep supplies the parser's position instead.
    stray.failed = true;
    stray.outOfMemory = error->code == XML_ERR_NO_MEMORY;
    // Called from libxml2, where no exception may pass; without memory for the text the report
    // is the memory failure.
    try
    {
        stray.message = MessageOf(*error);
    }
    catch (...)
    {
        stray.outOfMemory = true;
    }
}

int CurrentLine(xmlParserCtxtPtr ctxt)
{
    return ctxt && ctxt->input ? ctxt->input->line : -1;
}

int CurrentColumn(xmlParserCtxtPtr ctxt)
{
    return ctxt && ctxt->input ? ctxt->input->col : -1;
}

// Works in a single pass and does not look again at what it wrote: "a&#38;lt;" becomes "a&lt;",
// not "a<". Near the end, compare sees fewer than five characters and simply does not match.
std::string DecodeAttributeAmpersands(const xmlChar* begin, const xmlChar* end)
{
    std::string_view in(Chars(begin), static_cast<size_t>(end - begin));
    std::string out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size();)
    {
        if (in.compare(i, 5, "&#38;") == 0)
        {
            out += '&';
            i += 5;
        }
        else
            out += in[i++];
    }
    return out;
}
} // namespace Detail
} // namespace XmlPlatform

namespace XmlPlatform
{
CQuietLibxml::CQuietLibxml() : m_quiet(std::make_unique<Detail::CQuietErrors>()) {}
// Defined where CQuietErrors is a complete type, which the unique_ptr needs to delete it.
CQuietLibxml::~CQuietLibxml() = default;
} // namespace XmlPlatform
