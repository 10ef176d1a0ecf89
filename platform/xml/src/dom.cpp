/*
 * Edits, queries and serialises an XML tree held by libxml2, through handles that pair a tree node
 * with its document. A handle may outlive its node's place in the tree, so an element taken out is
 * set aside in the document's state, like removed declarations and replaced trees, until the
 * destructor frees them. Edits that move elements or change declarations end by reconciling
 * namespaces. Loading goes through a per-thread cache of small parsed texts, and selection tries a
 * plain walk of child names before it turns to the XPath engine.
 */
#include "domaccess.h"
#include "domloader.h"
#include "domnamespaces.h"
#include "libxmlsupport.h"

#include <xmlplatform/dom.h>
#include <xmlplatform/limits.h>
#include <xmlplatform/saxreader.h>

#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace XmlPlatform
{
using namespace Detail;

namespace
{
bool IsElement(xmlNodePtr node)
{
    return node && node->type == XML_ELEMENT_NODE;
}

// The given node itself counts, so callers pass the neighbour or child to start from, not the
// element they stand on. Running off the end gives null, which becomes a null handle.
xmlNodePtr ElementFrom(xmlNodePtr node, bool forward)
{
    while (node && !IsElement(node))
        node = forward ? node->next : node->prev;
    return node;
}

// RemoveAllChildren uses this to tell whether a handle could point into a subtree: handles name
// elements only, so a subtree without one can be freed at once.
bool HasElementIn(xmlNodePtr node)
{
    if (IsElement(node))
        return true;
    for (xmlNodePtr c = node->children; c; c = c->next)
        if (HasElementIn(c))
            return true;
    return false;
}

// Keeps XPath errors quiet; Select learns of a failure from the missing result instead.
void IgnoreStructuredError(void*, xmlErrorPtr) {}

// Exporters load the same few kept property elements, into a scratch document per run: a copy of
// the tree parsed once costs a fraction of a new parser. Kept per thread without a dictionary, so
// they outlive every document; bounded so a stream of distinct texts cannot hold much.
constexpr size_t maxParsedBytes = 4096;
// With both limits reached, the cached texts of a thread come to 512 * 4096 bytes, or 2 MiB, with
// the trees on top.
constexpr size_t maxParsedTrees = 512;

// Deep copy, owned by the caller.
xmlDocPtr CopyTree(xmlDocPtr doc)
{
    xmlDocPtr copy = xmlCopyDoc(doc, 1);
    if (!copy)
        Korv::ThrowMemoryException();
    return copy;
}

// Maps source text to a parsed tree that the map owns through a raw pointer. Copying is disabled
// because two maps would free the same trees.
class CParsedTrees
{
public:
    CParsedTrees() = default;
    CParsedTrees(const CParsedTrees&) = delete;
    CParsedTrees& operator=(const CParsedTrees&) = delete;
    ~CParsedTrees() { Clear(); }

    // The caller owns the tree returned. A text over the size limit is parsed afresh each time and
    // never kept.
    xmlDocPtr Load(const char* data, size_t length, bool ignoreDeclaredEncoding)
    {
        if (length > maxParsedBytes)
            return ParseDocument(data, length, ignoreDeclaredEncoding);
        // The flag leads the key because the same bytes can parse differently under it: "<a/>" is
        // stored as "1<a/>" when the declared encoding is ignored and as "0<a/>" otherwise.
        std::string key(1, ignoreDeclaredEncoding ? '1' : '0');
        key.append(data, length);
        auto found = m_trees.find(key);
        if (found == m_trees.end())
        {
            std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> parsed(ParseDocument(data, length, ignoreDeclaredEncoding),
                                                                xmlFreeDoc);
            // The map gets a copy, while the parsed original is freed at the end of this block.
            // Both have owners here since the steps below may throw.
            std::unique_ptr<xmlDoc, void (*)(xmlDocPtr)> tree(CopyTree(parsed.get()), xmlFreeDoc);
            // A full cache is emptied as a whole: the 513th distinct text finds 512 trees, drops
            // them and becomes the only entry. No iterator is lost, as the key was not found.
            if (m_trees.size() >= maxParsedTrees)
                Clear();
            // Ownership passes to the map only once the entry exists; if emplace throws, the
            // unique_ptr still frees the tree.
            found = m_trees.emplace(std::move(key), tree.get()).first;
            tree.release();
        }
        // Always a copy, so that a first load and a repeated one give the same tree.
        return CopyTree(found->second);
    }

private:
    void Clear()
    {
        for (auto& [bytes, tree] : m_trees)
            xmlFreeDoc(tree);
        m_trees.clear();
    }

    std::unordered_map<std::string, xmlDocPtr> m_trees;
};

// One cache per thread, so no lock is needed; its trees are freed when the thread ends.
xmlDocPtr LoadTree(const char* data, size_t length, bool ignoreDeclaredEncoding)
{
    thread_local CParsedTrees trees;
    return trees.Load(data, length, ignoreDeclaredEncoding);
}
} // namespace

// ---- CDomDocument

CDomDocument::CDomDocument() : m(std::make_unique<CState>())
{
    // Comes before the first libxml2 call made for this document. The empty tree created next
    // means that the other methods need not test for a null document.
    InitializeXmlPlatform();
    m->doc = xmlNewDoc(BAD_CAST "1.0");
    if (!m->doc)
        Korv::ThrowMemoryException();
}

CDomDocument::~CDomDocument()
{
    // Detached subtrees first: their strings may live in their document's dictionary.
    // In place: a destructor may run because memory ran out, so it allocates nothing. The roots
    // are all picked before any is freed, since freeing one frees the nodes below it.
    std::vector<xmlNodePtr>& detached = m->detached;
    // A node removed, inserted again and removed again is listed twice, and sorting brings the
    // duplicates together for unique. A listed node that has a parent by now was put back into a
    // tree and is freed with that tree, so it is dropped from the list.
    std::sort(detached.begin(), detached.end());
    auto end = std::unique(detached.begin(), detached.end());
    end = std::remove_if(detached.begin(), end, [](xmlNodePtr node) { return node->parent != nullptr; });
    for (auto it = detached.begin(); it != end; ++it)
        xmlFreeNode(*it);
    for (xmlNsPtr ns : m->detachedNamespaces)
        xmlFreeNs(ns);
    for (xmlDocPtr doc : m->replaced)
        xmlFreeDoc(doc);
    xmlFreeDoc(m->doc);
}

// Capacity grows from 0 to 8, 24, 56 and so on. Asking for just one more place each time could
// reallocate on every removal.
void CDomDocument::CState::MakeRoom()
{
    if (detached.size() == detached.capacity())
        detached.reserve(detached.capacity() * 2 + 8);
}

// The unlink has to come before the reconciling: only then are the former ancestors, and their
// declarations, out of reach.
void CDomDocument::CState::Detach(xmlNodePtr node)
{
    MakeRoom();
    xmlUnlinkNode(node);
    // Its names may use declarations of its former ancestors, which a later clean-up may free.
    if (node->type == XML_ELEMENT_NODE)
        ReconcileNamespaces(node);
    KeepDetached(node);
}

void CDomDocument::CState::KeepDetached(xmlNodePtr node)
{
    if (!node)
        return;
    MakeRoom();
    // The entry stays even if the node is later inserted somewhere; the destructor sorts out which
    // nodes are still loose.
    detached.push_back(node);
}

// On success the document owns the node, so the caller must not free it, even if a later step
// fails.
void CDomDocument::CState::KeepNewDetached(xmlNodePtr node)
{
    try
    {
        KeepDetached(node);
    }
    catch (...)
    {
        xmlFreeNode(node);
        throw;
    }
}

// Nodes refer to a declaration by bare pointer, so one that has been taken out stays allocated
// until the document goes. Null is ignored.
void CDomDocument::CState::KeepDetachedNamespace(xmlNsPtr ns)
{
    if (!ns)
        return;
    MakeNamespaceRoom();
    detachedNamespaces.push_back(ns);
}

void CDomDocument::CState::MakeNamespaceRoom()
{
    if (detachedNamespaces.size() == detachedNamespaces.capacity())
        detachedNamespaces.reserve(detachedNamespaces.capacity() * 2 + 8);
}

void CDomDocument::Load(const void* data, size_t length, bool ignoreDeclaredEncoding)
{
    // Comes first, so that a load that throws leaves the present content in place.
    xmlDocPtr doc = LoadTree(static_cast<const char*>(data), length, ignoreDeclaredEncoding);
    // An empty tree with nothing set aside cannot have a handle pointing into it and can go now.
    // Otherwise it is kept: elements, even detached ones, still refer to it as their document.
    if (!m->doc->children && m->detached.empty())
        xmlFreeDoc(m->doc);
    else
        m->replaced.push_back(m->doc);
    m->doc = doc;
}

std::string CDomDocument::Save() const
{
    CQuietErrors quiet;
    xmlChar* mem = nullptr;
    int size = 0;
    // The buffer stays null when the dump fails, which is treated as lack of memory.
    xmlDocDumpMemoryEnc(m->doc, &mem, &size, "UTF-8");
    if (!mem)
        Korv::ThrowMemoryException();
    // Owned before the copy below, since building the string may throw.
    CXmlString owned(mem);
    return std::string(Chars(mem), static_cast<size_t>(size));
}

CDomElement CDomDocument::GetRoot()
{
    return CDomAccess::Element(this, xmlDocGetRootElement(m->doc));
}

// The element must belong to the tree the document holds now, not to one replaced by a later Load.
// The former root is set aside, and handles to it stay valid.
void CDomDocument::SetRoot(const CDomElement& element)
{
    xmlNodePtr node = CDomAccess::Node(element);
    KORV_ASSERT(node && node->doc == m->doc);
    if (node == xmlDocGetRootElement(m->doc))
        return;
    m->MakeRoom(); // for the old root
    // The node may lie below the current root; taking it out first means that the old root is set
    // aside without it.
    xmlUnlinkNode(node);
    if (xmlNodePtr old = xmlDocSetRootElement(m->doc, node))
    {
        ReconcileNamespaces(old);
        m->KeepDetached(old);
    }
    // If it came from deeper in the tree, the node has left the declarations of its ancestors
    // behind.
    ReconcileNamespaces(node);
}

CDomElement CDomDocument::CreateElement(const Korv::CUnicodeString& qualifiedName,
                                        const Korv::CUnicodeString& uri)
{
    // For "w:p" the colon is at 1, giving prefix "w" and local name "p". Without a colon the
    // result is -1, so the prefix is empty and Mid(0) takes the whole name.
    int colon = qualifiedName.Find(u':');
    std::string prefix = colon < 0 ? std::string() : qualifiedName.Left(colon).ToUtf8();
    std::string local = qualifiedName.Mid(colon + 1).ToUtf8();
    KORV_ASSERT(!local.empty());
    xmlNodePtr node = xmlNewDocNode(m->doc, nullptr, Bytes(local), nullptr);
    if (!node)
        Korv::ThrowMemoryException();
    // The new element has no parent, so the document keeps it from here on; a failure while
    // resolving its namespace then leaks nothing.
    m->KeepNewDetached(node);
    node->ns = ResolveElementNamespace(node, prefix, uri.ToUtf8());
    return CDomAccess::Element(this, node);
}

// ---- CDomElement

CDomElement::CDomElement(CDomDocument* document, CDomNode* node)
    : m_document(node ? document : nullptr), m_node(node)
{
    // A null node also drops the document, so a null handle holds neither. That handles name only
    // elements is what lets RemoveAllChildren free other nodes at once.
    KORV_ASSERT(!node || (document && IsElement(ToXml(node))));
}

Korv::CUnicodeString CDomElement::GetLocalName() const
{
    return ToUnicode(ToXml(m_node)->name);
}

Korv::CUnicodeString CDomElement::GetNamespaceUri() const
{
    return ToXml(m_node)->ns ? ToUnicode(ToXml(m_node)->ns->href) : Korv::CUnicodeString();
}

Korv::CUnicodeString CDomElement::GetQualifiedName() const
{
    return MakeQualifiedName(
        ToXml(m_node)->ns ? ToUnicode(ToXml(m_node)->ns->prefix) : Korv::CUnicodeString(), GetLocalName());
}

// An element fresh from CreateElement, or taken out by Remove, has no parent. The root does have
// one: the document node.
CDomElement::TParentKind CDomElement::GetParentKind() const
{
    xmlNodePtr parent = ToXml(m_node)->parent;
    if (!parent)
        return noParent;
    if (parent->type == XML_ELEMENT_NODE)
        return elementParent;
    if (parent->type == XML_DOCUMENT_NODE)
        return documentParent;
    return otherParent;
}

// The root gives a null handle, as the document node is not an element.
CDomElement CDomElement::GetParent() const
{
    return GetParentKind() == elementParent ? CDomAccess::Element(m_document.Get(), ToXml(m_node)->parent)
                                            : CDomElement();
}

CDomElement CDomElement::GetPreviousSiblingElement() const
{
    return CDomAccess::Element(m_document.Get(), ElementFrom(ToXml(m_node)->prev, false));
}

CDomElement CDomElement::GetNextSiblingElement() const
{
    return CDomAccess::Element(m_document.Get(), ElementFrom(ToXml(m_node)->next, true));
}

CDomElement CDomElement::GetFirstChildElement() const
{
    return CDomAccess::Element(m_document.Get(), ElementFrom(ToXml(m_node)->children, true));
}

CDomElement CDomElement::GetLastChildElement() const
{
    return CDomAccess::Element(m_document.Get(), ElementFrom(ToXml(m_node)->last, false));
}

bool CDomElement::IsDocumentElement() const
{
    return GetParentKind() == documentParent;
}

// A null `before` appends; otherwise it must be a child of this element. Callers should go on with
// the returned handle, since it may name a different node from `child`.
CDomElement CDomElement::InsertChild(const CDomElement& child, const CDomElement& before)
{
    KORV_ASSERT(ToXml(m_node) && ToXml(child.m_node));
    KORV_ASSERT(before.IsNull() || ToXml(before.m_node)->parent == ToXml(m_node));
    xmlNodePtr node = ToXml(child.m_node);
    // A child from another tree is copied and the original stays where it is. This also covers a
    // handle from before a Load on the same document, whose node still belongs to the replaced
    // tree.
    if (node->doc != ToXml(m_node)->doc)
    {
        node = xmlDocCopyNode(node, ToXml(m_node)->doc, 1);
        if (!node)
            Korv::ThrowMemoryException();
    }
    else
    {
        // An element cannot become a child of itself or of its own descendant.
        for (xmlNodePtr p = ToXml(m_node); p; p = p->parent)
            KORV_ASSERT(p != node);
        // Inserting an element before itself changes nothing. It has to be caught before the
        // unlink, which would take the reference position out of the tree too.
        if (ToXml(before.m_node) == node)
            return child;
        xmlUnlinkNode(node);
    }
    xmlNodePtr added =
        before.IsNull() ? xmlAddChild(ToXml(m_node), node) : xmlAddPrevSibling(ToXml(before.m_node), node);
    // Only text nodes are merged on insertion, so an element comes back as the same node.
    KORV_ASSERT(added == node);
    ReconcileNamespaces(node);
    return CDomAccess::Element(m_document.Get(), node);
}

// Appends in order: moving a and b to a target that holds x gives x, a, b. Both elements must be
// in the same tree, and the target may not be this element or lie below it, or the nodes would end
// up inside themselves.
void CDomElement::MoveChildrenTo(CDomElement& target)
{
    KORV_ASSERT(ToXml(target.m_node) && ToXml(target.m_node)->doc == ToXml(m_node)->doc);
    for (xmlNodePtr p = ToXml(target.m_node); p; p = p->parent)
        KORV_ASSERT(p != ToXml(m_node));
    // The first child is read anew on each pass, because the pass before has moved it away.
    while (xmlNodePtr c = ToXml(m_node)->children)
    {
        xmlUnlinkNode(c);
        xmlNodePtr added = xmlAddChild(ToXml(target.m_node), c); // adjacent text may merge and free c
        if (added && added->type == XML_ELEMENT_NODE)
            ReconcileNamespaces(added);
    }
}

// Handles to the element and its descendants stay valid, and it can be inserted again.
void CDomElement::Remove()
{
    CDomAccess::State(*m_document).Detach(ToXml(m_node));
}

// Children that contain elements are set aside for the sake of handles; plain text, comments and
// the like are freed at once, so repeated SetText calls do not pile up old text.
void CDomElement::RemoveAllChildren()
{
    while (xmlNodePtr c = ToXml(m_node)->children)
    {
        if (HasElementIn(c))
            CDomAccess::State(*m_document).Detach(c);
        else
        {
            xmlUnlinkNode(c);
            xmlFreeNode(c);
        }
    }
}

namespace
{
// One step of a path of child names, such as "w:pPr/w:numPr"; a null URI tests for no namespace.
struct CNameStep
{
    std::string local;
    std::string uri;
    // Set when the step has a prefix. It tells a prefix declared with an empty URI from a step
    // without a prefix.
    bool hasUri = false;
};

bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// Plain ASCII only. "", "..", "*", "@id", "p[1]" and "text()" all fail here, which sends such
// paths to the XPath engine, as it does names with other letters.
bool IsAsciiName(std::u16string_view name)
{
    if (name.empty() || !IsNameStart(name.front()))
        return false;
    return std::all_of(name.begin(), name.end(), IsNameChar);
}

// The steps when the expression is only child names whose prefixes the selection namespaces
// declare; false for anything else, which goes to the XPath engine.
bool ParseNameSteps(std::u16string_view path, const std::vector<CNamespaceDecl>& namespaces,
                    std::vector<CNameStep>& steps)
{
    for (;;)
    {
        // For "w:pPr/w:numPr" the slash is at 5: the first pass takes "w:pPr", drops 6 characters
        // and leaves "w:numPr", which has no slash and ends the loop. A leading, trailing or
        // double slash yields an empty step and is refused. On false, `steps` may hold the part
        // already parsed.
        const size_t slash = path.find(u'/');
        std::u16string_view step = path.substr(0, slash);
        const size_t colon = step.find(u':');
        CNameStep parsed;
        std::u16string_view local = step;
        if (colon != std::u16string_view::npos)
        {
            const std::u16string_view prefix = step.substr(0, colon);
            local = step.substr(colon + 1);
            if (!IsAsciiName(prefix))
                return false;
            // As the XPath engine registers them: a prefix declared twice means its last URI.
            for (const CNamespaceDecl& ns : namespaces)
                if (std::u16string_view(ns.prefix.Std()) == prefix)
                {
                    parsed.uri = ns.uri.ToUtf8();
                    parsed.hasUri = true;
                }
            if (!parsed.hasUri)
                return false;
        }
        if (!IsAsciiName(local))
            return false;
        // Narrowing loses nothing, since the check above let only ASCII through.
        parsed.local.assign(local.begin(), local.end());
        steps.push_back(std::move(parsed));
        if (slash == std::u16string_view::npos)
            return true;
        path.remove_prefix(slash + 1);
    }
}

// Prefixed steps compare URIs, so the document may use another prefix for the same namespace. As
// in XPath 1.0, a step without a prefix matches only elements in no namespace, even where a
// default namespace is declared.
bool MatchesStep(xmlNodePtr node, const CNameStep& step)
{
    if (!IsElement(node) || step.local != Chars(node->name))
        return false;
    if (!step.hasUri)
        return !node->ns;
    return node->ns && node->ns->href && step.uri == Chars(node->ns->href);
}

// The matches below `node` in document order, as the XPath engine gives them; true once the
// first is found when only that one is wanted.
bool CollectSteps(xmlNodePtr node, const std::vector<CNameStep>& steps, size_t at, bool firstOnly,
                  std::vector<xmlNodePtr>& found)
{
    for (xmlNodePtr child = node->children; child; child = child->next)
    {
        if (!MatchesStep(child, steps[at]))
            continue;
        // A match short of the last step only opens the way down; if nothing below it fits, the
        // search goes on with its next sibling. No node is found twice, as each has one parent.
        if (at + 1 < steps.size())
        {
            if (CollectSteps(child, steps, at + 1, firstOnly, found))
                return true;
            continue;
        }
        found.push_back(child);
        if (firstOnly)
            return true;
    }
    return false;
}
} // namespace

// Relative paths start at this element. No match gives an empty vector. An expression that fails,
// or that yields a number, string or boolean, throws, and nodes other than elements trip the
// assertion below.
std::vector<CDomElement> CDomElement::Select(const Korv::CUnicodeString& xpath, bool firstOnly) const
{
    // Paths of child names are most of what callers ask for; the XPath engine would build and
    // free a whole evaluation context for each.
    std::vector<CNameStep> steps;
    if (ParseNameSteps(xpath.Std(), m_document->GetSelectionNamespaces(), steps))
    {
        std::vector<xmlNodePtr> nodes;
        CollectSteps(ToXml(m_node), steps, 0, firstOnly, nodes);
        std::vector<CDomElement> found;
        found.reserve(nodes.size());
        for (xmlNodePtr node : nodes)
            found.push_back(CDomAccess::Element(m_document.Get(), node));
        return found;
    }
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContextPtr)> ctx(xmlXPathNewContext(ToXml(m_node)->doc),
                                                                       xmlXPathFreeContext);
    if (!ctx)
        Korv::ThrowMemoryException();
    ctx->error = IgnoreStructuredError;
    ctx->node = ToXml(m_node);
    for (const CNamespaceDecl& ns : m_document->GetSelectionNamespaces())
    {
        std::string prefix = ns.prefix.ToUtf8(), uri = ns.uri.ToUtf8();
        xmlXPathRegisterNs(ctx.get(), Bytes(prefix), Bytes(uri));
    }
    std::string expression = xpath.ToUtf8();
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObjectPtr)> result(
        xmlXPathEvalExpression(Bytes(expression), ctx.get()), xmlXPathFreeObject);
    if (!result || result->type != XPATH_NODESET)
        throw Korv::CCOMException(Korv::E_FAIL);
    std::vector<CDomElement> found;
    // The node set may be null when nothing matched.
    if (xmlNodeSetPtr set = result->nodesetval)
        for (int i = 0; i < set->nodeNr; ++i)
        {
            KORV_ASSERT(IsElement(set->nodeTab[i]));
            found.push_back(CDomAccess::Element(m_document.Get(), set->nodeTab[i]));
            if (firstOnly)
                break;
        }
    return found;
}

