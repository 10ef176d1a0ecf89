#include "docx/docxstylespart.h"

#include "docx/wmlformat.h"
#include "docx/wmllistimporter.h"
#include "general/outlinelevel.h"
#include "general/texttoolsformats.h"
#include "oxml/oxmlvaluetables.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <text/style.h>

#include <korv/exception.h>

#include <unordered_map>
#include <utility>
#include <vector>

namespace OXml
{
namespace
{
using Korv::CUnicodeString;

int ReadStyleType(const CXMLElement& element)
{
    int type = CDocxStylesPart::paragraphType;
    CUnicodeString name;
    if (!element.FindAttribute(u"w:type", name) || !GetStyleTypeValue(name, type))
        type = CDocxStylesPart::paragraphType;
    return type;
}

// Every w:style with an id, in document order; one without w:styleId defines nothing anyone could
// name, so it is passed over as other readers pass it.
template <class F> void ForEachStyleElement(const CXMLElement& root, F&& f)
{
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        CUnicodeString id;
        if (child.GetName() == u"w:style" && child.FindAttribute(u"w:styleId", id) && !id.IsEmpty())
            f(child, id);
    }
}

// The base links of one import, decided in document order and given to the engine at the end.
//
// A link is refused when it would make a style its own ancestor. Asking the engine's chains for
// every link costs the depth of the chain each time, which a long w:basedOn chain makes quadratic.
// Here each style's tree root is kept in a union-find, so a style linked for the first time (the
// usual case: it has no base yet, so it is a root) costs near-constant time. A style linked again
// (a repeated w:styleId, or a style the collection held before) moves a whole subtree, which the
// union-find cannot follow: from then on links are checked by walking the chain.
class CBaseLinks
{
public:
    // The link that SetBaseStyleSafe would make: refused when it closes a cycle; null clears.
    void Link(Text::IStyle* style, Text::IStyle* base)
    {
        const int node = Node(style);
        const int target = base ? Node(base) : -1;
        if (m_nodes[node].base >= 0)
            m_unionFindValid = false; // a subtree moves
        if (target >= 0 && ClosesCycle(node, target))
            return;
        if (target >= 0 && m_unionFindValid)
            Join(node, target);
        m_nodes[node].base = target;
    }

    // Gives every link to the engine. The styles are cleared first and then linked deepest first,
    // so each engine check meets a base that has no base of its own yet.
    void Apply()
    {
        for (const CNode& node : m_nodes)
            if (node.style->GetBaseStyle())
                node.style->SetBaseStyle(nullptr);
        const std::vector<int> depth = Depths();
        std::vector<std::vector<int>> byDepth;
        for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
            if (m_nodes[i].base >= 0)
            {
                if (byDepth.size() <= static_cast<std::size_t>(depth[i]))
                    byDepth.resize(depth[i] + 1);
                byDepth[depth[i]].push_back(i);
            }
        for (auto level = byDepth.rbegin(); level != byDepth.rend(); ++level)
            for (int i : *level)
                m_nodes[i].style->SetBaseStyle(m_nodes[m_nodes[i].base].style);
    }

private:
    struct CNode
    {
        Text::IStyle* style;
        int base;    // -1: none
        int parent;  // union-find
        int root;    // the tree root, valid at a union-find representative
    };

    // The style's node; a style the collection held before comes with its chain of bases, which
    // it keeps until this import relinks it.
    int Node(Text::IStyle* style)
    {
        if (const auto found = m_index.find(style); found != m_index.end())
            return found->second;
        const int first = static_cast<int>(m_nodes.size());
        Text::IStyle* s = style;
        for (; s && !m_index.contains(s); s = s->GetBaseStyle())
        {
            const int node = static_cast<int>(m_nodes.size());
            m_index.emplace(s, node);
            m_nodes.push_back({s, node + 1, node, node});
        }
        m_nodes.back().base = s ? m_index.at(s) : -1;
        if (m_nodes.size() > static_cast<std::size_t>(first) + 1 || s)
            m_unionFindValid = false;
        return first;
    }

    int Find(int node)
    {
        int top = node;
        while (m_nodes[top].parent != top)
            top = m_nodes[top].parent;
        while (m_nodes[node].parent != top)
            node = std::exchange(m_nodes[node].parent, top);
        return top;
    }

