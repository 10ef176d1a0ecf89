#include "oxml/oxmlmarkuppreprocessor.h"

#include "general/progresscallbacks.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/packagefiles.h"

#include <xmlplatform/dom.h>
#include <xmlplatform/saxreader.h>
#include <xmltools/xmlcommonimpl.h>

#include <quillex/errors.h>

#include <algorithm>
#include <optional>

namespace OXml
{
namespace
{
[[noreturn]] void Corrupt()
{
    Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT, {}, {}, {});
}

// Asked for every element: held as strings, so that most comparisons stop at the length.
const Korv::CUnicodeString& MarkupCompatibilityUri()
{
    static const Korv::CUnicodeString uri(MarkupCompatibilityNamespaceUri);
    return uri;
}

const Korv::CUnicodeString& XmlnsUri()
{
    static const Korv::CUnicodeString uri(XmlnsNamespaceUri);
    return uri;
}

// An element's namespace name and local name, as the map's GetElementNamespaceUri and
// GetXmlLocalName give them, referred to rather than copied: both are asked for at every tag.
class CElementName
{
public:
    CElementName(const CXMLNamespacesMap& map, const Korv::CUnicodeString& qualifiedName)
    {
        const int colon = qualifiedName.Find(u':');
        if (colon < 0)
        {
            m_uri = &map.GetDefaultNamespaceUri();
            m_local = &qualifiedName;
            return;
        }
        m_uri = colon == 0 ? &map.GetDefaultNamespaceUri() : &map.GetNamespaceUri(qualifiedName.Left(colon));
        m_ownLocal = qualifiedName.Mid(colon + 1);
        m_local = &m_ownLocal;
    }
    CElementName(const CElementName&) = delete;
    CElementName& operator=(const CElementName&) = delete;

