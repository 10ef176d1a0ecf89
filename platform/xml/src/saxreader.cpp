/*
 * Parses XML pushed in pieces of any size and delivers it as events to a sink, either raw in UTF-8
 * or converted to Unicode strings through CConvertingSink. Push and Finish lead to Impl::Parse,
 * which feeds libxml2, whose callbacks call the sink. No exception may unwind through libxml2, so
 * a callback stores the sink's exception or the parse error, halts the parser, and Check throws it
 * afterwards. Character data is gathered in a buffer until another event needs it out first.
 */
#include "libxmlsupport.h"

#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <libxml/SAX2.h>
#include <libxml/dict.h>

#include <cstring>
#include <exception>
#include <utility>

namespace XmlPlatform
{
using namespace Detail;

Korv::CUnicodeString CRawStartTag::ValueText(std::string_view raw)
{
    // A value without an ampersand has nothing to decode and is converted straight from the
    // parser's bytes, without the intermediate string.
    if (raw.find('&') == std::string_view::npos)
        return Korv::CUnicodeString::FromUtf8(raw);
    const xmlChar* begin = reinterpret_cast<const xmlChar*>(raw.data());
    return Korv::CUnicodeString::FromUtf8(DecodeAttributeAmpersands(begin, begin + raw.size()));
}

void CRawStartTag::ConvertTo(CStartTag& tag) const
{
    // The caller may pass the same tag again and again, so the namespaces and attributes of the
    // previous element must go first.
    tag.Clear();
    tag.uri = ToUnicode(m_uri);
    tag.localName = ToUnicode(m_localName);
    tag.qualifiedName = MakeQualifiedName(ToUnicode(m_prefix), tag.localName);
    // Declarations come as pairs of prefix and URI, so number 1 is at indexes 2 and 3. A default
    // declaration has a null prefix, which becomes an empty string.
    for (int i = 0; i < m_namespaceCount; ++i)
        tag.namespaces.push_back({ToUnicode(m_namespaces[2 * i]), ToUnicode(m_namespaces[2 * i + 1])});
    for (int i = 0; i < m_attributeCount; ++i)
    {
        // SAX2 gives five pointers for each attribute: local name, prefix, URI, and the start and
        // end of the value. Attribute 2 therefore begins at index 10. The value is bounded by its
        // end pointer, not by a terminating zero.
        const xmlChar* const* a = m_attributes + 5 * i;
        CAttribute attribute;
        attribute.localName = ToUnicode(a[0]);
        attribute.qualifiedName = MakeQualifiedName(ToUnicode(a[1]), attribute.localName);
        attribute.uri = ToUnicode(a[2]);
        attribute.value = ValueText(RawAttributeValue(i));
        tag.attributes.push_back(std::move(attribute));
    }
}

namespace
{
// Hands the reader's events on converted.
class CConvertingSink : public IRawEventSink
{
public:
    explicit CConvertingSink(IEventSink& target) : m_target(target) {}

    void StartElement(const CRawStartTag& tag) override
    {
        tag.ConvertTo(m_tag); // reused from tag to tag
        m_target.StartElement(m_tag);
    }
    void EndElement(const char* localName, const char* prefix, const char* uri) override
    {
        Korv::CUnicodeString local = ToUnicode(Bytes(localName));
        m_target.EndElement(ToUnicode(Bytes(uri)), local, MakeQualifiedName(ToUnicode(Bytes(prefix)), local));
    }
    void Characters(std::string_view utf8) override
    {
        m_target.Characters(Korv::CUnicodeString::FromUtf8(utf8));
    }
    void ProcessingInstruction(const char* target, const char* data) override
    {
        m_target.ProcessingInstruction(ToUnicode(Bytes(target)), ToUnicode(Bytes(data)));
    }

private:
    // Hides the Bytes of Detail, which takes a std::string and so could not be given the null
    // prefix or URI of a name without a namespace.
    static const xmlChar* Bytes(const char* s) { return reinterpret_cast<const xmlChar*>(s); }
    IEventSink& m_target;
    CStartTag m_tag;
};
} // namespace

struct CSaxReader::Impl
{
    explicit Impl(IRawEventSink& s) : sink(s) {}
    explicit Impl(IEventSink& s) : converter(std::make_unique<CConvertingSink>(s)), sink(*converter) {}
    ~Impl()
    {
        if (!ctxt)
            return;
        // libxml2 keeps a scratch document of entity declarations even in SAX mode.
        if (ctxt->myDoc)
            xmlFreeDoc(ctxt->myDoc);
        xmlFreeParserCtxt(ctxt);
    }

