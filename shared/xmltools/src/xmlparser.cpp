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

void CXMLParserDefaultContentHandler::ProcessCollectedElement(const CXMLElement&)
{
    KORV_INTERNAL_ERROR();
}

IParsingContext* CXMLParserDefaultContentHandler::GetParsingContext() const
{
    KORV_ASSERT(m_context);
    return m_context.Get();
}

namespace
{
constexpr int maxHandlersPerElement = 64;

class CParsingContext : public IParsingContext, public virtual Korv::CFastObject
{
public:
    bool IsCurrentPath(const Korv::CUnicodeString& path) const override
    {
        KORV_ASSERT(!path.IsEmpty());
        int n = path.Length();
        for (int i = m_names.GetSize() - 1; i >= 0; --i)
        {
            const Korv::CUnicodeString& name = m_names[i];
            int b = name.Length();
            if (n < b || std::u16string_view(path).substr(
                             static_cast<size_t>(n - b), static_cast<size_t>(b)) != std::u16string_view(name))
                return false;
            if (n == b)
                return true;
            if (path[n - b - 1] != u'/')
                return false;
            n -= b + 1;
        }
        return false;
    }
    bool IsRootLevel() const override { return m_names.IsEmpty(); }
    int GetProgress() const override { return m_progress; }

    void SetProgress(int progress) { m_progress = progress; }
    void PushElementName(const Korv::CUnicodeString& name) { m_names.Add(name); }
    void PopElementName()
    {
        KORV_ASSERT(!m_names.IsEmpty());
        m_names.RemoveAt(m_names.GetSize() - 1);
    }

private:
    int m_progress = 0;
    Korv::CArray<Korv::CUnicodeString> m_names;
};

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
class CXMLParserImpl : public XmlPlatform::IEventSink
{
public:
    CXMLParserImpl(IXMLParserContentHandler* first, const CXMLNamespacesMap& map)
        : m_context(new CParsingContext()), m_map(map), m_attributes(&map)
    {
        Push(first, 0);
        first->SetParsingContext(m_context.Get());
    }

    void UpdateProgress(const Korv::CBaseFile& input)
    {
        std::int64_t length = input.GetLength();
        if (length <= 0)
            return;
        std::int64_t percent = input.GetPosition() * 100 / length;
        m_context->SetProgress(static_cast<int>(percent < 0 ? 0 : percent > 100 ? 100 : percent));
    }

    void StartElement(const XmlPlatform::CStartTag& tag) override
    {
        ++m_elementDepth;
        if (m_collectDepth > 0)
        {
            m_collector->StartElement(tag);
            ++m_collectDepth;
            return;
        }
        Korv::CUnicodeString name = m_map.GetElementName(tag.localName, tag.uri);
        for (const XmlPlatform::CNamespaceDecl& d : tag.namespaces)
            m_attributes.AddAttribute(XmlnsNamespaceUri,
                                      d.prefix.IsEmpty() ? Korv::CUnicodeString(u"xmlns") : d.prefix, d.uri);
        for (const XmlPlatform::CAttribute& a : tag.attributes)
            if (!(a.uri == XmlnsNamespaceUri))
                m_attributes.AddAttribute(a.uri, a.localName, a.value);

        bool collect = false;
        for (int pass = 0;; ++pass)
        {
            // Handlers that keep handing the same tag on to each other would never end.
            KORV_ASSERT(pass < maxHandlersPerElement);
            CElementParsingControl control;
            IXMLParserContentHandler& top = Top();
            if (!name.IsEmpty())
                top.StartElement(name, m_attributes, control);
            else
                top.StartUnknownElement(tag.localName, tag.uri, m_attributes, control);
            Korv::CPtr<IXMLParserContentHandler> pushed;
            if (control.IsSkipElement())
                pushed = new CXMLParserDefaultContentHandler();
            else
                pushed = control.GetChildHandler();
            collect = control.IsCollectElement();
            if (!pushed)
                break;
            pushed->SetParsingContext(m_context.Get());
            Push(pushed.Get(), m_elementDepth);
            if (collect)
                break; // the pushed handler receives the collected element instead
        }

        if (collect)
        {
            m_collected = std::make_unique<CXMLMemoryDocument>(&m_map);
            m_collector = std::make_unique<XmlPlatform::CDomBuilder>(m_collected->GetDom(),
                                                                     XmlPlatform::CDomBuilder::asRoot);
            m_collector->StartElement(tag);
            m_collectDepth = 1;
        }
        else
            m_context->PushElementName(name);
        m_attributes.RemoveAll();
    }

    void EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                    const Korv::CUnicodeString& qualifiedName) override
    {
        if (m_collectDepth > 0)
        {
            m_collector->EndElement(uri, localName, qualifiedName);
            if (--m_collectDepth == 0)
            {
                KORV_ASSERT(m_collector->IsComplete());
                CXMLElement element = m_collected->GetRoot();
                KORV_ASSERT(!element.IsEmpty());
                m_collector.reset();
                m_collected.reset(); // the element keeps its DOM alive
                Top().ProcessCollectedElement(element);
            }
        }
        else
        {
            Korv::CUnicodeString name = m_map.GetElementName(localName, uri);
            if (!name.IsEmpty())
                Top().EndElement(name);
            else
                Top().EndUnknownElement(localName, uri);
            m_context->PopElementName();
        }
        --m_elementDepth;
        while (m_elementDepth < m_depths.Last())
            Pop();
    }

    void Characters(const Korv::CUnicodeString& text) override
    {
        if (m_collectDepth > 0)
            m_collector->Characters(text);
        else
            Top().Characters(text);
    }

    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override
    {
        if (m_collectDepth > 0)
            m_collector->ProcessingInstruction(target, data);
        else
            Top().ProcessingInstruction(target, data);
    }

private:
    IXMLParserContentHandler& Top()
    {
        KORV_ASSERT(!m_handlers.IsEmpty());
        return *m_handlers.Last();
    }

    void Push(IXMLParserContentHandler* handler, int depth)
    {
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

    Korv::CPtr<CParsingContext> m_context;
    const CXMLNamespacesMap& m_map;
    CXMLAttributes m_attributes; // reused from tag to tag
    Korv::CArray<Korv::CPtr<IXMLParserContentHandler>> m_handlers;
    Korv::CArray<int> m_depths;
    int m_elementDepth = 0;
    int m_collectDepth = 0;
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
    auto fail = [&](const Korv::CUnicodeString& message)
    { throw CXMLParserException(input.GetFileName(), reader.GetLine(), reader.GetColumn(), message); };
    try
    {
        std::vector<char> buffer(XmlPlatform::readChunkSize);
        for (;;)
        {
            int n = input.Read(buffer.data(), static_cast<int>(buffer.size()));
            impl.UpdateProgress(input);
            if (n <= 0)
                break;
            reader.Push(buffer.data(), n);
        }
        reader.Finish();
    }
    catch (const XmlPlatform::CSyntaxError& e)
    {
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
        Korv::ThrowMemoryException();
    }
    catch (const std::exception& e)
    {
        fail(Korv::CUnicodeString::FromUtf8(e.what()));
    }
}
