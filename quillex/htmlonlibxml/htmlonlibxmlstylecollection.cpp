/*
 * Turns style sheets, inline declarations and attribute formatting into styles of the document.
 * The constructor walks the page once and fills the rule list, in which a rule's position decides
 * the order it is applied in. PushElementStyle then combines the style on top of the stack with
 * the matching rules and the element's own formatting, and PopElementStyle goes back to the
 * enclosing style, so the two calls must be paired in the nesting order of the elements. Style
 * sheets and inline declarations both pass through ApplyCssProperties. Adding a rule makes the
 * index of candidates stale, and the next lookup builds it again.
 */
#include "htmlonlibxml/htmlonlibxmlstylecollection.h"

#include "htmlonlibxml/htmlonlibxmlvalues.h"

#include "general/progresscallbacks.h"
#include "general/texttools.h"

#include <text/body.h>
#include <text/document.h>
#include <text/style.h>
#include <text/styletools.h>

#include <korv/exception.h>

#include <algorithm>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
// False both when the property is absent and when its value is no colour, which lets callers chain
// one property name after another.
bool ReadColor(const CHtmlOnLibxmlCssProperties& set, const char16_t* name, COLORREF& color)
{
    CUnicodeString value;
    return set.GetValue(name, value) && ParseCssColor(value, color);
}

bool IsDecimalAtLeast700(const CUnicodeString& text)
{
    int n = 0;
    // Digits alone are accepted, so "+700" and "700.0" give false, as does a keyword such as
    // "normal".
    for (char16_t c : text.Std())
        if (c < u'0' || c > u'9')
            return false;
    // An empty text passes the loop above without a single test, so it has to be turned away here.
    if (text.IsEmpty())
        return false;
    // More digits than an int holds is certainly at least 700.
    return !text.Value(n, 10) || n >= 700;
}

// The mask bit is set for "off" as well, because a cleared flag with its mask bit set is a
// statement of its own: font-weight "normal" has to be able to undo an inherited bold.
void SetEffect(Text::CCharFormat& chars, std::uint32_t bit, bool on)
{
    chars.Mask |= bit;
    chars.Flags = on ? chars.Flags | bit : chars.Flags & ~bit;
}
} // namespace

void ApplyBorderSide(const CHtmlOnLibxmlCssProperties& set, const CUnicodeString& prefix, Text::CBlockFormat& block,
                     std::uint32_t sides)
{
    bool read = false;
    Text::measure width;
    int style = 0;
    COLORREF color = 0;
    CUnicodeString value;
    // Each part that is absent or unreadable is put back to its zero value, so nothing that a
    // failed parse may have left behind gets into the record.
    if (set.GetValue(prefix + u"-width", value) && ParseCssLength(value, width))
        read = true;
    else
        width = Text::measure{};
    if (set.GetValue(prefix + u"-style", value) && FindBorderStyleCode(value, style))
        read = true;
    else
        style = 0;
    if (ReadColor(set, (prefix + u"-color").Str(), color))
        read = true;
    else
        color = 0;
    // One readable part is enough to go on; with none at all the block keeps its borders and mask
    // bits.
    if (!read)
        return;
    for (int side = Text::borderTop; side <= Text::borderRight; ++side)
    {
        if (!(sides & Text::BorderMaskBit(side)))
            continue;
        block.Mask |= Text::BorderMaskBit(side);
        // The record is replaced whole, so a part that was not read goes in as zero and the side's
        // earlier value is not kept.
        block.Borders[side] = Text::CBorder{style, width, color};
    }
}

