#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlwriter.h>

#include <xmlplatform/dom.h>
#include <xmlplatform/streamwriter.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <unistd.h>
#include <system_error>

namespace
{
// Forwards a copied element to the writer's output. At the copied element's own start tag, the
// declarations that repeat the map's (already made on the document element) are left out.
class CCopySink : public XmlPlatform::IEventSink
{
public:
    CCopySink(XmlPlatform::IEventSink& target, const CXMLNamespacesMap& map, bool reconcile)
        : m_target(target), m_map(map), m_reconcile(reconcile)
    {
    }

    void StartElement(const XmlPlatform::CStartTag& tag) override
    {
        if (m_reconcile && m_depth == 0)
        {
            XmlPlatform::CStartTag reduced = tag;
            std::erase_if(reduced.namespaces,
                          [&](const XmlPlatform::CNamespaceDecl& d) { return IsMapDeclaration(d); });
            // Inside, the map's default namespace is in scope: an element without a namespace
            // must say so, or it would read as one of the map's default namespace.
            if (reduced.uri.IsEmpty() && !m_map.GetDefaultNamespaceUri().IsEmpty() &&
                std::none_of(reduced.namespaces.begin(), reduced.namespaces.end(),
                             [](const XmlPlatform::CNamespaceDecl& d) { return d.prefix.IsEmpty(); }))
                reduced.namespaces.insert(reduced.namespaces.begin(),
                                          {Korv::CUnicodeString(), Korv::CUnicodeString()});
            m_target.StartElement(reduced);
        }
        else
            m_target.StartElement(tag);
        ++m_depth;
    }
    void EndElement(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                    const Korv::CUnicodeString& qualifiedName) override
    {
        --m_depth;
        m_target.EndElement(uri, localName, qualifiedName);
    }
    void Characters(const Korv::CUnicodeString& text) override { m_target.Characters(text); }
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override
    {
        m_target.ProcessingInstruction(target, data);
    }

private:
    bool IsMapDeclaration(const XmlPlatform::CNamespaceDecl& d) const
    {
        if (d.prefix.IsEmpty())
            return d.uri == m_map.GetDefaultNamespaceUri();
        for (const CXMLNamespace& ns : m_map.GetNamespaces())
            if (ns.prefix == d.prefix)
                return ns.uri == d.uri;
        return false;
    }

    XmlPlatform::IEventSink& m_target;
    const CXMLNamespacesMap& m_map;
    bool m_reconcile;
    int m_depth = 0;
};

const CXMLAttributes& NoAttributes()
{
    static const CXMLAttributes none(&DefaultNamespacesMap());
    return none;
}
} // namespace

// ---- CXMLWriter

CXMLWriter::CXMLWriter(const CXMLNamespacesMap* map) : m_map(map), m_document(map)
{
    KORV_ASSERT(map);
}

CXMLWriter::~CXMLWriter() = default;

XmlPlatform::IEventSink& CXMLWriter::Output() const
{
    KORV_ASSERT(m_output);
    return *m_output;
}

void CXMLWriter::StartElement(const Korv::CUnicodeString& qualifiedName)
{
    StartElement(qualifiedName, NoAttributes());
}

