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

void ReconcileNamespaces(xmlNodePtr node)
{
    // libxml2's option "remove redundant declarations", which its public header leaves out.
    constexpr int removeRedundant = 1;
    if (xmlDOMWrapReconcileNamespaces(nullptr, node, removeRedundant) < 0)
        KORV_INTERNAL_ERROR();
}
} // namespace XmlPlatform::Detail
