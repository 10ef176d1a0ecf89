/*
 * Turns an XML input into calls on a stack of content handlers. CXMLParser::Parse reads chunks and
 * pushes them into a SAX reader, which reports events to CXMLParserImpl; that names elements and
 * attributes in the map's prefixes and calls the top handler. At a start tag a handler can hand
 * the element to a child handler, skip it, or have it collected into a small document that arrives
 * later through ProcessCollectedElement. A shared CParsingContext gives the handlers the open path
 * and the progress. Failures leave Parse as CXMLParserException, except a cancel and
 * out-of-memory.
 */
#include "xmlnamecache.h"
#include "xmlparserattributes.h"

#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>
#include <xmltools/xmlparser.h>

#include <xmlplatform/dom.h>
#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <memory>
#include <vector>

// ---- CXMLParserDefaultContentHandler

void CXMLParserDefaultContentHandler::SetParsingContext(IParsingContext* context)
{
    m_context = context;
}

// A handler that asks for collection, or is pushed together with such a request, must override
// this.
void CXMLParserDefaultContentHandler::ProcessCollectedElement(const CXMLElement&)
{
    KORV_INTERNAL_ERROR();
}

// Usable only once the context is set. The parser does that before a handler gets its first event.
IParsingContext* CXMLParserDefaultContentHandler::GetParsingContext() const
{
    KORV_ASSERT(m_context);
    return m_context.Get();
}

namespace
{
// Limits the passes over one start tag, each of which pushes at most one handler: passes 0 to 63
// are allowed.
constexpr int maxHandlersPerElement = 64;

class CParsingContext : public IParsingContext, public virtual Korv::CFastObject
{
public:
    // Compares from the innermost open element outwards and succeeds once the path is used up, so
    // the path may be just the tail of the open names. With "a" and "b" open, "a/b" matches "b",
    // steps n from 3 to 1 and matches "a"; "b" alone matches as well.
    bool IsCurrentPath(const Korv::CUnicodeString& path) const override
    {
        KORV_ASSERT(!path.IsEmpty());
        int n = path.Length();
        for (int i = m_count - 1; i >= 0; --i)
        {
            const Korv::CUnicodeString& name = m_names[i];
            int b = name.Length();
            // Testing n < b first keeps the start of the substring from going negative.
            if (n < b || std::u16string_view(path).substr(
                             static_cast<size_t>(n - b), static_cast<size_t>(b)) != std::u16string_view(name))
                return false;
            if (n == b)
                return true;
            if (path[n - b - 1] != u'/')
                return false;
            n -= b + 1;
        }
        // The open names ran out before the path did, as for "a/b" when only "b" is open.
        return false;
    }
    // Still true while handlers receive the document element's start tag, because its name is
    // pushed after they return.
    bool IsRootLevel() const override { return m_count == 0; }
    int GetProgress() const override { return m_progress; }

    void SetProgress(int progress) { m_progress = progress; }
    void PushElementName(const Korv::CUnicodeString& name)
    {
        // Slots are kept when names are popped, so a name of the same length or shorter takes
        // the place of an earlier one without allocating.
        if (m_count < m_names.GetSize())
            m_names[m_count] = name;
        else
            m_names.Add(name);
        ++m_count;
    }
    void PopElementName()
    {
        KORV_ASSERT(m_count > 0);
        --m_count;
    }

private:
    int m_progress = 0;
    Korv::CArray<Korv::CUnicodeString> m_names; // the first m_count are open
    int m_count = 0;
};

// The wishes of one handler for one start tag. Each pass gets a fresh object, so nothing carries
// over to the next handler. A skip wins over a child handler.
class CElementParsingControl : public IElementParsingControl
{
public:
    void SetCollectElement(bool collect) override { m_collect = collect; }
    bool IsCollectElement() const override { return m_collect; }
    void SetChildHandler(IXMLParserContentHandler* handler) override { m_child = handler; }
    IXMLParserContentHandler* GetChildHandler() const override { return m_child.Get(); }
    void SetSkipElement(bool skip) override { m_skip = skip; }
    bool IsSkipElement() const override { return m_skip; }

private:
    bool m_collect = false;
    Korv::CPtr<IXMLParserContentHandler> m_child;
    bool m_skip = false;
};

// One parse: receives the reader's events and drives the handler stack.
class CXMLParserImpl : public XmlPlatform::IRawEventSink
{
public:
    CXMLParserImpl(IXMLParserContentHandler* first, const CXMLNamespacesMap& map)
        : m_context(new CParsingContext()), m_map(map), m_attributes(map)
    {
        // At depth 0 the first handler is never popped by EndElement, since m_elementDepth doesn't
        // fall below 0.
        Push(first, 0);
        first->SetParsingContext(m_context.Get());
    }