// Joins the text of all descendants: <a>x<b>y</b></a> gives "xy".
Korv::CUnicodeString CDomElement::GetText() const
{
    return TakeString(xmlNodeGetContent(ToXml(m_node)));
}

// Replaces all content, child elements included. The text is taken literally, so "&" is not read
// as the start of an entity. Empty text leaves the element with no children.
void CDomElement::SetText(const Korv::CUnicodeString& text)
{
    RemoveAllChildren();
    if (text.IsEmpty())
        return;
    std::string utf8 = text.ToUtf8();
    xmlNodePtr t = xmlNewDocTextLen(ToXml(m_node)->doc, Bytes(utf8), static_cast<int>(utf8.size()));
    if (!t)
        Korv::ThrowMemoryException();
    xmlAddChild(ToXml(m_node), t);
}

Korv::CUnicodeString CDomElement::GetXml() const
{
    Korv::CPtr<CDomDocument> scratch(new CDomDocument());
    // Dumped in place, the element would lack declarations that it inherits from its ancestors. As
    // the root of its own document it carries those it uses, so the text can be parsed on its own.
    CDomElement copy = CopyAsRootOf(*scratch);
    // Sized for the small elements most callers keep; the default page-sized buffer costs a fresh
    // page of memory on every call. It grows as the dump needs.
    std::unique_ptr<xmlBuffer, void (*)(xmlBufferPtr)> buffer(xmlBufferCreateSize(256), xmlBufferFree);
    if (!buffer)
        Korv::ThrowMemoryException();
    // The last zero turns formatting off, so no white space is added.
    if (xmlNodeDump(buffer.get(), CDomAccess::Doc(*scratch), CDomAccess::Node(copy), 0, 0) < 0)
        throw Korv::CCOMException(Korv::E_FAIL);
    return ToUnicode(xmlBufferContent(buffer.get()), static_cast<size_t>(xmlBufferLength(buffer.get())));
}

