/*
 * Builds a libxml2 tree from a byte buffer by pushing it in chunks through libxml2's own SAX2 tree
 * builder, with the start, end and error callbacks replaced. Those callbacks count the nesting and
 * keep the first failure in a CLoadState that lives on ParseDocument's stack. They halt the parser
 * instead of throwing, and the exception is raised once libxml2 has returned. Until the last lines
 * hand the tree to the caller, it belongs to the guard that also frees the context.
 */
#include "domloader.h"

#include "libxmlsupport.h"

#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace XmlPlatform::Detail
{
namespace
{
// State of one DOM load, reached from the tree builder's callbacks through ctxt->_private.
struct CLoadState
{
    CErrorRecord error;
    int depth = 0;
};

// Null while the context is being made.
CLoadState* StateOf(void* ctx)
{
    return static_cast<CLoadState*>(static_cast<xmlParserCtxtPtr>(ctx)->_private);
}

void LoadStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                      int namespaceCount, const xmlChar** namespaces, int attributeCount, int defaulted,
                      const xmlChar** attributes)
{
    CLoadState& state = *StateOf(ctx);
    // Tested before the tree builder is called, so a refused element is not added to the tree.
    // Exactly maxNestingDepth open elements are accepted; one more start tag ends the parse.
    if (++state.depth > maxNestingDepth)
    {
        state.error.Set("Elements are nested too deeply", static_cast<xmlParserCtxtPtr>(ctx));
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
        return;
    }
    xmlSAX2StartElementNs(ctx, localName, prefix, uri, namespaceCount, namespaces, attributeCount, defaulted,
                          attributes);
}

void LoadEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
{
    --StateOf(ctx)->depth;
    xmlSAX2EndElementNs(ctx, localName, prefix, uri);
}

void LoadError(void* ctx, xmlErrorPtr e)
{
    // An error while the context is made (an encoding it cannot switch to) is taken from the
    // context afterwards.
    CLoadState* state = StateOf(ctx);
    if (e && state && state->error.Take(*e))
        xmlStopParser(static_cast<xmlParserCtxtPtr>(ctx));
}

} // namespace

xmlDocPtr ParseDocument(const char* data, size_t length, bool ignoreDeclaredEncoding)
{
    InitializeXmlPlatform();
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    // Fills in the tree-building callbacks, so it has to come before the hardening and the
    // replacements below, which it would otherwise overwrite.
    xmlSAXVersion(&sax, 2);
    HardenSaxHandler(sax);
    // A loaded tree keeps no document type declaration, so that no save writes one back.
    sax.internalSubset = nullptr;
    sax.startElementNs = LoadStartElement;
    sax.endElementNs = LoadEndElement;
    sax.serror = LoadError;
    sax.error = nullptr;
    sax.warning = nullptr;

    CQuietErrors quiet;
    CLoadState state;
    int head = static_cast<int>(std::min<size_t>(length, 4));
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, data, head, nullptr);
    if (!ctxt)
        Korv::ThrowMemoryException();
    // Declared after state, so that the context is freed while its _private still points at a
    // living object. xmlFreeParserCtxt leaves myDoc alone, hence the separate xmlFreeDoc.
    std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> owner(ctxt,
                                                                     [](xmlParserCtxtPtr c)
                                                                     {
                                                                         if (c->myDoc)
                                                                             xmlFreeDoc(c->myDoc);
                                                                         c->myDoc = nullptr;
                                                                         xmlFreeParserCtxt(c);
                                                                     });
    ctxt->_private = &state;
    if (ctxt->lastError.code != XML_ERR_OK)
        state.error.Take(ctxt->lastError);
    ConfigureParserContext(ctxt);
    if (ignoreDeclaredEncoding)
        xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_IGNORE_ENC);

    size_t done = static_cast<size_t>(head);
    // Continues behind the bytes given at creation: a length of 3 gives head 3 and skips the loop,
    // a length of 10 gives head 4 and leaves 6 bytes for it.
    while (!state.error.failed && done < length)
    {
        int n = static_cast<int>(std::min<size_t>(length - done, readChunkSize));
        xmlParseChunk(ctxt, data + done, n, 0);
        state.error.CheckStep(quiet, ctxt);
        done += static_cast<size_t>(n);
    }
    if (!state.error.failed)
    {
        // The terminating call lets libxml2 notice what is missing at the end, such as an unclosed
        // element or any content at all.
        xmlParseChunk(ctxt, nullptr, 0, 1);
        state.error.CheckStep(quiet, ctxt);
    }
    if (!state.error.failed && !ctxt->myDoc)
        state.error.Set("XML syntax error", ctxt);
    if (state.error.failed)
        state.error.Raise();
    xmlDocPtr doc = ctxt->myDoc;
    // Detaches the tree from the guard, which would otherwise free it on return. The caller must
    // release it with xmlFreeDoc.
    ctxt->myDoc = nullptr;
    return doc;
}

} // namespace XmlPlatform::Detail
