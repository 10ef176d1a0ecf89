// A DOM on libxml2's tree: documents and element handles.
//
// A CDomDocument owns its libxml2 document. Element handles hold a reference to the document, so
// the tree lives as long as any handle into it. Elements that are removed from the tree, and
// elements created but never inserted, stay alive until their document goes: a handle to them
// never dangles.
//
// Loading follows the reader's rules (no DTD loading, no external or user entities, nesting at
// most maxNestingDepth) and keeps whitespace-only text.
#pragma once

#include <korv/object.h>
#include <xmlplatform/events.h>

#include <memory>
#include <string>
#include <vector>

namespace XmlPlatform
{
class CDomElement;
// A node of the tree; what it is, only the implementation knows.
struct CDomNode;
namespace Detail
{
struct CDomAccess;
}

class CDomDocument : public Korv::CFastObject
{
public:
    CDomDocument();
    ~CDomDocument() override;
    CDomDocument(const CDomDocument&) = delete;
    CDomDocument& operator=(const CDomDocument&) = delete;

    // The prefixes that path selections may use, with their namespace names.
    void SetSelectionNamespaces(std::vector<CNamespaceDecl> namespaces)
    {
        m_selection = std::move(namespaces);
    }
    const std::vector<CNamespaceDecl>& GetSelectionNamespaces() const { return m_selection; }

    // Replaces the content by the parsed bytes; CSyntaxError when they are not a well-formed
    // document. With ignoreDeclaredEncoding the bytes are UTF-8 whatever the declaration says.
    void Load(const void* data, size_t length, bool ignoreDeclaredEncoding);
    // The document as UTF-8 with an XML declaration.
    std::string Save() const;

    // Null when the document has no document element.
    CDomElement GetRoot();
    // Makes the element (of this document) the document element; a previous one is detached.
    void SetRoot(const CDomElement& element);
    // A new element, not inserted, whose namespace is declared on itself when it has one.
    CDomElement CreateElement(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& uri);

private:
    friend struct Detail::CDomAccess;
    struct CState; // the tree and what handles may still point into
    std::unique_ptr<CState> m;
    std::vector<CNamespaceDecl> m_selection;
};

// A handle to one element of a CDomDocument, or the null handle.
class CDomElement
{
public:
    CDomElement() = default;

    bool IsNull() const { return m_node == nullptr; }
    CDomDocument* Document() const { return m_document.Get(); }
    friend bool operator==(const CDomElement& a, const CDomElement& b) { return a.m_node == b.m_node; }

    Korv::CUnicodeString GetLocalName() const;
    Korv::CUnicodeString GetNamespaceUri() const;
    Korv::CUnicodeString GetQualifiedName() const;

    enum TParentKind
    {
        noParent,
        elementParent,
        documentParent,
        otherParent
    };
    TParentKind GetParentKind() const;
    CDomElement GetParent() const; // null unless the parent is an element
    CDomElement GetPreviousSiblingElement() const;
    CDomElement GetNextSiblingElement() const;
    CDomElement GetFirstChildElement() const;
    CDomElement GetLastChildElement() const;
    bool IsDocumentElement() const;

    // Inserts child before `before` (one of this element's children; null: at the end). An element
    // of another document is copied in; one of this document is moved. Namespace declarations are
    // fixed up so that every name keeps its namespace. Answers the inserted element.
    CDomElement InsertChild(const CDomElement& child, const CDomElement& before);
    // Moves every child node (text included) to the end of target, in order.
    void MoveChildrenTo(CDomElement& target);
    // Detaches this element from its parent.
    void Remove();
    // Detaches every child node.
    void RemoveAllChildren();

    // XPath 1.0 with this element as context and the document's selection namespaces. Every match
    // must be an element (else an internal error); an invalid expression raises the COM exception.
    std::vector<CDomElement> Select(const Korv::CUnicodeString& xpath, bool firstOnly) const;

    Korv::CUnicodeString GetText() const;
    void SetText(const Korv::CUnicodeString& text); // replaces all content
    // The element alone as XML text, with the namespace declarations it needs.
    Korv::CUnicodeString GetXml() const;

    // Attributes: the namespace declarations first (as attributes of the xmlns namespace whose
    // local name is the prefix, or "xmlns"), then the others in document order.
    int GetAttributeCount() const;
    CAttribute GetAttribute(int index) const; // qualifiedName left empty
    void RemoveAttributeAt(int index);
    int FindAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName) const;
    // Changes or adds; prefix is the one to declare if the namespace has no prefix in scope.
    void SetAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                      const Korv::CUnicodeString& prefix, const Korv::CUnicodeString& value);

    // A deep copy made the document element of `target` (replacing its root), carrying the
    // declarations of every namespace it uses.
    CDomElement CopyAsRootOf(CDomDocument& target) const;
    // Sends the element and its content (elements, text, processing instructions; no comments)
    // to the sink, with each element's own declarations and qualified names as they stand.
    void Walk(IEventSink& sink) const;

private:
    friend struct Detail::CDomAccess;
    CDomElement(CDomDocument* document, CDomNode* node);

    Korv::CPtr<CDomDocument> m_document;
    CDomNode* m_node = nullptr;
};

// Builds elements from events: as a document's new root, under a parent element, or as a
// detached element of the document. Namespaces that names need are declared where first needed.
class CDomBuilder : public IEventSink
{
public:
    enum TPlacement
    {
        asRoot,
        underParent,
        detached
    };
    CDomBuilder(CDomDocument& document, TPlacement placement, const CDomElement& parent = CDomElement());

    void StartElement(const CStartTag& tag) override;
    void EndElement(const Korv::CUnicodeString&, const Korv::CUnicodeString&,
                    const Korv::CUnicodeString&) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;

    // The first element built (null before any).
    CDomElement GetTop() const { return m_top; }
    bool IsComplete() const { return !m_top.IsNull() && m_open.empty(); }

private:
    void Place(CDomNode* node);
    CDomDocument& m_document;
    TPlacement m_placement;
    CDomElement m_parent;
    CDomElement m_top;
    std::vector<CDomNode*> m_open;
};
} // namespace XmlPlatform