namespace
{
// libxml2 keeps declarations apart from attributes, but the indexed methods show them as one list,
// declarations first. With 2 declarations and 3 attributes, indexes 0 and 1 are declarations and 2
// to 4 attributes, the latter found at index - 2.
int CountDeclarations(xmlNodePtr node)
{
    int n = 0;
    for (xmlNsPtr ns = node->nsDef; ns; ns = ns->next)
        ++n;
    return n;
}

xmlNsPtr DeclarationAt(xmlNodePtr node, int index)
{
    xmlNsPtr ns = node->nsDef;
    while (ns && index-- > 0)
        ns = ns->next;
    return ns;
}

// An attribute of the xmlns namespace, or the bare "xmlns", which is always the default
// namespace's declaration and never an ordinary attribute.
bool IsDeclaration(const Korv::CUnicodeString& uri, const std::string& localName)
{
    return uri == xmlnsNamespaceUri || (uri.IsEmpty() && localName == "xmlns");
}

// Null when the index is past the end, which the callers assert against.
xmlAttrPtr PropertyAt(xmlNodePtr node, int index)
{
    xmlAttrPtr a = node->properties;
    while (a && index-- > 0)
        a = a->next;
    return a;
}
} // namespace

int CDomElement::GetAttributeCount() const
{
    int n = CountDeclarations(ToXml(m_node));
    for (xmlAttrPtr a = ToXml(m_node)->properties; a; a = a->next)
        ++n;
    return n;
}

