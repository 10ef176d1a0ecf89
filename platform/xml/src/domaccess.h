// What the DOM's implementation knows of its handles: the libxml2 tree behind them.
#pragma once

#include <xmlplatform/dom.h>

#include <libxml/tree.h>

#include <vector>

namespace XmlPlatform
{
struct CDomDocument::CState
{
    xmlDocPtr doc = nullptr;
    std::vector<xmlDocPtr> replaced; // earlier contents that handles may still point into
    std::vector<xmlNodePtr> detached;
    std::vector<xmlNsPtr> detachedNamespaces;

    // Unlinks a node and keeps it (and its subtree) until the document goes. An element then
    // carries the declarations of every namespace its subtree uses. The room to keep it is made
    // first, so that a failure leaves the node where it was.
    void Detach(xmlNodePtr node);
    // Keeps a node that has no parent until the document goes. A new node that nothing else
    // holds is freed when there is no room to keep it.
    void KeepDetached(xmlNodePtr node);
    void KeepNewDetached(xmlNodePtr node);
    void KeepDetachedNamespace(xmlNsPtr ns);
    // Room for one more kept node or declaration; after it, keeping one cannot fail.
    void MakeRoom();
    void MakeNamespaceRoom();
};

namespace Detail
{
// A handle's node is the libxml2 node itself.
inline xmlNodePtr ToXml(CDomNode* node)
{
    return reinterpret_cast<xmlNodePtr>(node);
}
inline CDomNode* ToHandle(xmlNodePtr node)
{
    return reinterpret_cast<CDomNode*>(node);
}

struct CDomAccess
{
    static CDomDocument::CState& State(const CDomDocument& document) { return *document.m; }
    static xmlDocPtr Doc(const CDomDocument& document) { return document.m->doc; }
    static xmlNodePtr Node(const CDomElement& element) { return ToXml(element.m_node); }
    static CDomElement Element(CDomDocument* document, xmlNodePtr node)
    {
        return CDomElement(document, ToHandle(node));
    }
};
} // namespace Detail
} // namespace XmlPlatform
