/*
 * Wraps a DOM element together with a namespaces map, so that callers use qualified names and
 * short paths where the DOM wants namespace names and XPath. Methods reach the node through
 * Element, which asserts that the wrapper is not empty. Searches turn the path into XPath with
 * MakeXPath, and the methods that add a named child or sibling first make a detached element in
 * the same document and then insert it. Text and attribute values lose the characters XML cannot
 * carry before they are stored.
 */
#include <xmltools/xmlcommonimpl.h>
#include <xmltools/xmlelement.h>

#include <korv/base.h>

using XmlPlatform::CDomElement;

// An empty wrapper may lack a map; one around an element may not, as names are resolved through
// it.
CXMLElement::CXMLElement(const CDomElement& element, const CXMLNamespacesMap* map)
    : m_element(element), m_map(map)
{
    KORV_ASSERT(element.IsNull() || map);
}

const CDomElement& CXMLElement::Element() const
{
    KORV_ASSERT(!m_element.IsNull());
    return m_element;
}

Korv::CUnicodeString CXMLElement::GetName() const
{
    const CDomElement& element = Element();
    return m_map->GetElementName(element.GetLocalName(), element.GetNamespaceUri());
}

Korv::CUnicodeString CXMLElement::GetLocalName() const
{
    return Element().GetLocalName();
}
Korv::CUnicodeString CXMLElement::GetNamespaceUri() const
{
    return Element().GetNamespaceUri();
}

CXMLElement CXMLElement::GetParent() const
{
    // The root element's parent is the document, which is no element, so the root gives an empty
    // wrapper just as a detached element does.
    switch (Element().GetParentKind())
    {
    case CDomElement::elementParent:
        return Wrap(m_element.GetParent());
    case CDomElement::documentParent:
    case CDomElement::noParent:
        return {};
    default:
        KORV_INTERNAL_ERROR();
    }
}

CXMLElement CXMLElement::GetPreviousSiblingElement() const
{
    return Wrap(Element().GetPreviousSiblingElement());
}
CXMLElement CXMLElement::GetNextSiblingElement() const
{
    return Wrap(Element().GetNextSiblingElement());
}
CXMLElement CXMLElement::GetFirstChildElement() const
{
    return Wrap(Element().GetFirstChildElement());
}
CXMLElement CXMLElement::GetLastChildElement() const
{
    return Wrap(Element().GetLastChildElement());
}

// The new element goes before the first child element, so text ahead of that element stays ahead.
CXMLElement CXMLElement::InsertFirstChild(const CXMLElement& element)
{
    CDomElement parent = Element();
    return Wrap(parent.InsertChild(element.Element(), parent.GetFirstChildElement()));
}

CXMLElement CXMLElement::AppendChild(const CXMLElement& element)
{
    CDomElement parent = Element();
    return Wrap(parent.InsertChild(element.Element(), CDomElement()));
}

// Only an element inside another element can take a sibling here, so the root is refused.
CXMLElement CXMLElement::InsertAfter(const CXMLElement& element)
{
    KORV_ASSERT(Element().GetParentKind() == CDomElement::elementParent);
    CDomElement parent = m_element.GetParent();
    return Wrap(parent.InsertChild(element.Element(), m_element.GetNextSiblingElement()));
}

// The element is made in this element's document but stands nowhere in the tree until one of the
// insert methods places it.
CXMLElement CXMLElement::CreateElement(const Korv::CUnicodeString& qualifiedName) const
{
    Korv::CUnicodeString uri = m_map ? m_map->GetElementNamespaceUri(qualifiedName) : Korv::CUnicodeString();
    return Wrap(Element().Document()->CreateElement(qualifiedName, uri));
}

CXMLElement CXMLElement::CreateFirstChild(const Korv::CUnicodeString& qualifiedName)
{
    return InsertFirstChild(CreateElement(qualifiedName));
}

CXMLElement CXMLElement::AddChild(const Korv::CUnicodeString& qualifiedName)
{
    return AppendChild(CreateElement(qualifiedName));
}

CXMLElement CXMLElement::CreateAfter(const Korv::CUnicodeString& qualifiedName)
{
    return InsertAfter(CreateElement(qualifiedName));
}

// Puts def: before each step that has no colon, because XPath 1.0 reads a bare name as one in no
// namespace. With a default namespace, a/x:b/c becomes def:a/x:b/def:c; without one the path is
// used as it is.
Korv::CUnicodeString CXMLElement::MakeXPath(const Korv::CUnicodeString& path) const
{
    KORV_ASSERT(m_map);
    if (m_map->GetDefaultNamespaceUri().IsEmpty())
        return path;
    Korv::CUnicodeString result;
    int start = 0;
    for (;;)
    {
        int slash = path.Find(u'/', start);
        Korv::CUnicodeString step = path.Mid(start, slash < 0 ? -1 : slash - start);
        if (step.Find(u':') < 0)
            result += u"def:";
        result += step;
        if (slash < 0)
            return result;
        result += u'/';
        start = slash + 1;
    }
}

CXMLElement CXMLElement::FindChild(const Korv::CUnicodeString& path) const
{
    std::vector<CDomElement> found = Element().Select(MakeXPath(path), true);
    return found.empty() ? CXMLElement() : Wrap(found.front());
}

CXMLElement CXMLElement::GetChild(const Korv::CUnicodeString& path) const
{
    CXMLElement child = FindChild(path);
    if (child.IsEmpty())
        ThrowXmlError();
    return child;
}

// Matches are added to what result already holds; it is not emptied first.
void CXMLElement::FindChildren(const Korv::CUnicodeString& path, Korv::CArray<CXMLElement>& result) const
{
    for (const CDomElement& e : Element().Select(MakeXPath(path), false))
        result.Add(Wrap(e));
}