    const Korv::CUnicodeString& Uri() const { return *m_uri; }
    const Korv::CUnicodeString& Local() const { return *m_local; }

private:
    const Korv::CUnicodeString* m_uri;
    const Korv::CUnicodeString* m_local;
    Korv::CUnicodeString m_ownLocal;
};

bool Contains(const std::vector<Korv::CUnicodeString>& list, const Korv::CUnicodeString& value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Items of an mc: list; runs of spaces give no empty items.
Korv::CArray<Korv::CUnicodeString> SplitList(const Korv::CUnicodeString& value)
{
    Korv::CArray<Korv::CUnicodeString> items;
    Korv::SplitStringsByDelimiter(items, value, u" ", true);
    return items;
}
} // namespace

TMarkupAction GetAlternateContentAction(const Korv::CUnicodeString& localName)
{
    if (localName == u"AlternateContent" || localName == u"Fallback")
        return actionUnwrap;
    if (localName == u"Choice")
        return actionSkip;
    Corrupt();
}

TMarkupAction CMarkupPreprocessor::ProcessStartElement(const Korv::CUnicodeString& namespaceUri,
                                                       const Korv::CUnicodeString& localName,
                                                       CXMLAttributesBase& attributes)
{
    std::vector<int> removed;
    const TMarkupAction action = DecideStartElement(namespaceUri, localName, attributes, removed);
    for (auto i = removed.rbegin(); i != removed.rend(); ++i)
        attributes.RemoveAttributeAt(*i);
    return action;
}

TMarkupAction CMarkupPreprocessor::DecideStartElement(const Korv::CUnicodeString& namespaceUri,
                                                      const Korv::CUnicodeString& localName,
                                                      const CXMLAttributesBase& attributes, std::vector<int>& removed)
{
    removed.clear();
    m_states.emplace_back();
    // Each attribute's namespace is asked for once. Declarations and mc: attributes have one, so
    // an element whose attributes have none declares nothing and loses nothing.
    const int count = attributes.GetCount();
    m_attributeUris.resize(static_cast<size_t>(count));
    bool anyNamespace = false;
    for (int i = 0; i < count; ++i)
    {
        Korv::CUnicodeString& uri = m_attributeUris[static_cast<size_t>(i)];
        uri = attributes.GetNamespaceUri(i);
        anyNamespace = anyNamespace || !uri.IsEmpty();
    }
    if (anyNamespace)
    {
        CElementState& state = m_states.back();
        ReadDeclarations(state, attributes);
        state.holdsLists = !state.ignorable.empty() || !state.processContent.empty() || !state.mustUnderstand.empty();
        m_statesWithLists += state.holdsLists ? 1 : 0;
    }

    if (namespaceUri == MarkupCompatibilityUri())
        return GetAlternateContentAction(localName);
    const TMarkupAction action = DecideElement(namespaceUri, localName);
    if (action == actionKeep && anyNamespace)
        for (int i = 0; i < count; ++i)
            if (const Korv::CUnicodeString& uri = m_attributeUris[static_cast<size_t>(i)];
                uri == MarkupCompatibilityUri() || IsIgnorable(uri))
                removed.push_back(i);
    return action;
}

void CMarkupPreprocessor::Pop()
{
    if (m_states.empty())
        KORV_INTERNAL_ERROR();
    m_statesWithLists -= m_states.back().holdsLists ? 1 : 0;
    m_states.pop_back();
}

void CMarkupPreprocessor::ReadDeclarations(CElementState& state, const CXMLAttributesBase& attributes)
{
    const int count = attributes.GetCount();
    for (int i = 0; i < count; ++i)
        if (m_attributeUris[static_cast<size_t>(i)] == XmlnsUri() && !(attributes.GetLocalName(i) == u"xmlns"))
        {
            const Korv::CUnicodeString prefix = attributes.GetLocalName(i);
            auto same = std::find_if(state.prefixes.begin(), state.prefixes.end(),
                                     [&](const auto& entry) { return entry.first == prefix; });
            if (same != state.prefixes.end())
                same->second = attributes.GetValue(i);
            else
                state.prefixes.emplace_back(prefix, attributes.GetValue(i));
        }
    for (int i = 0; i < count; ++i)
    {
        if (!(m_attributeUris[static_cast<size_t>(i)] == MarkupCompatibilityUri()))
            continue;
        const Korv::CUnicodeString name = attributes.GetLocalName(i);
        const Korv::CArray<Korv::CUnicodeString> items = SplitList(attributes.GetValue(i));
        if (name == u"Ignorable" || name == u"MustUnderstand")
        {
            std::vector<Korv::CUnicodeString>& list = name == u"Ignorable" ? state.ignorable : state.mustUnderstand;
            list.clear();
            for (int k = 0; k < items.GetSize(); ++k)
                list.push_back(ResolvePrefix(items[k]));
        }
        else if (name == u"ProcessContent")
        {
            state.processContent.clear();
            for (int k = 0; k < items.GetSize(); ++k)
            {
                const Korv::CUnicodeString& item = items[k];
                const int first = item.Find(u':');
                if (first < 0)
                    Corrupt();
                const int last = item.ReverseFind(u':');
                state.processContent.emplace_back(ResolvePrefix(item.Left(first)), item.Mid(last + 1));
            }
        }
        else if (!(name == u"PreserveElements") && !(name == u"PreserveAttributes"))
            Corrupt();
    }
}

Korv::CUnicodeString CMarkupPreprocessor::ResolvePrefix(const Korv::CUnicodeString& prefix) const
{
    for (auto state = m_states.rbegin(); state != m_states.rend(); ++state)
        for (const auto& [declared, uri] : state->prefixes)
            if (declared == prefix)
                return uri;
    Corrupt();
}

bool CMarkupPreprocessor::IsIgnorable(const Korv::CUnicodeString& namespaceUri) const
{
    if (m_statesWithLists == 0)
        return false;
    return std::any_of(m_states.begin(), m_states.end(),
                       [&](const CElementState& state) { return Contains(state.ignorable, namespaceUri); });
}

TMarkupAction CMarkupPreprocessor::DecideElement(const Korv::CUnicodeString& namespaceUri,
                                                 const Korv::CUnicodeString& localName) const
{
    if (m_statesWithLists == 0)
        return actionKeep;
    for (const CElementState& state : m_states)
        if (Contains(state.mustUnderstand, namespaceUri))
            Korv::GenerateCheck(Quillex::ERR_QLX_UNSUPPORTED_FILE_FORMAT, {}, {}, {});
    if (!IsIgnorable(namespaceUri))
        return actionKeep;
    for (const CElementState& state : m_states)
        for (const auto& [uri, name] : state.processContent)
            if (uri == namespaceUri && name == localName)
                return actionUnwrap;
    return actionSkip;
}

void PreprocessDocument(const CXMLElement& element)
{
    Korv::CPtr<CMarkupPreprocessor> preprocessor(new CMarkupPreprocessor);
    PreprocessDocument(element, *preprocessor);
}

void PreprocessDocument(const CXMLElement& element, CMarkupPreprocessor& preprocessor)
{
    if (!element.GetParent().IsEmpty())
        KORV_INTERNAL_ERROR();
    struct CWalker
    {
        CMarkupPreprocessor& preprocessor;
        void Process(CXMLElement element)
        {
            QlxUtils::CCancelScope::Poll();
            const TMarkupAction action =
                preprocessor.ProcessStartElement(element.GetNamespaceUri(), element.GetLocalName(), element);
            if (action != actionSkip)
            {
                CXMLElement child = element.GetFirstChildElement();
                while (!child.IsEmpty())
                {
                    const CXMLElement previous = child.GetPreviousSiblingElement();
                    Process(child);
                    if (!child.GetParent().IsEmpty())
                        child = child.GetNextSiblingElement();
                    else
                        child = previous.IsEmpty() ? element.GetFirstChildElement() : previous.GetNextSiblingElement();
                }
            }
            if (action == actionUnwrap)
                for (CXMLElement last = element.GetLastChildElement(); !last.IsEmpty();
                     last = element.GetLastChildElement())
                {
                    last.Remove();
                    element.InsertAfter(last);
                }
            if (action != actionKeep)
            {
                if (element.GetParent().IsEmpty())
                    Corrupt(); // a document element can be neither skipped nor unwrapped
                element.Remove();
            }
            preprocessor.Pop();
        }
    };
    CWalker{preprocessor}.Process(element);
}

void CParserPreprocessor::CParsingContextWrapper::SetRealContext(IParsingContext* context)
{
    if (!context)
        KORV_INTERNAL_ERROR();
    m_real = context;
}

const IParsingContext& CParserPreprocessor::CParsingContextWrapper::Real() const
{
    if (!m_real)
        KORV_INTERNAL_ERROR();
    return *m_real;
}

bool CParserPreprocessor::CParsingContextWrapper::IsCurrentPath(const Korv::CUnicodeString& path) const
{
    Real();
    const int length = path.Length();
    const int start = m_path.Length() - length;
    if (start < 0 || m_path.Std().compare(static_cast<size_t>(start), static_cast<size_t>(length), path.Std()) != 0)
        return false;
    return (length > 0 && path[0] == u'/') || (start > 0 && m_path[start - 1] == u'/');
}

bool CParserPreprocessor::CParsingContextWrapper::IsRootLevel() const
{
    Real();
    return m_path.IsEmpty();
}

int CParserPreprocessor::CParsingContextWrapper::GetProgress() const
{
    return Real().GetProgress();
}

void CParserPreprocessor::CParsingContextWrapper::Enter(const Korv::CUnicodeString& qualifiedName)
{
    m_path += u"/";
    m_path += qualifiedName;
}

void CParserPreprocessor::CParsingContextWrapper::Leave(const Korv::CUnicodeString& qualifiedName)
{
    const int cut = qualifiedName.Length() + 1;
    if (m_path.Length() < cut)
        KORV_INTERNAL_ERROR();
    m_path.Std().resize(static_cast<size_t>(m_path.Length() - cut));
}

CParserPreprocessor::CParserPreprocessor(IXMLParserContentHandler* inner, const CXMLNamespacesMap* map,
                                         CMarkupPreprocessor* preprocessor, const Korv::CUnicodeString& startingPath)
    : m_inner(inner), m_map(map), m_preprocessor(preprocessor ? preprocessor : new CMarkupPreprocessor),
      m_context(new CParsingContextWrapper(startingPath))
{
    if (!inner || !map)
        KORV_INTERNAL_ERROR();
}

void CParserPreprocessor::SetParsingContext(IParsingContext* context)
{
    m_context->SetRealContext(context);
    m_inner->SetParsingContext(m_context.Get());
}

void CParserPreprocessor::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                       IElementParsingControl& control)
{
    const CElementName name(*m_map, qualifiedName);
    StartCore(name.Uri(), name.Local(), qualifiedName, attributes, control);
}