    // node is a tree root; its tree now hangs below target.
    void Join(int node, int target)
    {
        const int into = Find(target);
        m_nodes[Find(node)].parent = into;
    }

    bool ClosesCycle(int node, int base)
    {
        if (m_unionFindValid) // node is a tree root
            return m_nodes[Find(base)].root == node;
        for (int at = base, steps = 0; at >= 0 && steps <= static_cast<int>(m_nodes.size());
             at = m_nodes[at].base, ++steps)
            if (at == node)
                return true;
        return false;
    }

    // Each style's distance from its tree root, each chain walked once.
    std::vector<int> Depths() const
    {
        std::vector<int> depth(m_nodes.size(), -1);
        std::vector<int> pending;
        for (int i = 0; i < static_cast<int>(m_nodes.size()); ++i)
        {
            int at = i;
            for (; at >= 0 && depth[at] < 0; at = m_nodes[at].base)
                pending.push_back(at);
            int d = at >= 0 ? depth[at] : -1;
            for (auto p = pending.rbegin(); p != pending.rend(); ++p)
                depth[*p] = ++d;
            pending.clear();
        }
        return depth;
    }

    std::unordered_map<Text::IStyle*, int> m_index;
    std::vector<CNode> m_nodes;
    bool m_unionFindValid = true;
};
} // namespace

bool ReadOnOffValue(const CUnicodeString& text, bool other)
{
    if (text == u"1" || text == u"true" || text == u"on")
        return true;
    if (text == u"0" || text == u"false" || text == u"off")
        return false;
    return other;
}

CDocxStylesPart::CDocxStylesPart(const CUnicodeString& path) : m_document(path, WordprocessingMLNamespaces, true)
{
    m_root = m_document.GetRoot();
    if (m_root.IsEmpty())
    {
        m_root = m_document.CreateRoot(u"w:styles");
        m_changed = true;
    }
    CheckFileData(m_root.GetName() == u"w:styles");
    ReadStyleTypes();
}

void CDocxStylesPart::ReadStyleTypes()
{
    if (m_styleTypes.GetCount() != 0)
        KORV_INTERNAL_ERROR();
    m_styleTypes.SetAt(defaultFormattingStyleName, paragraphType);
    m_defaultParagraphStyleId = defaultFormattingStyleName;
    ForEachStyleElement(m_root, [&](const CXMLElement& element, const CUnicodeString& id) {
        if (m_styleTypes.Contains(id))
            return;
        const int type = ReadStyleType(element);
        m_styleTypes.SetAt(id, type);
        if (!ReadOnOffValue(element.GetValueOrDefault(u"w:default", {}), false))
            return;
        if (type == paragraphType)
            m_defaultParagraphStyleId = id;
        else if (type == characterType)
            m_defaultCharacterStyleId = id;
        else if (type == tableType)
            m_defaultTableStyleId = id;
    });
}

int CDocxStylesPart::GetStyleType(const CUnicodeString& styleId) const
{
    return m_styleTypes.Get(styleId);
}

void CDocxStylesPart::ImportStyles(Text::IStyleCollection* collection, const CWmlFormat& format) const
{
    if (!collection)
        KORV_INTERNAL_ERROR();
    Text::IStyle* defaults = collection->CreateStyle(defaultFormattingStyleName);
    if (!defaults)
        KORV_INTERNAL_ERROR();
    defaults->SetBlockFormat(ReadParagraphProperties(m_root.FindChild(u"w:docDefaults/w:pPrDefault/w:pPr")));
    defaults->SetCharFormat(format.ReadRunProperties(m_root.FindChild(u"w:docDefaults/w:rPrDefault/w:rPr")));
    ForEachStyleElement(m_root, [&](const CXMLElement& element, const CUnicodeString& id) {
        ImportStyle(element, id, collection, format);
    });
    // Every element links, a repeated id's too, after the earlier element of that id.
    CBaseLinks links;
    ForEachStyleElement(m_root, [&](const CXMLElement& element, const CUnicodeString& id) {
        const int type = GetStyleType(id);
        if (type == numberingType)
            return;
        Text::IStyle* style = collection->GetStyle(id);
        CUnicodeString name;
        if (element.FindChildAttribute(u"w:basedOn", u"w:val", name))
            links.Link(style, collection->FindStyle(name));
        else if (type == paragraphType)
            links.Link(style, defaults);
        if (element.FindChildAttribute(u"w:next", u"w:val", name))
            style->SetNextStyle(collection->FindStyle(name));
    });
    links.Apply();
}