// The prefix .// lets the first step match at any depth below this element, so a/b finds each b
// directly inside any a below.
void CXMLElement::FindDescendants(const Korv::CUnicodeString& path, Korv::CArray<CXMLElement>& result) const
{
    for (const CDomElement& e : Element().Select(u".//" + MakeXPath(path), false))
        result.Add(Wrap(e));
}

// The first match goes, at whatever depth the path leads to, and no match is no error.
void CXMLElement::RemoveChild(const Korv::CUnicodeString& path)
{
    CXMLElement child = FindChild(path);
    if (!child.IsEmpty())
        child.m_element.Remove();
}

void CXMLElement::RemoveChildren(const Korv::CUnicodeString& path)
{
    // The matches are collected first, so removing nodes does not disturb the search. A path such
    // as a/b leads to grandchildren and is refused by the check below.
    std::vector<CDomElement> found = Element().Select(MakeXPath(path), false);
    // Only children of this element are removed here; anything else fails before any change.
    for (const CDomElement& e : found)
        if (!(e.GetParent() == m_element))
            throw Korv::CCOMException(Korv::E_INVALIDARG);
    for (CDomElement& e : found)
        e.Remove();
}

void CXMLElement::RemoveAllChildren()
{
    CDomElement element = Element();
    element.RemoveAllChildren();
}

// The root cannot be removed this way, since its parent is the document.
void CXMLElement::Remove()
{
    KORV_ASSERT(Element().GetParentKind() == CDomElement::elementParent);
    CDomElement element = m_element;
    element.Remove();
}

bool CXMLElement::FindChildAttribute(const Korv::CUnicodeString& path, const Korv::CUnicodeString& attribute,
                                     Korv::CUnicodeString& value) const
{
    CXMLElement child = FindChild(path);
    return !child.IsEmpty() && child.FindAttribute(attribute, value);
}

// False covers a missing child, a missing attribute and a value that is not a decimal int.
bool CXMLElement::FindChildIntAttribute(const Korv::CUnicodeString& path,
                                        const Korv::CUnicodeString& attribute, int& value) const
{
    CXMLElement child = FindChild(path);
    return !child.IsEmpty() && child.FindIntAttribute(attribute, value);
}

Korv::CUnicodeString CXMLElement::GetChildRequiredAttribute(const Korv::CUnicodeString& path,
                                                            const Korv::CUnicodeString& attribute) const
{
    return GetChild(path).GetRequiredValue(attribute);
}

Korv::CUnicodeString CXMLElement::GetText() const
{
    return Element().GetText();
}

void CXMLElement::SetText(const Korv::CUnicodeString& text)
{
    CDomElement element = Element();
    element.SetText(ReplaceInvalidXmlChars(text));
}

Korv::CUnicodeString CXMLElement::GetXml() const
{
    return Element().GetXml();
}

CXMLAttributes CXMLElement::GetAttributes() const
{
    Element();
    CXMLAttributes attributes(m_map);
    // An element is not a CXMLAttributes, so CopyFrom adds the attributes one at a time. The
    // result is a copy that no longer follows the element.
    attributes.CopyFrom(*this);
    return attributes;
}

// ---- attributes

XmlPlatform::CAttribute CXMLElement::AttributeAt(int index) const
{
    KORV_ASSERT(index >= 0 && index < Element().GetAttributeCount());
    return m_element.GetAttribute(index);
}

// The search goes by the namespace that the map gives the prefix, so an attribute is found even if
// the document used another prefix for that namespace.
int CXMLElement::IndexOf(const Korv::CUnicodeString& qualifiedName) const
{
    Element();
    return m_element.FindAttribute(m_map->GetAttributeNamespaceUri(qualifiedName),
                                   GetXmlLocalName(qualifiedName));
}

int CXMLElement::GetCount() const
{
    return Element().GetAttributeCount();
}

Korv::CUnicodeString CXMLElement::GetName(int index) const
{
    XmlPlatform::CAttribute a = AttributeAt(index);
    return m_map->GetAttributeName(a.localName, a.uri);
}

Korv::CUnicodeString CXMLElement::GetNamespaceUri(int index) const
{
    return AttributeAt(index).uri;
}
Korv::CUnicodeString CXMLElement::GetLocalName(int index) const
{
    return AttributeAt(index).localName;
}
Korv::CUnicodeString CXMLElement::GetValue(int index) const
{
    return AttributeAt(index).value;
}

void CXMLElement::RemoveAttribute(const Korv::CUnicodeString& qualifiedName)
{
    int index = IndexOf(qualifiedName);
    if (index >= 0)
        RemoveAttributeAt(index);
}

// Later attributes move down by one, so a loop that removes by index should run backwards.
void CXMLElement::RemoveAttributeAt(int index)
{
    KORV_ASSERT(index >= 0 && index < Element().GetAttributeCount());
    CDomElement element = m_element;
    element.RemoveAttributeAt(index);
}

bool CXMLElement::FindAttribute(const Korv::CUnicodeString& qualifiedName, Korv::CUnicodeString& value) const
{
    int index = IndexOf(qualifiedName);
    if (index < 0)
        return false;
    value = m_element.GetAttribute(index).value;
    return true;
}

void CXMLElement::SetAttribute(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& value)
{
    Element();
    CDomElement element = m_element;
    element.SetAttribute(m_map->GetAttributeNamespaceUri(qualifiedName), GetXmlLocalName(qualifiedName),
                         GetXmlPrefix(qualifiedName), ReplaceInvalidXmlChars(value));
}