void CParserPreprocessor::Characters(const Korv::CUnicodeString& text)
{
    m_inner->Characters(text);
}

void CParserPreprocessor::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    const CElementName name(*m_map, qualifiedName);
    EndCore(name.Uri(), name.Local(), qualifiedName);
}

void CParserPreprocessor::ProcessCollectedElement(const CXMLElement& element)
{
    PreprocessDocument(element, *m_preprocessor);
    m_inner->ProcessCollectedElement(element);
}

void CParserPreprocessor::StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                                              CXMLAttributesBase& attributes, IElementParsingControl& control)
{
    StartCore(uri, localName, {}, attributes, control);
}

void CParserPreprocessor::EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri)
{
    EndCore(uri, localName, {});
}

void CParserPreprocessor::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    m_inner->ProcessingInstruction(target, data);
}

void CParserPreprocessor::StartCore(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                                    const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                    IElementParsingControl& control)
{
    const TMarkupAction action = m_preprocessor->DecideStartElement(namespaceUri, localName, attributes, m_removed);
    // Only an element that loses attributes is handed a copy without them.
    std::optional<CXMLAttributes> reduced;
    if (action == actionKeep && !m_removed.empty())
    {
        reduced.emplace(m_map);
        reduced->CopyFrom(attributes);
        for (auto i = m_removed.rbegin(); i != m_removed.rend(); ++i)
            reduced->RemoveAttributeAt(*i);
    }
    CXMLAttributesBase& copy = reduced ? *reduced : attributes;
    switch (action)
    {
    case actionSkip:
        control.SetSkipElement(true);
        break;
    case actionUnwrap:
        break;
    case actionKeep:
        if (qualifiedName.IsEmpty())
            m_inner->StartUnknownElement(localName, namespaceUri, copy, control);
        else
            m_inner->StartElement(qualifiedName, copy, control);
        if (IXMLParserContentHandler* child = control.GetChildHandler())
            control.SetChildHandler(new CParserPreprocessor(child, m_map, m_preprocessor.Get(), m_context->GetPath()));
        break;
    default:
        KORV_INTERNAL_ERROR();
    }
    if (control.IsSkipElement() || control.IsCollectElement() || control.GetChildHandler())
    {
        // Whoever takes the subtree gets its end tag, not this handler.
        m_preprocessor->Pop();
        return;
    }
    if (action == actionKeep)
        m_context->Enter(qualifiedName);
    m_delivered.push_back(action == actionKeep);
}