// Fills in the URI, local name and value, but not the qualified name.
CAttribute CDomElement::GetAttribute(int index) const
{
    KORV_ASSERT(index >= 0);
    int declarations = CountDeclarations(ToXml(m_node));
    CAttribute attribute;
    if (index < declarations)
    {
        xmlNsPtr ns = DeclarationAt(ToXml(m_node), index);
        attribute.uri = xmlnsNamespaceUri;
        attribute.localName = ns->prefix ? ToUnicode(ns->prefix) : Korv::CUnicodeString(u"xmlns");
        attribute.value = ToUnicode(ns->href);
        return attribute;
    }
    xmlAttrPtr a = PropertyAt(ToXml(m_node), index - declarations);
    KORV_ASSERT(a);
    attribute.uri = a->ns ? ToUnicode(a->ns->href) : Korv::CUnicodeString();
    attribute.localName = ToUnicode(a->name);
    // libxml2 stores the value as child nodes of the attribute, so it has to be gathered from
    // them.
    attribute.value = TakeString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(a)));
    return attribute;
}

// Later indexes move down by one. Removing a declaration that names still use may lead to a new
// one being added, so the count need not fall.
void CDomElement::RemoveAttributeAt(int index)
{
    KORV_ASSERT(index >= 0);
    int declarations = CountDeclarations(ToXml(m_node));
    if (index < declarations)
    {
        CDomAccess::State(*m_document).MakeNamespaceRoom(); // before the declaration comes out
        // Pointing at the link rather than the declaration lets the first one be taken out in the
        // same way as the others.
        xmlNsPtr* link = &ToXml(m_node)->nsDef;
        for (int i = 0; i < index; ++i)
            link = &(*link)->next;
        xmlNsPtr ns = *link;
        *link = ns->next;
        ns->next = nullptr;
        CDomAccess::State(*m_document).KeepDetachedNamespace(ns);
        // Names that used the declaration get one again where they need it.
        ReconcileNamespaces(ToXml(m_node));
        return;
    }
    xmlAttrPtr a = PropertyAt(ToXml(m_node), index - declarations);
    KORV_ASSERT(a);
    // Freed at once, unlike a declaration, as no handle refers to an attribute.
    xmlRemoveProp(a);
}