    // The reader whose names the parse converts; set before the first event.
    void SetReader(const XmlPlatform::CSaxReader& reader) { m_reader = &reader; }

    void UpdateProgress(const Korv::CBaseFile& input)
    {
        std::int64_t length = input.GetLength();
        if (length <= 0)
            return;
        // Multiplied before dividing, as integer division would lose the fraction: 50 of 200 bytes
        // gives 5000 / 200 = 25, not 0.
        std::int64_t percent = input.GetPosition() * 100 / length;
        m_context->SetProgress(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    }

    void StartElement(const XmlPlatform::CRawStartTag& tag) override
    {
        ++m_elementDepth;
        // Inside a collected element the handlers see nothing. The depth is counted so that
        // EndElement can tell the collected element's own end tag from those of its descendants.
        if (m_collectDepth > 0)
        {
            tag.ConvertTo(m_tag);
            m_collector->StartElement(m_tag);
            ++m_collectDepth;
            return;
        }
        const CParsedName& element = ElementName(tag.LocalName(), tag.Uri());
        for (int i = 0, n = tag.NamespaceCount(); i < n; ++i)
        {
            const char* uri = tag.NamespaceUri(i);
            // Declarations come first in the list. Their URI is plain UTF-8, hence not raw, and a
            // null one is stored as empty.
            m_attributes.Add(DeclarationName(tag.NamespacePrefix(i)), uri ? uri : "", false);
        }
        for (int i = 0, n = tag.AttributeCount(); i < n; ++i)
        {
            const CParsedName& name = AttributeName(tag.AttributeLocalName(i), tag.AttributeUri(i));
            // Declarations enter the list only through the loop above.
            if (!name.inXmlnsNamespace)
                m_attributes.Add(name, tag.RawAttributeValue(i), true);
        }

        bool collect = false;
        // Each newly pushed handler is given the same start tag in the next pass, so a child sees
        // the element it was handed. The loop ends when a handler pushes nothing or asks for
        // collection.
        for (int pass = 0;; ++pass)
        {
            // Handlers that keep handing the same tag on to each other would never end.
            KORV_ASSERT(pass < maxHandlersPerElement);
            CElementParsingControl control;
            IXMLParserContentHandler& top = Top();
            // An empty qualified name means that the map doesn't know the element's namespace.
            if (!element.qualifiedName.IsEmpty())
                top.StartElement(element.qualifiedName, m_attributes, control);
            else
                top.StartUnknownElement(element.localName, element.uri, m_attributes, control);
            Korv::CPtr<IXMLParserContentHandler> pushed;
            if (control.IsSkipElement())
                pushed = new CXMLParserDefaultContentHandler();
            else
                pushed = control.GetChildHandler();
            // Overwritten in each pass, so the answer of the last handler asked is the one that
            // counts.
            collect = control.IsCollectElement();
            if (!pushed)
                break;
            pushed->SetParsingContext(m_context.Get());
            // Recorded at this element's own depth: a handler pushed at depth 3 goes when the end
            // tag lowers the depth to 2.
            Push(pushed.Get(), m_elementDepth);
            if (collect)
                break; // the pushed handler receives the collected element instead
        }

        if (collect)
        {
            // The collected element becomes the root of its own document, starting with this tag.
            // Its name is not pushed to the context, and the collecting branch of EndElement pops
            // none.
            m_collected = std::make_unique<CXMLMemoryDocument>(&m_map);
            m_collector = std::make_unique<XmlPlatform::CDomBuilder>(m_collected->GetDom(),
                                                                     XmlPlatform::CDomBuilder::asRoot);
            tag.ConvertTo(m_tag);
            m_collector->StartElement(m_tag);
            m_collectDepth = 1;
        }
        else
            m_context->PushElementName(element.qualifiedName);
        // The entries point at names in the caches, so the list must be emptied before the names
        // are released. The element reference isn't used after this point either.
        m_attributes.Clear();
        m_names.ReleaseUncached();
        m_attributeNames.ReleaseUncached();
        m_declarationNames.ReleaseUncached();
    }

    // The document's own qualified name is ignored: its prefixes may differ from the map's, so the
    // name is formed again from local name and URI.
    void EndElement(const char* localName, const char*, const char* uri) override
    {
        if (m_collectDepth > 0)
        {
            m_collector->EndElement({}, {}, {}); // the builder closes its innermost element
            // With one child inside, the count goes 1, 2, 1, 0, and the element is delivered at 0.
            if (--m_collectDepth == 0)
            {
                KORV_ASSERT(m_collector->IsComplete());
                CXMLElement element = m_collected->GetRoot();
                KORV_ASSERT(!element.IsEmpty());
                // The collecting state is gone before the handler runs, and the builder goes
                // before the document it writes into.
                m_collector.reset();
                m_collected.reset(); // the element keeps its DOM alive
                Top().ProcessCollectedElement(element);
            }
        }
        else
        {
            const CParsedName& element = ElementName(localName, uri);
            if (!element.qualifiedName.IsEmpty())
                Top().EndElement(element.qualifiedName);
            else
                Top().EndUnknownElement(element.localName, element.uri);
            // Popped after the handler's call, so in EndElement the current path still includes
            // the closing element, whereas in StartElement it ends at the parent.
            m_context->PopElementName();
            m_names.ReleaseUncached();
        }
        --m_elementDepth;
        // Several handlers may have been pushed on one start tag, all with the same depth, and
        // they leave together. This comes last so that they still receive the element's own end.
        while (m_elementDepth < m_depths.Last())
            Pop();
    }

    void Characters(std::string_view utf8) override
    {
        Korv::CUnicodeString text = Korv::CUnicodeString::FromUtf8(utf8);
        if (m_collectDepth > 0)
            m_collector->Characters(text);
        else
            Top().Characters(text);
    }

    void ProcessingInstruction(const char* target, const char* data) override
    {
        Korv::CUnicodeString targetText = Utf16(target), dataText = Utf16(data);
        if (m_collectDepth > 0)
            m_collector->ProcessingInstruction(targetText, dataText);
        else
            Top().ProcessingInstruction(targetText, dataText);
    }

private:
    IXMLParserContentHandler& Top()
    {
        KORV_ASSERT(!m_handlers.IsEmpty());
        return *m_handlers.Last();
    }

    void Push(IXMLParserContentHandler* handler, int depth)
    {
        // Only the first handler may sit at depth 0; Pop relies on it staying at the bottom.
        KORV_ASSERT(handler && (depth > 0 || m_handlers.IsEmpty()));
        m_handlers.Add(Korv::CPtr<IXMLParserContentHandler>(handler));
        m_depths.Add(depth);
    }

    void Pop()
    {
        KORV_ASSERT(m_handlers.GetSize() > 1 && m_elementDepth >= 0); // the first handler stays
        m_handlers.RemoveAt(m_handlers.GetSize() - 1);
        m_depths.RemoveAt(m_depths.GetSize() - 1);
    }

    static Korv::CUnicodeString Utf16(const char* utf8)
    {
        return utf8 ? Korv::CUnicodeString::FromUtf8(utf8) : Korv::CUnicodeString();
    }

    const CParsedName& ElementName(const char* localName, const char* uri)
    {
        return m_names.Find(localName, uri, *m_reader,
                            [&]
                            {
                                CParsedName name{Utf16(localName), Utf16(uri), {}, false};
                                name.qualifiedName = m_map.GetElementName(name.localName, name.uri);
                                return name;
                            });
    }

    const CParsedName& AttributeName(const char* localName, const char* uri)
    {
        return m_attributeNames.Find(localName, uri, *m_reader,
                                     [&]
                                     {
                                         CParsedName name{Utf16(localName), Utf16(uri), {}, false};
                                         name.qualifiedName =
                                             m_map.GetAttributeName(name.localName, name.uri);
                                         // StartElement reads this flag to leave such attributes
                                         // out.
                                         name.inXmlnsNamespace = name.uri == XmlnsNamespaceUri;
                                         return name;
                                     });
    }

    // A declaration reads as an attribute of the xmlns namespace named by its prefix.
    const CParsedName& DeclarationName(const char* prefix)
    {
        // Prefix "a" gives local name "a" and qualified name "xmlns:a". A null prefix stands for
        // the default declaration, with local name "xmlns".
        return m_declarationNames.Find(
            prefix, nullptr, *m_reader,
            [&]
            {
                CParsedName name{
                    prefix ? Utf16(prefix) : Korv::CUnicodeString(u"xmlns"), XmlnsNamespaceUri, {}, true};
                name.qualifiedName = m_map.GetAttributeName(name.localName, name.uri);
                return name;
            });
    }

    Korv::CPtr<CParsingContext> m_context;
    const CXMLNamespacesMap& m_map;
    const XmlPlatform::CSaxReader* m_reader = nullptr;
    // Three caches, because equal keys can mean different names: in the map's default namespace an
    // element "b" is named "b" but an attribute "b" has no name, and declarations are looked up by
    // prefix.
    CNameCache m_names;
    CNameCache m_attributeNames;
    CNameCache m_declarationNames;
    CParserAttributes m_attributes; // reused from tag to tag
    XmlPlatform::CStartTag m_tag;   // the converted tag for the collecting writer
    Korv::CArray<Korv::CPtr<IXMLParserContentHandler>> m_handlers;
    // Runs parallel to m_handlers: the depth of the element each handler was pushed for.
    Korv::CArray<int> m_depths;
    // Counts all open elements, collected ones included, while m_collectDepth counts only those of
    // the collected subtree and is 0 outside one.
    int m_elementDepth = 0;
    int m_collectDepth = 0;
    // Declared before the builder, so that when an exception ends a parse midway the builder is
    // destroyed first.
    std::unique_ptr<CXMLMemoryDocument> m_collected;
    std::unique_ptr<XmlPlatform::CDomBuilder> m_collector;
};
} // namespace

// ---- CXMLParser

CXMLParser::CXMLParser(IXMLParserContentHandler* firstHandler, const CXMLNamespacesMap* map)
    : m_firstHandler(firstHandler), m_map(map)
{
    KORV_ASSERT(firstHandler && map);
}

void CXMLParser::Parse(Korv::CBaseFile& input)
{
    CXMLParserImpl impl(m_firstHandler.Get(), *m_map);
    XmlPlatform::CSaxReader reader(impl);
    // The reader needs its sink when constructed, so the sink learns of the reader afterwards.
    // Name conversion dereferences this pointer, hence it must be set before the first Push.
    impl.SetReader(reader);
    auto fail = [&](const Korv::CUnicodeString& message)
    { throw CXMLParserException(input.GetFileName(), reader.GetLine(), reader.GetColumn(), message); };
    try
    {
        // Allocated inside the try block, so running out of memory here is also turned into the
        // memory exception below.
        std::vector<char> buffer(XmlPlatform::readChunkSize);
        for (;;)
        {
            int n = input.Read(buffer.data(), static_cast<int>(buffer.size()));
            // Updated before the chunk is parsed, so handlers see the progress as of the chunk's
            // end.
            impl.UpdateProgress(input);
            if (n <= 0)
                break;
            reader.Push(buffer.data(), n);
        }
        reader.Finish();
    }
    catch (const XmlPlatform::CSyntaxError& e)
    {
        // A syntax error brings its own position; other failures are reported at the place the
        // reader has reached.
        throw CXMLParserException(input.GetFileName(), e.Line(), e.Column(), e.GetMessageText());
    }
    catch (const Korv::CException& e)
    {
        // What a handler or the input raised ends the parse with its message, except a cancel
        // and out-of-memory, which keep their kind.
        switch (ExceptionToHResult(e))
        {
        case Korv::E_ABORT:
            Korv::ThrowUserException();
        case Korv::E_OUTOFMEMORY:
            throw;
        default:
            fail(e.GetMessageText());
        }
    }
    catch (const std::bad_alloc&)
    {
        // Caught ahead of std::exception, its base class, which would otherwise report it as a
        // parse error.
        Korv::ThrowMemoryException();
    }
    catch (const std::exception& e)
    {
        fail(Korv::CUnicodeString::FromUtf8(e.what()));
    }
}