bool ApplyCssProperties(const CHtmlOnLibxmlCssProperties* declarations, Text::CBlockFormat& block,
                        Text::CCharFormat& chars)
{
    if (!declarations)
        KORV_INTERNAL_ERROR();
    const CHtmlOnLibxmlCssProperties& set = *declarations;
    // These copies are what the result is measured against at the end, so they must be taken
    // before the first change.
    const Text::CBlockFormat blockBefore = block;
    const Text::CCharFormat charsBefore = chars;
    CUnicodeString value;
    if (set.GetValue(u"font-family", value) && !value.IsEmpty())
    {
        chars.FontName = value;
        chars.Mask |= Text::cfFontName;
    }
    Text::measure size;
    if (set.GetValue(u"font-size", value) && ParseCssLength(value, size))
    {
        chars.Size = size;
        chars.Mask |= Text::cfSize;
    }
    COLORREF color = 0;
    if (ReadColor(set, u"color", color))
    {
        chars.TextColor = color;
        chars.Mask |= Text::cfTextColor;
    }
    // "background" is tried when "background-color" is absent or no colour. The colour goes into
    // both formats, so it applies to the text and to the block behind it.
    if (ReadColor(set, u"background-color", color) || ReadColor(set, u"background", color))
    {
        chars.BackgroundColor = color;
        chars.Mask |= Text::cfBackgroundColor;
        block.BackgroundColor = color;
        block.Mask |= Text::bfBackgroundColor;
    }
    // Any value that is not empty decides the bit one way or the other: "bold" and "700" set it,
    // "600" and "normal" clear it.
    if (set.GetValue(u"font-weight", value) && !value.IsEmpty())
        SetEffect(chars, Text::cfBold, value == u"bold" || value == u"bolder" || IsDecimalAtLeast700(value));
    if (set.GetValue(u"font-style", value) && !value.IsEmpty())
        SetEffect(chars, Text::cfItalic, value == u"italic" || value == u"oblique");
    if (set.GetValue(u"text-decoration", value))
    {
        // "underline" and "line-through" each switch on their own effect and leave the other
        // alone, while "none" has to clear both by name.
        if (value.CompareNoCase(u"underline"))
            SetEffect(chars, Text::cfUnderline, true);
        else if (value.CompareNoCase(u"line-through"))
            SetEffect(chars, Text::cfStrikeThrough, true);
        else if (value.CompareNoCase(u"none"))
        {
            SetEffect(chars, Text::cfUnderline, false);
            SetEffect(chars, Text::cfStrikeThrough, false);
        }
    }
    if (set.GetValue(u"vertical-align", value))
    {
        if (value.CompareNoCase(u"sub"))
            SetEffect(chars, Text::cfSubscript, true);
        else if (value.CompareNoCase(u"super"))
            SetEffect(chars, Text::cfSuperscript, true);
        else if (value.CompareNoCase(u"baseline"))
        {
            SetEffect(chars, Text::cfSubscript, false);
            SetEffect(chars, Text::cfSuperscript, false);
        }
    }
    const std::uint32_t top = Text::BorderMaskBit(Text::borderTop);
    const std::uint32_t bottom = Text::BorderMaskBit(Text::borderBottom);
    const std::uint32_t left = Text::BorderMaskBit(Text::borderLeft);
    const std::uint32_t right = Text::BorderMaskBit(Text::borderRight);
    // The general form comes first, so that a side's own declarations replace it. With
    // border-width 1px and border-top-width 3px, all four sides get 1px and the top then becomes
    // 3px.
    ApplyBorderSide(set, u"border", block, top | bottom | left | right);
    ApplyBorderSide(set, u"border-top", block, top);
    ApplyBorderSide(set, u"border-bottom", block, bottom);
    ApplyBorderSide(set, u"border-left", block, left);
    ApplyBorderSide(set, u"border-right", block, right);

    // The formats are compared, not the declarations counted: setting a value the format already
    // held is no change, and neither is a set of properties that are not read here.
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    return !tools->IsEqualBlockFormat(block, blockBefore) || !tools->IsEqualCharFormat(chars, charsBefore);
}

CUnicodeString GetStyleElementText(const CHtmlItem& element)
{
    CUnicodeString text;
    CHtmlItem child;
    // The child is both the position to go on from and the place for the result. Only CDATA nodes
    // count, since libxml2's HTML parser keeps the content of a style element in them.
    for (bool more = element.GetFirstChild(child); more; more = element.GetNextChild(child, child))
    {
        CUnicodeString piece;
        if (child.GetType() == itemCData && child.GetText(piece))
            text += piece;
    }
    return text;
}

CHtmlOnLibxmlStyleRule::CHtmlOnLibxmlStyleRule(std::unique_ptr<CHtmlOnLibxmlCssSelector> s, Text::IStyle* st)
    : selector(std::move(s)), style(st)
{
    // The members are tested and not the parameters, because the selector parameter is already
    // empty after the move.
    if (!selector || !style)
        KORV_INTERNAL_ERROR();
}

