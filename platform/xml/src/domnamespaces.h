// Finding or declaring the namespaces that element and attribute names need in a libxml2 tree.
#pragma once

#include <libxml/tree.h>

#include <string>

namespace XmlPlatform::Detail
{
// The namespace for an element of `uri` on `node`: the one in scope under `prefix` when it is
// bound to `uri`, else a new declaration on the node. An empty uri answers null, and declares
// xmlns="" when a default namespace is in scope.
xmlNsPtr ResolveElementNamespace(xmlNodePtr node, const std::string& prefix, const std::string& uri);
// The same for an attribute: always a prefixed declaration; null for an empty uri. A declaration
// that is added never shadows a prefix already in scope.
xmlNsPtr ResolveAttributeNamespace(xmlNodePtr node, const std::string& prefix, const std::string& uri);
// After a subtree was moved or copied into place: every name keeps its namespace, and
// declarations that repeat one in scope are dropped.
void ReconcileNamespaces(xmlNodePtr node);
} // namespace XmlPlatform::Detail