void CParserPreprocessor::EndCore(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                                  const Korv::CUnicodeString& qualifiedName)
{
    if (m_delivered.empty())
        KORV_INTERNAL_ERROR();
    if (m_delivered.back())
    {
        if (qualifiedName.IsEmpty())
            m_inner->EndUnknownElement(localName, namespaceUri);
        else
            m_inner->EndElement(qualifiedName);
        m_context->Leave(qualifiedName);
    }
    m_preprocessor->Pop();
    m_delivered.pop_back();
}

COXmlParser::COXmlParser(IXMLParserContentHandler* handler, const CXMLNamespacesMap* map)
    : m_map(map)
{
    if (!handler || !map)
        KORV_INTERNAL_ERROR();
    m_first = new CParserPreprocessor(handler, map, nullptr, {});
}

void COXmlParser::Parse(Korv::CBaseFile& input)
{
    // Every block read asks whether to go on, also while a handler collects a large element whole.
    QlxUtils::CProgressFile asking(input);
    ParseKeepingErrors(m_first.Get(), m_map, asking);
}

void COXmlParser::ParsePart(const Korv::CUnicodeString& path)
{
    const Korv::CString bytes = ReadPartFile(path);
    Korv::CMemoryFile input;
    input.Attach(bytes.Str(), bytes.Length());
    Parse(input);
}

COXmlFileDocument::COXmlFileDocument(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map, bool allowMissing)
    : CXMLBaseDocument(map), m_path(path)
{
    Korv::CString bytes;
    try
    {
        bytes = ReadPartFile(path);
    }
    catch (const Korv::CFileException& e)
    {
        // A part whose entry turns out damaged is missing, as a part never there is.
        if (e.Kind() != Korv::CFileException::fileNotFound || PartFolderExists(path))
            ThrowXmlError(); // there, but not readable
        if (allowMissing)
            return;
        throw;
    }
    try
    {
        m_dom->Load(bytes.Str(), static_cast<size_t>(bytes.Length()), false);
    }
    catch (const XmlPlatform::CSyntaxError&)
    {
        ThrowXmlError();
    }
    const CXMLElement root = GetRoot();
    if (!root.IsEmpty())
        PreprocessDocument(root);
}

void COXmlFileDocument::Save()
{
    WritePartFile(m_path, Korv::CString(m_dom->Save()));
}
} // namespace OXml