void CXMLWriter::StartElement(const Korv::CUnicodeString& qualifiedName, const CXMLAttributesBase& attributes)
{
    // The tag's strings are assigned in place, not cleared, so that their room serves the next tag.
    XmlPlatform::CStartTag& tag = m_tag;
    tag.namespaces.clear();
    if (m_openElements == 0)
    {
        if (!m_map->GetDefaultNamespaceUri().IsEmpty())
            tag.namespaces.push_back({Korv::CUnicodeString(), m_map->GetDefaultNamespaceUri()});
        for (const CXMLNamespace& ns : m_map->GetNamespaces())
            if (!(ns.prefix == u"xml") && !(ns.prefix == u"xmlns"))
                tag.namespaces.push_back({ns.prefix, ns.uri});
    }
    // A list in memory is read in place; any other is read through copies.
    const auto* list = dynamic_cast<const CXMLAttributes*>(&attributes);
    Korv::CUnicodeString uriCopy, localCopy, valueCopy;
    size_t count = 0;
    for (int i = 0, n = attributes.GetCount(); i < n; ++i)
    {
        const Korv::CUnicodeString& uri =
            list ? list->NamespaceUriAt(i) : (uriCopy = attributes.GetNamespaceUri(i));
        // An unknown namespace has no name below, and is dropped there.
        if (uri == XmlnsNamespaceUri)
            continue;
        const Korv::CUnicodeString& local =
            list ? list->LocalNameAt(i) : (localCopy = attributes.GetLocalName(i));
        // The bare "xmlns" declares the default namespace: only the map's declarations may.
        if (uri.IsEmpty() && local == u"xmlns")
            continue;
        if (count == tag.attributes.size())
            tag.attributes.emplace_back();
        XmlPlatform::CAttribute& slot = tag.attributes[count];
        // Named in this writer's prefixes, which are the ones declared; an attribute in the
        // default namespace has no such name and is dropped like one of an unknown namespace.
        if (const int known = list && list->GetNamespacesMap() == m_map ? list->KnownNamespaceAt(i) : -1;
            known >= 0)
        {
            // The list knows the namespace's place in this writer's map: no search for its prefix.
            std::u16string& name = slot.qualifiedName.Std();
            name = m_map->GetNamespaces()[known].prefix.Std();
            name += u':';
            name += local.Std();
        }
        else if (!m_map->FormAttributeName(local, uri, slot.qualifiedName))
            continue;
        slot.uri = uri;
        slot.localName = local;
        const Korv::CUnicodeString& value = list ? list->ValueAt(i) : (valueCopy = attributes.GetValue(i));
        slot.value = HasInvalidXmlChars(value) ? ReplaceInvalidXmlChars(value) : value;
        ++count;
    }
    tag.attributes.resize(count);
    std::u16string_view uri, local;
    m_map->SplitElementName(qualifiedName, uri, local);
    tag.uri.Std().assign(uri);
    tag.localName.Std().assign(local);
    tag.qualifiedName = qualifiedName;
    Output().StartElement(tag);
    ++m_openElements;
}

void CXMLWriter::Characters(const Korv::CUnicodeString& text)
{
    KORV_ASSERT(m_openElements > 0);
    if (HasInvalidXmlChars(text))
        Output().Characters(ReplaceInvalidXmlChars(text));
    else
        Output().Characters(text);
}

void CXMLWriter::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    KORV_ASSERT(m_openElements > 0);
    std::u16string_view uri, local;
    m_map->SplitElementName(qualifiedName, uri, local);
    m_endUri.Std().assign(uri);
    m_endLocalName.Std().assign(local);
    Output().EndElement(m_endUri, m_endLocalName, qualifiedName);
    --m_openElements;
}

void CXMLWriter::WriteTextElement(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& text)
{
    StartElement(qualifiedName);
    if (!text.IsEmpty())
        Characters(text);
    EndElement(qualifiedName);
}

namespace
{
void CopyElement(const CXMLElement& element, XmlPlatform::IEventSink& target, const CXMLNamespacesMap& map,
                 bool reconcile)
{
    KORV_ASSERT(!element.IsEmpty());
    CCopySink copy(target, map, reconcile);
    const XmlPlatform::CDomElement& source = element.GetDomElement();
    if (source.IsDocumentElement())
    {
        source.Walk(copy);
        return;
    }
    // Copied on its own first, so that it carries the declarations of the namespaces it uses.
    Korv::CPtr<XmlPlatform::CDomDocument> stage(new XmlPlatform::CDomDocument());
    source.CopyAsRootOf(*stage).Walk(copy);
}
} // namespace

void CXMLWriter::WriteElement(const CXMLElement& element)
{
    CopyElement(element, Output(), *m_map, m_openElements > 0);
}