void CDocxStylesPart::ImportStyle(const CXMLElement& element, const CUnicodeString& id,
                                  Text::IStyleCollection* collection, const CWmlFormat& format) const
{
    const int type = ReadStyleType(element);
    if (type == numberingType)
        return;
    if (collection->FindStyle(id))
        return; // the first definition wins
    Text::IStyle* style = collection->CreateStyle(id);
    if (!style)
        KORV_INTERNAL_ERROR();
    CUnicodeString name;
    if (element.FindChildAttribute(u"w:name", u"w:val", name))
        style->SetDisplayName(name);
    if (type == paragraphType || type == characterType)
        style->SetCharFormat(format.ReadRunProperties(element.FindChild(u"w:rPr")));
    if (type == paragraphType)
    {
        style->SetBlockFormat(ReadParagraphProperties(element.FindChild(u"w:pPr")));
        int numId = 0;
        if (element.FindChildIntAttribute(u"w:pPr/w:numPr/w:numId", u"w:val", numId))
            SetIntAttribute(numId, style, OXml::numberingIdAttributeName);
        // A style's outline level makes its paragraphs headings whatever its name.
        if (int outline = -1; element.FindChildIntAttribute(u"w:pPr/w:outlineLvl", u"w:val", outline))
            Quillex::SetStyleOutlineLevel(style, outline + 1);
    }
    else if (type == tableType)
        style->SetBlockFormat(ReadTableProperties(element.FindChild(u"w:tblPr")));
}

void CDocxStylesPart::ExportStyle(Text::IStyle* style, int type, const CWmlFormat& format)
{
    if (!style)
        KORV_INTERNAL_ERROR();
    // The style, then its base with all the base brings, then its next style; a stack rather than
    // recursion, since a base chain may be as long as the part.
    std::vector<Text::IStyle*> pending{style};
    while (!pending.empty())
    {
        Text::IStyle* s = pending.back();
        pending.pop_back();
        if (m_styleTypes.Contains(s->GetName()))
            continue;
        WriteStyle(s, type, format);
        if (Text::IStyle* next = s->GetNextStyle())
            pending.push_back(next);
        if (Text::IStyle* base = s->GetBaseStyle())
            pending.push_back(base);
    }
}

void CDocxStylesPart::WriteStyle(Text::IStyle* style, int type, const CWmlFormat& format)
{
    m_styleTypes.SetAt(style->GetName(), type);
    m_changed = true;
    CXMLElement element = m_root.AddChild(u"w:style");
    element.SetAttribute(u"w:styleId", style->GetName());
    element.SetAttribute(u"w:type", GetStyleTypeName(type));
    // Readers show a style by its name and take the id for one only when it has none.
    const Korv::CUnicodeString displayName = style->GetDisplayName();
    element.AddChild(u"w:name").SetAttribute(u"w:val", displayName.IsEmpty() ? style->GetName() : displayName);
    if (Text::IStyle* base = style->GetBaseStyle())
        element.AddChild(u"w:basedOn").SetAttribute(u"w:val", base->GetName());
    if (Text::IStyle* next = style->GetNextStyle())
        element.AddChild(u"w:next").SetAttribute(u"w:val", next->GetName());
    if (type == paragraphType || type == characterType)
        format.WriteRunProperties(style->GetCharFormat(false), nullptr, element.AddChild(u"w:rPr"));
    if (type == paragraphType)
    {
        CXMLElement pPr = element.AddChild(u"w:pPr");
        format.WriteParagraphProperties(style->GetBlockFormat(false), nullptr, pPr);
        // Readers take a heading style for one only by the level it carries, whatever its name.
        const int level = Quillex::GetStyleOutlineLevel(style);
        if (level != 0 && pPr.FindChild(u"w:outlineLvl").IsEmpty())
            WriteOutlineLevel(pPr, level);
    }
    if (type == tableType)
        format.WriteTableProperties(style->GetBlockFormat(false), nullptr, element.AddChild(u"w:tblPr"));
}
} // namespace OXml