CHtmlOnLibxmlStyleCollection::CHtmlOnLibxmlStyleCollection(const CHtmlItem& root, Text::ITextDocument* document,
                                                           bool parseStyles)
    : m_parseStyles(parseStyles)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Text::IBody* body = document->GetBody();
    if (!body)
        KORV_INTERNAL_ERROR();
    if (!body->HasStyleCollection())
        body->CreateStyleCollection();
    if (!body->HasStyleCollection())
        KORV_INTERNAL_ERROR();
    // The body's styles must be at hand before the two calls below, since both create styles
    // through CreateGeneratedStyle, which raises an error without them.
    m_bodyStyles = body->GetStyleCollection();
    CollectStyleSheets(root);
    // These rules are added even when the page's styles are not parsed, so the rule list is not
    // empty once construction is done.
    AddQuirksModeRules();
}

CHtmlOnLibxmlStyleCollection::~CHtmlOnLibxmlStyleCollection() = default;

void CHtmlOnLibxmlStyleCollection::CollectStyleSheets(const CHtmlItem& root)
{
    // Every node in document order, the root included, without recursion.
    ++m_nodeCount;
    // Throughout the walk parent is the parent of child; the steps down and up change both
    // together to keep it so.
    CHtmlItem parent = root;
    CHtmlItem child;
    bool more = root.GetFirstChild(child);
    while (more)
    {
        QlxUtils::CCancelScope::Poll();
        ++m_nodeCount;
        CUnicodeString name;
        if (m_parseStyles && child.GetType() == itemElement && child.GetName(name) && name.CompareNoCase(u"style"))
        {
            const CUnicodeString text = GetStyleElementText(child);
            if (!text.IsEmpty())
                AddStyleSheet(text);
        }
        // A separate item takes the first child, so child still names the current node when there
        // is none and the walk has to move sideways.
        CHtmlItem first;
        if (child.GetFirstChild(first))
        {
            parent = child;
            child = first;
            continue;
        }
        // Climbs until some level has a next sibling. For a root holding a and c, with b inside a,
        // b has none, so child becomes a and parent the root, whose next child is c; the count
        // ends at 4.
        while (!parent.GetNextChild(child, child))
        {
            // The test comes before the climb, so the walk ends at the root and does not go on to
            // the root's own siblings.
            if (parent.IsSameNode(root))
                return;
            child = parent;
            parent.GetParent(parent);
        }
    }
}

void CHtmlOnLibxmlStyleCollection::AddStyleSheet(const CUnicodeString& text)
{
    CParsedStyleSheet sheet;
    ParseStyleSheet(text, sheet);
    // The two lists run in parallel: selector i belongs to declaration set i, and a missing set
    // raises an error in ApplyCssProperties.
    for (size_t i = 0; i < sheet.selectors.size(); ++i)
    {
        Text::CBlockFormat block;
        Text::CCharFormat chars;
        // The formats are fresh for each rule, so false means that the declarations have no effect
        // here. Such a rule gets neither a style nor a place in the list.
        if (!ApplyCssProperties(sheet.declarationSets[i].get(), block, chars))
            continue;
        Text::IStyle* style = CreateGeneratedStyle(u"Internal");
        if (!style)
            KORV_INTERNAL_ERROR();
        style->SetBlockFormat(block);
        style->SetCharFormat(chars);
        m_rules.push_back(std::make_unique<CHtmlOnLibxmlStyleRule>(std::move(sheet.selectors[i]), style));
        m_ruleIndexStale = true;
    }
}

void CHtmlOnLibxmlStyleCollection::AddQuirksModeRules()
{
    Text::IStyle* style = CreateGeneratedStyle(u"QuirksMode");
    Text::CCharFormat chars;
    chars.Size = {Text::unitFontSizeStep, 3};
    chars.Mask = Text::cfSize;
    style->SetCharFormat(chars);
    // The four rules share one style, so a change to it would reach all of them.
    for (const char16_t* name : {u"table", u"td", u"th", u"tr"})
        AddRule(name, style, -1);
}

void CHtmlOnLibxmlStyleCollection::AddHyperlinkColor(std::uint32_t color)
{
    Text::IStyle* style = CreateGeneratedStyle(u"HyperlinkColor");
    Text::CCharFormat chars;
    chars.TextColor = color;
    chars.Mask = Text::cfTextColor;
    style->SetCharFormat(chars);
    // Position 0 puts the rule before the others, which are then laid over it. It needs a list
    // with at least one rule, which the constructor provides, and it moves each other rule up by
    // one place.
    AddRule(u"a", style, 0);
}