void CXMLWriter::RecordElement(const CXMLElement& element, XmlPlatform::CEventRecording& recording) const
{
    KORV_ASSERT(recording.IsEmpty());
    CopyElement(element, recording, *m_map, true);
    recording.MakeMarkup();
}

void CXMLWriter::WriteRecorded(const XmlPlatform::CEventRecording& recording)
{
    KORV_ASSERT(m_openElements > 0);
    Output().Replay(recording);
}

void CXMLWriter::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    Output().ProcessingInstruction(target, ReplaceInvalidXmlChars(data));
}

// ---- CXMLFileWriter

struct CXMLFileWriter::Output
{
    Korv::CFile file;
    std::unique_ptr<XmlPlatform::CStreamWriter> serializer;
    std::string native; // the file's path as the file system takes it, for the destructor
};

CXMLFileWriter::CXMLFileWriter(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map)
    : CXMLWriter(map), m_out(std::make_unique<Output>())
{
    MakeFolderOfPath(path);
    m_out->native = path.ToUtf8();
    m_out->file.Open(path, Korv::CFile::modeCreateWrite);
    try
    {
        m_out->serializer = std::make_unique<XmlPlatform::CStreamWriter>(m_out->file);
    }
    catch (...)
    {
        m_out->file.Close();
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(path.ToUtf8()), ec);
        throw;
    }
    SetOutput(m_out->serializer.get());
}

CXMLFileWriter::~CXMLFileWriter()
{
    SetOutput(nullptr);
    m_out->serializer.reset(); // drops what was not flushed
    if (!m_out->file.IsOpen())
        return;
    // Never closed: the export failed, so the file goes, without allocating, since memory may
    // be what ran out.
    m_out->file.Abort();
    ::unlink(m_out->native.c_str());
}

void CXMLFileWriter::Close()
{
    KORV_ASSERT(m_out->serializer);
    m_out->serializer->EndDocument();
    SetOutput(nullptr);
    m_out->serializer.reset();
    m_out->file.Close();
}

// ---- CXMLDOMWriter

struct CXMLDOMWriter::Output
{
    XmlPlatform::CDomElement target;
    std::unique_ptr<XmlPlatform::CDomBuilder> builder;
};

CXMLDOMWriter::CXMLDOMWriter(const CXMLElement& target, const CXMLNamespacesMap* map)
    : CXMLWriter(map), m_out(std::make_unique<Output>())
{
    KORV_ASSERT(!target.IsEmpty());
    m_out->target = target.GetDomElement();
    m_out->builder = std::make_unique<XmlPlatform::CDomBuilder>(*m_out->target.Document(),
                                                                XmlPlatform::CDomBuilder::detached);
    SetOutput(m_out->builder.get());
    // The wrapper carries the map's declarations, so the fragments inside resolve their prefixes.
    StartElement(u"temp");
}

CXMLDOMWriter::~CXMLDOMWriter() = default;

void CXMLDOMWriter::Close()
{
    KORV_ASSERT(m_out->builder);
    EndElement(u"temp");
    KORV_ASSERT(m_out->builder->IsComplete());
    XmlPlatform::CDomElement wrapper = m_out->builder->GetTop();
    SetOutput(nullptr);
    m_out->builder.reset();
    wrapper.MoveChildrenTo(m_out->target);
}

// ---- CXMLWriterElementScope

CXMLWriterElementScope::CXMLWriterElementScope(CXMLWriter& writer, const Korv::CUnicodeString& qualifiedName)
    : m_writer(writer), m_name(qualifiedName)
{
    m_writer.StartElement(m_name);
}

CXMLWriterElementScope::~CXMLWriterElementScope()
{
    try
    {
        m_writer.EndElement(m_name);
    }
    catch (const Korv::CException& e)
    {
        Korv::Warning(e);
    }
    catch (...)
    {
    }
}

bool NeedsSpacePreserve(const Korv::CUnicodeString& text)
{
    auto isSpace = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    return !text.IsEmpty() && (isSpace(text[0]) || isSpace(text.Last()));
}