    // Must stay declared before sink: members are initialized in this order, and sink may be bound
    // to *converter. Null when the caller's sink takes raw events.
    std::unique_ptr<CConvertingSink> converter;
    IRawEventSink& sink;
    // Made by the first Parse, so it is null in a reader that has received no bytes.
    xmlParserCtxtPtr ctxt = nullptr;
    std::exception_ptr pending;
    CErrorRecord error;
    std::string text; // character data not yet delivered, in UTF-8
    int depth = 0;
    int stopLine = -1;
    int stopColumn = -1;
    bool finished = false;

    bool Stopped() const { return pending || error.failed; }

    void Stop()
    {
        // The position is taken before the parser is halted, so that GetLine and GetColumn can
        // still answer with the place of the failure.
        stopLine = CurrentLine(ctxt);
        stopColumn = CurrentColumn(ctxt);
        xmlStopParser(ctxt);
    }

    // Runs one delivery to the sink; an exception is kept for after libxml2 returns.
    template <class F> void Deliver(F&& f)
    {
        // libxml2 may still make callbacks after a stop was asked for; the sink must not see them.
        if (Stopped())
            return;
        try
        {
            f();
        }
        catch (...)
        {
            pending = std::current_exception();
            Stop();
        }
    }

    // libxml2 may report one run of text in several parts, split at references, CDATA sections or
    // chunk ends. For "a&amp;b" the parts "a", "&" and "b" reach the sink as one "a&b".
    void FlushText()
    {
        if (text.empty())
            return;
        Deliver([&] { sink.Characters(text); });
        text.clear();
    }

    // The sink's own exception goes before a parse error and is taken out, so it is thrown once. A
    // recorded parse error stays and is raised again by later calls.
    void Check()
    {
        if (pending)
        {
            std::exception_ptr e = std::exchange(pending, nullptr);
            std::rethrow_exception(e);
        }
        if (error.failed)
            error.Raise();
    }

    static Impl& From(void* ctx) { return *static_cast<Impl*>(ctx); }
    static const char* Text(const xmlChar* s) { return Chars(s); }

    static void OnStartElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri,
                               int namespaceCount, const xmlChar** namespaces, int attributeCount, int,
                               const xmlChar** attributes)
    {
        Impl& m = From(ctx);
        // Text before the tag has to reach the sink first. That delivery can fail, hence the test
        // that follows.
        m.FlushText();
        if (m.Stopped())
            return;
        if (++m.depth > maxNestingDepth)
        {
            // Set reads the parser's position, so it comes before Stop. The sink is not told of
            // the refused element.
            m.error.Set("Elements are nested too deeply", m.ctxt);
            m.Stop();
            return;
        }
        m.Deliver(
            [&]
            {
                m.sink.StartElement(CRawStartTag(localName, prefix, uri, namespaceCount, namespaces,
                                                 attributeCount, attributes));
            });
    }

    static void OnEndElement(void* ctx, const xmlChar* localName, const xmlChar* prefix, const xmlChar* uri)
    {
        Impl& m = From(ctx);
        m.FlushText();
        // Counted even after a stop, when Deliver drops the event.
        --m.depth;
        m.Deliver([&] { m.sink.EndElement(Text(localName), Text(prefix), Text(uri)); });
    }

    static void OnCharacters(void* ctx, const xmlChar* chars, int length)
    {
        Impl& m = From(ctx);
        if (m.Stopped() || length <= 0)
            return;
        try
        {
            m.text.append(Chars(chars), static_cast<size_t>(length));
        }
        catch (...)
        {
            // A text run too long for memory must not unwind through libxml2.
            m.pending = std::current_exception();
            m.Stop();
        }
    }

    static void OnProcessingInstruction(void* ctx, const xmlChar* target, const xmlChar* data)
    {
        Impl& m = From(ctx);
        m.FlushText();
        m.Deliver([&] { m.sink.ProcessingInstruction(Text(target), Text(data)); });
    }

