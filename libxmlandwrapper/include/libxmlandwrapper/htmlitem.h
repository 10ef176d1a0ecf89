// Handles over a page parsed by libxml2's HTML parser: a node, an attribute, and the document
// that owns them. Handles are plain values (a code page and a pointer) that own nothing; they
// must not outlive the CHtmlDocument they came from. Every walk here is a loop, so that the
// deepest page the input guard lets through costs no stack.
#pragma once

#include <korv/array.h>
#include <korv/file.h>
#include <korv/string.h>

struct _xmlNode;
struct _xmlAttr;
struct _xmlDoc;

namespace HtmlOnLibxml
{
enum THtmlItemType
{
    itemEmpty = -1,
    // A node the filter does not walk into: the document node above the root element, a
    // document type, an entity. Walks skip it.
    itemOther = 0,
    itemElement = 1,
    itemText = 2,
    itemComment = 3,
    itemCData = 4,
    itemProcessingInstruction = 5,
};

class CHtmlAttribute
{
public:
    CHtmlAttribute() = default;
    CHtmlAttribute(_xmlAttr* attr, int cp) : attribute(attr), codePage(cp) {}
    virtual ~CHtmlAttribute() = default;
    CHtmlAttribute(const CHtmlAttribute&) = default;
    CHtmlAttribute& operator=(const CHtmlAttribute&) = default;

    bool IsEmpty() const { return attribute == nullptr; }
    // False, name untouched, for an empty handle or an attribute without a name.
    bool GetName(Korv::CUnicodeString& name) const;
    // Appends the value pieces (the text of each value child, in order) without clearing;
    // false for an empty handle or an attribute without value children.
    bool GetValues(Korv::CArray<Korv::CUnicodeString>& values) const;

    _xmlAttr* attribute = nullptr;
    int codePage = 0;
};

class CHtmlItem
{
public:
    CHtmlItem() = default;
    CHtmlItem(int cp, _xmlNode* n) : codePage(cp), node(n) {}
    virtual ~CHtmlItem() = default;
    CHtmlItem(const CHtmlItem&) = default;
    CHtmlItem& operator=(const CHtmlItem&) = default;

    bool IsEmpty() const { return node == nullptr; }
    int GetType() const;
    // An element's tag name as the parser gives it, a processing instruction's target.
    bool GetName(Korv::CUnicodeString& name) const;
    // The content of a text, comment or CDATA node.
    bool GetText(Korv::CUnicodeString& text) const;
    bool GetParent(CHtmlItem& parent) const;
    bool GetFirstChild(CHtmlItem& child) const;
    // child must be a child of this node; next may be the same object as child.
    bool GetNextChild(const CHtmlItem& child, CHtmlItem& next) const;
    bool GetPreviousChild(const CHtmlItem& child, CHtmlItem& previous) const;
    bool GetLastChild(CHtmlItem& last) const;
    // The node itself and every node below it; an empty handle counts 1.
    int CountNodes() const;
    // Attribute names compare ignoring case; an attribute without a value counts here.
    bool HasAttribute(const Korv::CUnicodeString& name) const;
    // Appends the value pieces of the first attribute of that name; true when values is then
    // not empty.
    bool FindAttribute(const Korv::CUnicodeString& name, Korv::CArray<Korv::CUnicodeString>& values) const;
    // The value of the first attribute of that name, empty when absent or without a value.
    Korv::CUnicodeString GetAttributeValue(const Korv::CUnicodeString& name) const;
    // Clears the array and appends the node's attributes in list order.
    void GetAttributes(Korv::CArray<CHtmlAttribute>& attributes) const;
    // Both handles hold the same node; an empty handle on either side is an internal error.
    bool IsSameNode(const CHtmlItem& other) const;

    int codePage = 0;
    _xmlNode* node = nullptr;

private:
    template <class F> bool ForEachAttribute(F visit) const;
};

// A page parsed from UTF-8 bytes; its own item is the root element.
class CHtmlDocument : public CHtmlItem
{
public:
    CHtmlDocument() = default;
    ~CHtmlDocument() override;
    CHtmlDocument(const CHtmlDocument&) = delete;
    CHtmlDocument& operator=(const CHtmlDocument&) = delete;

    // Parses the file's UTF-8 bytes from its current position; malformed markup is recovered
    // silently and nothing is written to standard error. Always true.
    bool Load(Korv::CBaseFile& file);

    _xmlDoc* document = nullptr;

private:
    void Free();
};

// Bytes handed to the parser at a time.
inline constexpr int htmlParseChunkSize = 10000;
// The parser options: recover, no errors or warnings, no blank text, no network, and the
// page's own encoding declarations ignored (the bytes are always UTF-8).
inline constexpr int htmlParseOptions = 0x200961;

// Whether libxml2's description of the element (a lower-case name) marks it as empty.
bool IsEmptyHtmlElement(const Korv::CUnicodeString& lowerCaseName);
} // namespace HtmlOnLibxml
