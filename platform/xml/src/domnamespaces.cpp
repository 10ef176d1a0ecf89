#include "domnamespaces.h"

#include "libxmlsupport.h"

#include <korv/exception.h>

namespace XmlPlatform::Detail
{
namespace
{
const xmlChar* PrefixOrNull(const std::string& prefix)
{
    return prefix.empty() ? nullptr : Bytes(prefix);
}

bool HasOwnDeclaration(xmlNodePtr node, const xmlChar* prefix)
{
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        if (xmlStrEqual(ns->prefix, prefix))
            return true;
    return false;
}

// A prefix free on the node and unbound in its scope, so declaring it changes no other name.
std::string UnusedPrefix(xmlNodePtr node)
{
    for (int i = 0;; ++i)
    {
        std::string candidate = "ns" + std::to_string(i);
        if (!HasOwnDeclaration(node, Bytes(candidate)) && !xmlSearchNs(node->doc, node, Bytes(candidate)))
            return candidate;
    }
}

xmlNsPtr Declare(xmlNodePtr node, const std::string& uri, const std::string& prefix)
{
    xmlNsPtr ns = xmlNewNs(node, Bytes(uri), PrefixOrNull(prefix));
    if (!ns)
        Korv::ThrowMemoryException();
    return ns;
}
} // namespace

xmlNsPtr ResolveElementNamespace(xmlNodePtr node, const std::string& prefix, const std::string& uri)
{
    if (uri.empty())
    {
        xmlNsPtr def = xmlSearchNs(node->doc, node, nullptr);
        if (def && def->href && def->href[0] && !HasOwnDeclaration(node, nullptr))
            Declare(node, "", "");
        return nullptr;
    }
    if (prefix == "xml")
        return xmlSearchNs(node->doc, node, Bytes(prefix));
    xmlNsPtr ns = xmlSearchNs(node->doc, node, PrefixOrNull(prefix));
    if (ns && ns->href && uri == Chars(ns->href))
        return ns;
    if (!HasOwnDeclaration(node, PrefixOrNull(prefix)))
        return Declare(node, uri, prefix);
    // The prefix is taken on this very element by another namespace.
    return Declare(node, uri, UnusedPrefix(node));
}

xmlNsPtr ResolveAttributeNamespace(xmlNodePtr node, const std::string& prefix, const std::string& uri)
{
    if (uri.empty())
        return nullptr;
    if (!prefix.empty())
    {
        xmlNsPtr ns = xmlSearchNs(node->doc, node, Bytes(prefix));
        if (ns && ns->href && uri == Chars(ns->href))
            return ns;
    }
    xmlNsPtr ns = xmlSearchNsByHref(node->doc, node, Bytes(uri));
    if (ns && ns->prefix)
        return ns;
    if (!prefix.empty() && prefix != "xml" && !HasOwnDeclaration(node, Bytes(prefix)) &&
        !xmlSearchNs(node->doc, node, Bytes(prefix)))
        return Declare(node, uri, prefix);
    return Declare(node, uri, UnusedPrefix(node));
}

namespace
{
// Calls visit on every element of the subtree, in document order. Iterative: trees built in
// memory may be deep.
template <class F> void ForEachElement(xmlNodePtr top, F visit)
{
    for (xmlNodePtr cur = top; cur;)
    {
        if (cur->type == XML_ELEMENT_NODE)
        {
            visit(cur);
            if (cur->children)
            {
                cur = cur->children;
                continue;
            }
        }
        while (cur != top && !cur->next)
            cur = cur->parent;
        cur = cur == top ? nullptr : cur->next;
    }
}

// libxml2 reconciles only names that have a namespace: an element without one that now lies in the
// scope of a default namespace needs xmlns="" to keep having none.
void DeclareEmptyDefaults(xmlNodePtr top)
{
    ForEachElement(top,
                   [](xmlNodePtr cur)
                   {
                       if (!cur->ns && !HasOwnDeclaration(cur, nullptr))
                       {
                           xmlNsPtr def = xmlSearchNs(cur->doc, cur, nullptr);
                           if (def && def->href && def->href[0])
                               Declare(cur, "", "");
                       }
                   });
}

bool Resolves(xmlNodePtr element, xmlNsPtr ns)
{
    xmlNsPtr found = xmlSearchNs(element->doc, element, ns->prefix);
    return found && xmlStrEqual(found->href, ns->href);
}

// A namespace for a name on the element whose prefix really means it there.
xmlNsPtr Unshadowed(xmlNodePtr element, xmlNsPtr ns, bool attribute)
{
    xmlNsPtr byHref = xmlSearchNsByHref(element->doc, element, ns->href);
    if (byHref && (byHref->prefix || !attribute) && Resolves(element, byHref))
        return byHref;
    return Declare(element, Chars(ns->href), UnusedPrefix(element));
}

// libxml2 may declare the prefix an attribute needs on an element whose own name, or another
// attribute, takes that same prefix from an ancestor for another namespace, and a copy may give
// an attribute the default namespace, which attributes never have; such names would then read as
// the wrong namespace. Each is given a prefix that means its namespace there.
void RenameShadowedNames(xmlNodePtr top)
{
    ForEachElement(top,
                   [](xmlNodePtr cur)
                   {
                       if (cur->ns && !Resolves(cur, cur->ns))
                           cur->ns = Unshadowed(cur, cur->ns, false);
                       for (xmlAttrPtr a = cur->properties; a; a = a->next)
                           if (a->ns && (!a->ns->prefix || !Resolves(cur, a->ns)))
                               a->ns = Unshadowed(cur, a->ns, true);
                   });
}
} // namespace

void ReconcileNamespaces(xmlNodePtr node)
{
    // libxml2's option "remove redundant declarations", which its public header leaves out.
    constexpr int removeRedundant = 1;
    // First, so that the declarations libxml2 keeps or drops account for the xmlns="" added.
    DeclareEmptyDefaults(node);
    if (xmlDOMWrapReconcileNamespaces(nullptr, node, removeRedundant) < 0)
        KORV_INTERNAL_ERROR();
    RenameShadowedNames(node);
}
} // namespace XmlPlatform::Detail