    static void OnError(void* ctx, xmlErrorPtr e)
    {
        Impl& m = From(ctx);
        // While the context is being created ctxt is still null, so the error is just recorded and
        // the Check after Create raises it. With an exception pending the parser is already
        // stopped, and a second Stop would overwrite the saved position.
        if (e && m.error.Take(*e) && m.ctxt && !m.pending)
            m.Stop();
    }

    void Create(const char* data, int length)
    {
        InitializeXmlPlatform();
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        // Without this mark libxml2 takes the handler for a SAX1 one and does not call the
        // namespace-aware element callbacks.
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = OnStartElement;
        sax.endElementNs = OnEndElement;
        sax.characters = OnCharacters;
        // Whitespace and CDATA are treated as ordinary text. Comments have no callback and cause
        // no flush, so "a<!--x-->b" is delivered as "ab".
        sax.ignorableWhitespace = OnCharacters;
        sax.cdataBlock = OnCharacters;
        sax.processingInstruction = OnProcessingInstruction;
        sax.serror = OnError;
        HardenSaxHandler(sax);
        // The first bytes go in at creation so that libxml2 detects the encoding from them.
        ctxt = xmlCreatePushParserCtxt(&sax, this, data, length, nullptr);
        if (!ctxt)
            Korv::ThrowMemoryException();
        ConfigureParserContext(ctxt);
    }

    void Parse(const char* data, int length, bool terminate)
    {
        // Alive before the context is created, so that reports made during creation are caught as
        // well.
        CQuietErrors quiet;
        if (!ctxt)
        {
            // At most four bytes go to Create and the rest is parsed below: 10 bytes are split
            // into 4 and 6. Finish without any Push arrives with null and 0, and the empty
            // document is then refused.
            int head = length < 4 ? length : 4;
            Create(data, head);
            data += head;
            length -= head;
            Check();
        }
        if (Stopped())
            Check();
        // The answer also counts errors that are no reason to refuse the document; the fatal ones
        // reach OnError, and wellFormed catches any that would not.
        xmlParseChunk(ctxt, data, length, terminate ? 1 : 0);
        // A sink's exception has halted the parser, which CheckStep would mistake for a syntax
        // error.
        if (!pending)
            error.CheckStep(quiet, ctxt);
        // Text is held back between calls because the next chunk may continue it; at the end
        // nothing else would deliver it. This can leave a new pending exception, so Check comes
        // last.
        if (!pending && !error.failed && terminate)
            FlushText();
        Check();
    }
};

CSaxReader::CSaxReader(IEventSink& sink) : m(std::make_unique<Impl>(sink)) {}
CSaxReader::CSaxReader(IRawEventSink& sink) : m(std::make_unique<Impl>(sink)) {}
CSaxReader::~CSaxReader() = default;

void CSaxReader::Push(const void* data, int length)
{
    KORV_ASSERT(!m->finished && length >= 0 && (data || length == 0));
    // An empty push is ignored, so it neither creates the context nor fixes the encoding on no
    // bytes.
    if (length > 0)
        m->Parse(static_cast<const char*>(data), length, false);
}

void CSaxReader::Finish()
{
    KORV_ASSERT(!m->finished);
    // Set before parsing, so that a Finish that throws still rules out further calls.
    m->finished = true;
    m->Parse(nullptr, 0, true);
}

// True when the pointer lies in the parser's dictionary, where equal strings share one address.
// The comparison with 1 matters because xmlDictOwns answers -1 on an error.
bool CSaxReader::IsInterned(const char* name) const
{
    return m->ctxt && m->ctxt->dict &&
           xmlDictOwns(m->ctxt->dict, reinterpret_cast<const xmlChar*>(name)) == 1;
}

int CSaxReader::GetLine() const
{
    // A parse error's own position comes first, even when it is -1 for unknown. Next is the place
    // where the sink threw, and without a failure the parser's current position.
    if (m->error.failed)
        return m->error.line;
    return m->stopLine >= 0 ? m->stopLine : CurrentLine(m->ctxt);
}

int CSaxReader::GetColumn() const
{
    if (m->error.failed)
        return m->error.column;
    return m->stopColumn >= 0 ? m->stopColumn : CurrentColumn(m->ctxt);
}
} // namespace XmlPlatform
