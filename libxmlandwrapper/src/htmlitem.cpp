#include <libxmlandwrapper/htmlitem.h>

#include <korv/exception.h>

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
CUnicodeString Convert(const xmlChar* bytes, int codePage)
{
    if (codePage == 0)
        KORV_INTERNAL_ERROR();
    return Korv::CString(reinterpret_cast<const char*>(bytes)).CreateUnicodeString(codePage);
}
} // namespace

bool CHtmlAttribute::GetName(CUnicodeString& name) const
{
    if (!attribute || !attribute->name)
        return false;
    name = Convert(attribute->name, codePage);
    return true;
}

bool CHtmlAttribute::GetValues(Korv::CArray<CUnicodeString>& values) const
{
    if (!attribute || !attribute->children)
        return false;
    for (xmlNode* piece = attribute->children; piece; piece = piece->next)
        if (piece->content)
            values.Add(Convert(piece->content, codePage));
    return true;
}

int CHtmlItem::GetType() const
{
    if (!node)
        return itemEmpty;
    switch (node->type)
    {
    case XML_ELEMENT_NODE: return itemElement;
    case XML_TEXT_NODE: return itemText;
    case XML_COMMENT_NODE: return itemComment;
    case XML_CDATA_SECTION_NODE: return itemCData;
    case XML_PI_NODE: return itemProcessingInstruction;
    default: return itemOther;
    }
}

bool CHtmlItem::GetName(CUnicodeString& name) const
{
    if (!node || !node->name)
        return false;
    name = Convert(node->name, codePage);
    return true;
}

bool CHtmlItem::GetText(CUnicodeString& text) const
{
    if (!node || !node->content)
        return false;
    text = Convert(node->content, codePage);
    return true;
}

bool CHtmlItem::GetParent(CHtmlItem& parent) const
{
    if (!node)
        return false;
    parent = CHtmlItem(codePage, node->parent);
    return parent.node != nullptr;
}

bool CHtmlItem::GetFirstChild(CHtmlItem& child) const
{
    if (!node)
        return false;
    child = CHtmlItem(codePage, node->children);
    return child.node != nullptr;
}

bool CHtmlItem::GetNextChild(const CHtmlItem& child, CHtmlItem& next) const
{
    if (!node || !child.node)
    {
        next = CHtmlItem();
        return false;
    }
    if (child.node->parent != node)
        KORV_INTERNAL_ERROR();
    next = CHtmlItem(codePage, child.node->next);
    return next.node != nullptr;
}

bool CHtmlItem::GetPreviousChild(const CHtmlItem& child, CHtmlItem& previous) const
{
    if (!node || !child.node)
    {
        previous = CHtmlItem();
        return false;
    }
    if (child.node->parent != node)
        KORV_INTERNAL_ERROR();
    previous = CHtmlItem(codePage, child.node->prev);
    return previous.node != nullptr;
}

bool CHtmlItem::GetLastChild(CHtmlItem& last) const
{
    if (!node || !node->children)
        return false;
    xmlNode* n = node->children;
    while (n->next)
        n = n->next;
    last = CHtmlItem(codePage, n);
    return true;
}

int CHtmlItem::CountNodes() const
{
    if (!node)
        return 1;
    // Depth first along the child and sibling links, climbing back by the parent links.
    int count = 1;
    xmlNode* parent = node;
    xmlNode* n = node->children;
    while (n)
    {
        if (n->parent != parent)
            KORV_INTERNAL_ERROR();
        ++count;
        if (n->children)
        {
            parent = n;
            n = n->children;
            continue;
        }
        while (!n->next)
        {
            n = parent;
            if (n == node)
                return count;
            parent = n->parent;
        }
        n = n->next;
    }
    return count;
}

template <class F> bool CHtmlItem::ForEachAttribute(F visit) const
{
    if (!node || node->type != XML_ELEMENT_NODE)
        return false;
    for (xmlAttr* a = node->properties; a; a = a->next)
    {
        if (a->parent != node)
            KORV_INTERNAL_ERROR();
        if (visit(CHtmlAttribute(a, codePage)))
            return true;
    }
    return false;
}

bool CHtmlItem::HasAttribute(const CUnicodeString& name) const
{
    return ForEachAttribute([&](const CHtmlAttribute& a) {
        CUnicodeString n;
        return a.GetName(n) && n.CompareNoCase(name);
    });
}

bool CHtmlItem::FindAttribute(const CUnicodeString& name, Korv::CArray<CUnicodeString>& values) const
{
    bool found = false;
    ForEachAttribute([&](const CHtmlAttribute& a) {
        CUnicodeString n;
        if (!a.GetName(n) || !n.CompareNoCase(name))
            return false;
        a.GetValues(values);
        found = values.GetSize() > 0;
        return true;
    });
    return found;
}

CUnicodeString CHtmlItem::GetAttributeValue(const CUnicodeString& name) const
{
    Korv::CArray<CUnicodeString> values;
    if (!FindAttribute(name, values))
        return {};
    // libxml2's HTML parser gives every attribute value as one text child; anything else is a
    // tree this filter did not make.
    if (values.GetSize() > 1)
        KORV_INTERNAL_ERROR();
    return values[0];
}

void CHtmlItem::GetAttributes(Korv::CArray<CHtmlAttribute>& attributes) const
{
    attributes.RemoveAll();
    ForEachAttribute([&](const CHtmlAttribute& a) {
        attributes.Add(a);
        return false;
    });
}

bool CHtmlItem::IsSameNode(const CHtmlItem& other) const
{
    if (!node || !other.node)
        KORV_INTERNAL_ERROR();
    return node == other.node;
}

bool IsEmptyHtmlElement(const CUnicodeString& lowerCaseName)
{
    const std::string name = lowerCaseName.ToUtf8();
    const htmlElemDesc* description = htmlTagLookup(reinterpret_cast<const xmlChar*>(name.c_str()));
    return description && description->empty;
}
} // namespace HtmlOnLibxml