// The index suits GetAttribute and RemoveAttributeAt until the attributes change; -1 means absent.
// On an element with xmlns:w, xmlns and w:val in that order, "xmlns" with no URI gives 1, and
// "val" with the URI of w gives 2.
int CDomElement::FindAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName) const
{
    std::string local = localName.ToUtf8(), href = uri.ToUtf8();
    int index = 0;
    if (IsDeclaration(uri, local))
    {
        for (xmlNsPtr ns = ToXml(m_node)->nsDef; ns; ns = ns->next, ++index)
            if (ns->prefix ? local == Chars(ns->prefix) : local == "xmlns")
                return index;
        return -1;
    }
    index = CountDeclarations(ToXml(m_node));
    for (xmlAttrPtr a = ToXml(m_node)->properties; a; a = a->next, ++index)
    {
        if (local != Chars(a->name))
            continue;
        if (href.empty() ? !a->ns : (a->ns && href == Chars(a->ns->href)))
            return index;
    }
    return -1;
}

// Declaring a prefix again with the same URI does nothing; with another URI it trips the
// assertion. An ordinary attribute that exists already gets the new value.
void CDomElement::SetAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                               const Korv::CUnicodeString& prefix, const Korv::CUnicodeString& value)
{
    std::string local = localName.ToUtf8(), href = uri.ToUtf8(), text = value.ToUtf8();
    KORV_ASSERT(!local.empty());
    if (IsDeclaration(uri, local))
    {
        // A declaration can be added, but a prefix that names may be using is never rebound.
        const xmlChar* declared = local == "xmlns" ? nullptr : Bytes(local);
        for (xmlNsPtr ns = ToXml(m_node)->nsDef; ns; ns = ns->next)
            if (xmlStrEqual(ns->prefix, declared))
            {
                KORV_ASSERT(text == Chars(ns->href));
                return;
            }
        if (!xmlNewNs(ToXml(m_node), Bytes(text), declared))
            KORV_INTERNAL_ERROR();
        // The new declaration may hide one of an ancestor that names here and below use.
        ReconcileNamespaces(ToXml(m_node));
        return;
    }
    xmlNsPtr ns = ResolveAttributeNamespace(ToXml(m_node), prefix.ToUtf8(), href);
    if (!xmlSetNsProp(ToXml(m_node), ns, Bytes(local), Bytes(text)))
        Korv::ThrowMemoryException();
}

// The target need not be empty, since SetRoot sets its former root aside. The target owns the copy
// before SetRoot runs, and once the copy has the document as parent, the destructor leaves it to
// the tree.
CDomElement CDomElement::CopyAsRootOf(CDomDocument& target) const
{
    xmlNodePtr copy = xmlDocCopyNode(ToXml(m_node), CDomAccess::Doc(target), 1);
    if (!copy)
        Korv::ThrowMemoryException();
    CDomAccess::State(target).KeepNewDetached(copy);
    CDomElement element = CDomAccess::Element(&target, copy);
    target.SetRoot(element);
    return element;
}

} // namespace XmlPlatform