void CHtmlOnLibxmlStyleCollection::AddRule(const CUnicodeString& selectorText, Text::IStyle* style, int position)
{
    // With four rules, 0 to 3 and -1 are accepted and 4 is an error: adding at the end is asked
    // for by -1 alone.
    if (position != -1 && (position < 0 || position >= static_cast<int>(m_rules.size())))
        KORV_INTERNAL_ERROR();
    if (!style)
        KORV_INTERNAL_ERROR();
    // SpaceOutControls changes its argument, hence the copy.
    CUnicodeString text = selectorText;
    SpaceOutControls(text);
    auto selector = CHtmlOnLibxmlCssSelector::Parse(text);
    if (!selector)
        KORV_INTERNAL_ERROR();
    auto rule = std::make_unique<CHtmlOnLibxmlStyleRule>(std::move(selector), style);
    if (position < 0)
        m_rules.push_back(std::move(rule));
    else
        m_rules.insert(m_rules.begin() + position, std::move(rule));
    m_ruleIndexStale = true;
}

void CHtmlOnLibxmlStyleCollection::BuildRuleIndex()
{
    m_rulesById.clear();
    m_rulesByClass.clear();
    m_rulesByName.clear();
    m_rulesForAny.clear();
    // The keys are lowered here and again in FindCandidateRules; both sides must do the same or a
    // rule is not found.
    const auto lower = [](const CUnicodeString& text) { return CUnicodeString(text).MakeLower().Std(); };
    for (int r = 0; r < static_cast<int>(m_rules.size()); ++r)
    {
        const CHtmlOnLibxmlCssSelector& selector = *m_rules[static_cast<size_t>(r)]->selector;
        // A group or rule without parts is tried everywhere, as before, so that it is reported.
        if (selector.rules.empty())
            m_rulesForAny.push_back(r);
        for (const auto& rule : selector.rules)
        {
            // The last item is the subject, the part that the element itself must satisfy. One key
            // is enough to file it under: "li#a.b" goes under the id a alone, since an element
            // without that id cannot match.
            const CHtmlOnLibxmlCssRuleItem* subject = rule->items.empty() ? nullptr : rule->items.back().get();
            std::vector<int>& bucket = !subject                               ? m_rulesForAny
                                       : !subject->id.IsEmpty()               ? m_rulesById[lower(subject->id)]
                                       : !subject->className.IsEmpty()        ? m_rulesByClass[lower(subject->className)]
                                       : !subject->lowerElementName.IsEmpty() ? m_rulesByName[subject->lowerElementName.Std()]
                                                                              : m_rulesForAny;
            // A group whose rules share a subject is filed once.
            if (bucket.empty() || bucket.back() != r)
                bucket.push_back(r);
        }
    }
    m_ruleIndexStale = false;
}

void CHtmlOnLibxmlStyleCollection::FindCandidateRules(const CCssElementFacts& facts, std::vector<int>& candidates)
{
    // Building at the first lookup after a change means that a run of added rules costs one build.
    if (m_ruleIndexStale)
        BuildRuleIndex();
    candidates = m_rulesForAny;
    const auto add = [&](const std::unordered_map<std::u16string, std::vector<int>>& map, const CUnicodeString& key) {
        if (key.IsEmpty())
            return;
        const auto found = map.find(CUnicodeString(key).MakeLower().Std());
        if (found != map.end())
            candidates.insert(candidates.end(), found->second.begin(), found->second.end());
    };
    // A node that is no element has no id, class or name to look up and gets just the rules filed
    // for any.
    if (facts.isElement)
    {
        add(m_rulesById, facts.Id());
        add(m_rulesByClass, facts.Class());
        add(m_rulesByName, facts.lowerName);
    }
    // The buckets come one after another, but rules must be tried in list order, and a group such
    // as "td, .x" can be in two of them. With 5 for any, 1 and 4 by class and 0 and 4 by name, the
    // result is 0, 1, 4, 5.
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
}

Text::IStyle* CHtmlOnLibxmlStyleCollection::CreateGeneratedStyle(const CUnicodeString& base)
{
    if (!m_bodyStyles)
        KORV_INTERNAL_ERROR();
    // One counter serves all base names, so two page rules and the fixed ones give Internal0,
    // Internal1 and QuirksMode2.
    const CUnicodeString name = base + Korv::UnicodeStr(m_styleCounter);
    ++m_styleCounter;
    Text::IStyle* style = m_bodyStyles->CreateStyle(name);
    if (!style)
        KORV_INTERNAL_ERROR();
    return style;
}

