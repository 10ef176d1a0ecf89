/*
 * Turns parsing events into tree nodes and, the other way, an existing subtree into events. The
 * builder keeps a stack of open elements: a new node goes under the innermost one, and only when
 * none is open does the placement decide between document root, given parent and detached. Start
 * and end events must therefore be properly nested. The walk emits the same kinds of event from
 * the nodes, reporting namespace declarations apart from attributes, as the builder expects them.
 */
#include "domaccess.h"
#include "domnamespaces.h"
#include "libxmlsupport.h"

#include <xmlplatform/dom.h>

namespace XmlPlatform
{
using namespace Detail;

namespace
{
std::string PrefixOf(const Korv::CUnicodeString& qualifiedName)
{
    int colon = qualifiedName.Find(u':');
    return colon < 0 ? std::string() : qualifiedName.Left(colon).ToUtf8();
}
} // namespace

// A parent is given exactly when the placement is underParent, and it must belong to the tree the
// document holds now, because nodes are linked under it without a copy.
CDomBuilder::CDomBuilder(CDomDocument& document, TPlacement placement, const CDomElement& parent)
    : m_document(document), m_placement(placement), m_parent(parent)
{
    KORV_ASSERT((placement == underParent) == !parent.IsNull());
    KORV_ASSERT(parent.IsNull() || CDomAccess::Node(parent)->doc == CDomAccess::Doc(document));
}

// Takes ownership of a new node. Making room is the step that may throw, so it comes before any
// linking, and the node is freed if it fails.
void CDomBuilder::Place(CDomNode* handle)
{
    xmlNodePtr node = ToXml(handle);
    try
    {
        CDomAccess::State(m_document).MakeRoom(); // for a node kept aside below
    }
    catch (...)
    {
        xmlFreeNode(node); // new, held by nothing yet
        throw;
    }
    if (!m_open.empty())
        xmlAddChild(ToXml(m_open.back()), node);
    else if (m_placement == asRoot)
    {
        // A second top-level element replaces the first as root, and the first is set aside. Other
        // nodes, such as processing instructions, go beside the root under the document node.
        if (node->type == XML_ELEMENT_NODE)
        {
            if (xmlNodePtr old = xmlDocSetRootElement(CDomAccess::Doc(m_document), node))
                CDomAccess::State(m_document).Detach(old);
        }
        else
            xmlAddChild(reinterpret_cast<xmlNodePtr>(CDomAccess::Doc(m_document)), node);
    }
    else if (m_placement == underParent)
        xmlAddChild(CDomAccess::Node(m_parent), node);
    else
        CDomAccess::State(m_document).KeepDetached(node);
}

void CDomBuilder::StartElement(const CStartTag& tag)
{
    std::string local = tag.localName.ToUtf8();
    KORV_ASSERT(!local.empty());
    xmlNodePtr node = xmlNewDocNode(CDomAccess::Doc(m_document), nullptr, Bytes(local), nullptr);
    if (!node)
        Korv::ThrowMemoryException();
    // Placed before any name is resolved, so that declarations of its ancestors can be found and
    // the node has an owner if a later step throws.
    Place(ToHandle(node));
    for (const CNamespaceDecl& decl : tag.namespaces)
    {
        // The xml prefix is built into XML, and libxml2 does not take a declaration of it.
        if (decl.prefix == u"xml")
            continue;
        std::string prefix = decl.prefix.ToUtf8(), uri = decl.uri.ToUtf8();
        xmlNewNs(node, Bytes(uri), prefix.empty() ? nullptr : Bytes(prefix));
    }
    // The element's own declarations are in place by now, as its name and its attributes may use
    // them.
    node->ns = ResolveElementNamespace(node, PrefixOf(tag.qualifiedName), tag.uri.ToUtf8());
    for (const CAttribute& a : tag.attributes)
    {
        KORV_ASSERT(a.uri != xmlnsNamespaceUri);
        std::string name = a.localName.ToUtf8(), value = a.value.ToUtf8();
        xmlNsPtr ns = ResolveAttributeNamespace(node, PrefixOf(a.qualifiedName), a.uri.ToUtf8());
        // Adds without looking for an existing attribute, so a tag must not name the same one
        // twice.
        if (!xmlNewNsProp(node, ns, Bytes(name), Bytes(value)))
            Korv::ThrowMemoryException();
    }
    m_open.push_back(ToHandle(node));
    // Only the first element becomes the top; later ones leave it alone.
    if (m_top.IsNull())
        m_top = CDomAccess::Element(&m_document, node);
}

// Closes the innermost open element; the names passed are not compared with it.
void CDomBuilder::EndElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                             const Korv::CUnicodeString&)
{
    KORV_ASSERT(!m_open.empty());
    m_open.pop_back();
}

