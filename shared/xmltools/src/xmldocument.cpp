/*
 * Creates DOM documents that know the prefixes of a namespaces map, loads them from text or a
 * file, and saves them. Elements handed out carry the document's map, so names and paths on them
 * are resolved with the same prefixes. Syntax errors from the parser reach callers as the general
 * XML error.
 */
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmldocument.h>

#include <korv/file.h>
#include <xmlplatform/saxreader.h>

#include <filesystem>
#include <system_error>

namespace
{
std::filesystem::path ToPath(const Korv::CUnicodeString& path)
{
    return std::filesystem::path(path.ToUtf8());
}
} // namespace

Korv::CPtr<XmlPlatform::CDomDocument> CreateXmlDomDocument(const CXMLNamespacesMap* map)
{
    Korv::CPtr<XmlPlatform::CDomDocument> dom(new XmlPlatform::CDomDocument());
    if (map)
    {
        // XPath 1.0 takes a name without a prefix as one in no namespace, so the default namespace
        // needs a prefix here. It must stay the def that CXMLElement::MakeXPath writes.
        std::vector<XmlPlatform::CNamespaceDecl> selection;
        if (!map->GetDefaultNamespaceUri().IsEmpty())
            selection.push_back({u"def", map->GetDefaultNamespaceUri()});
        // xml and xmlns are reserved prefixes with fixed meanings, so they are not declared.
        for (const CXMLNamespace& ns : map->GetNamespaces())
            if (!(ns.prefix == u"xml") && !(ns.prefix == u"xmlns"))
                selection.push_back({ns.prefix, ns.uri});
        dom->SetSelectionNamespaces(std::move(selection));
    }
    return dom;
}

// ---- CXMLBaseDocument

CXMLBaseDocument::CXMLBaseDocument(const CXMLNamespacesMap* map)
    : m_dom(CreateXmlDomDocument(map)), m_map(map)
{
    KORV_ASSERT(m_dom);
}

CXMLBaseDocument::~CXMLBaseDocument() = default;

CXMLElement CXMLBaseDocument::GetRoot() const
{
    return CXMLElement(m_dom->GetRoot(), m_map);
}

// The map supplies the namespace of the name, so a document made without one cannot use this.
CXMLElement CXMLBaseDocument::CreateRoot(const Korv::CUnicodeString& qualifiedName)
{
    KORV_ASSERT(m_map);
    XmlPlatform::CDomElement root =
        m_dom->CreateElement(qualifiedName, m_map->GetElementNamespaceUri(qualifiedName));
    m_dom->SetRoot(root);
    CXMLElement result = GetRoot();
    KORV_ASSERT(!result.IsEmpty());
    return result;
}

void CXMLBaseDocument::CreateRoot(const Korv::CUnicodeString& qualifiedName, CXMLElement& root)
{
    root = CreateRoot(qualifiedName);
}

CXMLElement CXMLBaseDocument::LoadXml(const Korv::CUnicodeString& text)
{
    std::string utf8 = text.ToUtf8();
    try
    {
        m_dom->Load(utf8.data(), utf8.size(), true);
    }
    catch (const XmlPlatform::CSyntaxError&)
    {
        ThrowXmlError();
    }
    return GetRoot();
}

// ---- CXMLMemoryDocument

CXMLMemoryDocument::CXMLMemoryDocument(const CXMLNamespacesMap* map) : CXMLBaseDocument(map) {}

// ---- CXMLFileDocument

CXMLFileDocument::CXMLFileDocument(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map,
                                   bool allowMissing)
    : CXMLBaseDocument(map), m_path(path)
{
    std::error_code ec;
    if (!std::filesystem::exists(ToPath(path), ec))
    {
        // Nothing is loaded then; CreateRoot or LoadXml can fill the document, and Save creates
        // the file.
        if (allowMissing)
            return;
        Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, ENOENT);
    }
    try
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        Korv::CString bytes = file.ReadAll();
        m_dom->Load(bytes.Str(), static_cast<size_t>(bytes.Length()), false);
    }
    catch (const XmlPlatform::CSyntaxError&)
    {
        ThrowXmlError();
    }
    catch (const Korv::CFileException&)
    {
        ThrowXmlError(); // there, but not readable
    }
}

CXMLFileDocument::~CXMLFileDocument() = default;

void CXMLFileDocument::Save()
{
    MakeFolderOfPath(m_path);
    // Made before the file is opened, so an error here leaves an existing file as it was.
    std::string text = m_dom->Save();
    Korv::CFile file(m_path, Korv::CFile::modeCreateWrite);
    file.Write(text.data(), static_cast<int>(text.size()));
    file.Close();
}