Korv::CPtr<Text::IStyle> CHtmlOnLibxmlStyleCollection::CombineStyles(const std::vector<Text::IStyle*>& styles)
{
    if (styles.empty())
        return nullptr;
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    Text::CCharFormat chars = styles[0]->GetCharFormat(false);
    Text::CBlockFormat block = styles[0]->GetBlockFormat(false);
    // Styles are laid over one another from left to right, so a later one wins where both state a
    // value. The result goes through c and b, which keeps the output apart from the inputs.
    for (size_t i = 1; i < styles.size(); ++i)
    {
        Text::CCharFormat c;
        Text::CBlockFormat b;
        tools->CombineCharFormats(c, chars, styles[i]->GetCharFormat(false));
        tools->CombineBlockFormats(b, block, styles[i]->GetBlockFormat(false));
        chars = c;
        block = b;
    }
    // A new style is made even for a list of one, so the result does not change when an input
    // style is rewritten later.
    Text::IStyle* style = CreateGeneratedStyle(u"StyleCombination");
    style->SetCharFormat(chars);
    style->SetBlockFormat(block);
    return Korv::CPtr<Text::IStyle>(style);
}

Korv::CPtr<Text::IStyle> CHtmlOnLibxmlStyleCollection::PushElementStyle(const CHtmlItem& element,
                                                                        const Text::CCharFormat& attributeChars,
                                                                        const Text::CBlockFormat& attributeBlock)
{
    std::vector<Text::IStyle*> list;
    // The parent's combined style goes first and already holds what its own ancestors contributed,
    // so the top of the stack is all that is needed.
    if (m_styleStack.GetSize() > 0)
        list.push_back(m_styleStack.Last().Get());
    const CCssElementFacts facts(element);
    // Only the rules whose subject can be this element are tried, in their order.
    std::vector<int> candidates;
    FindCandidateRules(facts, candidates);
    for (const int r : candidates)
        if (const CHtmlOnLibxmlStyleRule& rule = *m_rules[static_cast<size_t>(r)]; rule.selector->Match(facts))
            list.push_back(rule.style.Get());
    Text::CCharFormat chars = attributeChars;
    Text::CBlockFormat block = attributeBlock;
    if (m_parseStyles)
    {
        CUnicodeString text = element.GetAttributeValue(u"style");
        SpaceOutControls(text);
        RemoveCssComments(text);
        // Trimming follows the removal of comments, so an attribute holding nothing but a comment
        // and spaces counts as empty and is not parsed.
        text.Trim();
        std::unique_ptr<CHtmlOnLibxmlCssProperties> set;
        if (!text.IsEmpty())
            set = CHtmlOnLibxmlCssProperties::Parse(text);
        Text::CBlockFormat inlineBlock;
        Text::CCharFormat inlineChars;
        if (set && ApplyCssProperties(set.get(), inlineBlock, inlineChars))
        {
            Text::IStyleTools* tools = Quillex::GetStyleTools();
            Text::CCharFormat c;
            Text::CBlockFormat b;
            // The attribute formats come second and therefore win over the inline declarations
            // where both state a value.
            tools->CombineCharFormats(c, inlineChars, chars);
            tools->CombineBlockFormats(b, inlineBlock, block);
            chars = c;
            block = b;
        }
    }
    // The collection may already hold a style of this name, so it is looked up before one is
    // created.
    if (!m_attributesStyle)
        m_attributesStyle = m_bodyStyles->FindStyle(u"AttributesAndInline");
    if (!m_attributesStyle)
        m_attributesStyle = m_bodyStyles->CreateStyle(u"AttributesAndInline");
    Text::IStyle* attributes = m_attributesStyle;
    if (!attributes)
        KORV_INTERNAL_ERROR();
    // This one style is rewritten for each element. That works because CombineStyles copies its
    // formats into a new style before the next element comes.
    attributes->SetCharFormat(chars);
    attributes->SetBlockFormat(block);
    list.push_back(attributes);
    Korv::CPtr<Text::IStyle> result = CombineStyles(list);
    m_styleStack.Add(result);
    return result;
}

Korv::CPtr<Text::IStyle> CHtmlOnLibxmlStyleCollection::PopElementStyle()
{
    if (m_styleStack.GetSize() == 0)
        return nullptr;
    // A call on an empty stack returned above without a change. Closing the outermost element also
    // gives null, as no style encloses it.
    m_styleStack.RemoveAt(m_styleStack.GetSize() - 1);
    if (m_styleStack.GetSize() == 0)
        return nullptr;
    return m_styleStack.Last();
}
} // namespace HtmlOnLibxml