void CDomBuilder::Characters(const Korv::CUnicodeString& text)
{
    KORV_ASSERT(!m_open.empty() || m_placement == underParent);
    if (text.IsEmpty())
        return;
    std::string utf8 = text.ToUtf8();
    xmlNodePtr t = xmlNewDocTextLen(CDomAccess::Doc(m_document), Bytes(utf8), static_cast<int>(utf8.size()));
    if (!t)
        Korv::ThrowMemoryException();
    // Adjacent text may be merged, which frees the new node, so it must not be used after this
    // call.
    xmlAddChild(m_open.empty() ? CDomAccess::Node(m_parent) : ToXml(m_open.back()), t);
}

void CDomBuilder::ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data)
{
    // Handles name elements only, so a detached instruction could never be reached.
    KORV_ASSERT(!m_open.empty() || m_placement != detached);
    std::string name = target.ToUtf8(), content = data.ToUtf8();
    xmlNodePtr pi = xmlNewDocPI(CDomAccess::Doc(m_document), Bytes(name), Bytes(content));
    if (!pi)
        Korv::ThrowMemoryException();
    Place(ToHandle(pi));
}
namespace
{
// Refills the one tag that the walk reuses for every element, so a sink must copy what it wants to
// keep.
void StartTagOf(xmlNodePtr node, CStartTag& tag)
{
    tag.Clear();
    tag.localName = ToUnicode(node->name);
    if (node->ns)
    {
        tag.uri = ToUnicode(node->ns->href);
        tag.qualifiedName = MakeQualifiedName(ToUnicode(node->ns->prefix), tag.localName);
    }
    else
        tag.qualifiedName = tag.localName;
    // Only the element's own declarations are listed; those inherited from above the start of a
    // walk are not reported.
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        tag.namespaces.push_back({ToUnicode(ns->prefix), ToUnicode(ns->href)});
    for (xmlAttrPtr a = node->properties; a; a = a->next)
    {
        CAttribute attribute;
        attribute.localName = ToUnicode(a->name);
        if (a->ns)
        {
            attribute.uri = ToUnicode(a->ns->href);
            attribute.qualifiedName = MakeQualifiedName(ToUnicode(a->ns->prefix), attribute.localName);
        }
        else
            attribute.qualifiedName = attribute.localName;
        attribute.value = TakeString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
        tag.attributes.push_back(std::move(attribute));
    }
}

// Names are read from the node again, because the tags of its children have overwritten its own by
// this time.
void EndTagOf(xmlNodePtr node, IEventSink& sink)
{
    Korv::CUnicodeString local = ToUnicode(node->name);
    Korv::CUnicodeString uri = node->ns ? ToUnicode(node->ns->href) : Korv::CUnicodeString();
    Korv::CUnicodeString prefix = node->ns ? ToUnicode(node->ns->prefix) : Korv::CUnicodeString();
    sink.EndElement(uri, local, MakeQualifiedName(prefix, local));
}
} // namespace

// <a><b/>t</a> gives start a, start b, end b, characters t, end a. The sink must not change the
// tree meanwhile, as the links are read after each call.
void CDomElement::Walk(IEventSink& sink) const
{
    // Iterative, so that the depth of a tree built in memory cannot exhaust the stack.
    CStartTag tag;
    xmlNodePtr start = ToXml(m_node);
    xmlNodePtr cur = start;
    for (;;)
    {
        switch (cur->type)
        {
        case XML_ELEMENT_NODE:
            StartTagOf(cur, tag);
            sink.StartElement(tag);
            // The end event of an element with children is sent later, when the loop below climbs
            // back to it.
            if (cur->children)
            {
                cur = cur->children;
                continue;
            }
            EndTagOf(cur, sink);
            break;
        case XML_TEXT_NODE:
        case XML_CDATA_SECTION_NODE:
            if (cur->content)
                sink.Characters(ToUnicode(cur->content));
            break;
        case XML_PI_NODE:
            sink.ProcessingInstruction(ToUnicode(cur->name), ToUnicode(cur->content));
            break;
        // Other nodes, comments among them, give no event.
        default:
            break;
        }
        for (;;)
        {
            // Tested before the sibling, so that the walk never leaves the starting element, even
            // when that has no children.
            if (cur == start)
                return;
            if (cur->next)
            {
                cur = cur->next;
                break;
            }
            // No sibling is left, so the parent is complete. It cannot be null, since the current
            // node lies below the start.
            cur = cur->parent;
            EndTagOf(cur, sink);
        }
    }
}
} // namespace XmlPlatform
