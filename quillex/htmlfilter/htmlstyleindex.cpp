/*
 * Turns style sheets and "style" attributes into document styles and works out which apply to each
 * element while an import walks the page. The constructor files each rule under the id, class or
 * tag of its last component. EnterElement records the element as open, gathers the matching rules
 * and the element's own style, combines them and puts the result on a composition of the open
 * elements' styles. ExitElement takes it off again, so each entry needs an exit with the same
 * element index. One clock, m_clock, orders rules, entries and exits, and matching compares these
 * times to tell what was open when.
 */
#include "htmlfilter/htmlstyleindex.h"

#include "general/texttools.h"

#include <text/style.h>
#include <text/styletools.h>

#include <korv/array.h>
#include <korv/exception.h>

#include <algorithm>
#include <cstring>

using Korv::CUnicodeString;

namespace Html
{
namespace
{
bool DefinesNothing(const Text::CCharFormat& c, const Text::CBlockFormat& b)
{
    return c.Mask == 0 && b.Mask == 0;
}

// Splits a simple selector into tag, class and id: "P", "P#top", "P.note", "P.note#top".
void SplitSimpleSelector(const CUnicodeString& head, CStyleSelector& component)
{
    // "P.note#top" has its dot at 1 and the hash at 6, so the class is the 4 characters from 2,
    // "note", and the id starts at 7, "top". A selector that begins with a dot or hash leaves the
    // tag empty, which matches every element.
    int dot = head.Find(u'.');
    int hash = head.Find(u'#');
    if (dot < 0 && hash < 0)
    {
        component.tag = head;
        return;
    }
    // The hash comes first, or there is no dot: everything after it is the id.
    if (dot < 0 || (hash >= 0 && hash < dot))
    {
        component.tag = head.Left(hash);
        component.id = head.Mid(hash + 1);
        return;
    }
    component.tag = head.Left(dot);
    int idHash = head.Find(u'#', dot + 1);
    if (idHash < 0)
        component.cls = head.Mid(dot + 1);
    else
    {
        component.cls = head.Mid(dot + 1, idHash - dot - 1);
        component.id = head.Mid(idHash + 1);
    }
}

// Hashes the formats for the lookup in CreateElementStyle. Different formats may share a key, as
// HasSameFormats decides in the end. A field left out here costs extra comparisons, but a value
// that differs between equal formats would stop them from being shared.
size_t FormatsKey(Text::IStyle* style)
{
    const Text::CCharFormat c = style->GetCharFormat(false);
    const Text::CBlockFormat b = style->GetBlockFormat(false);
    size_t key = c.FontName.HashKey();
    auto mix = [&key](std::uint32_t v) { key = key * 1000003u ^ v; };
    for (std::uint32_t v : {static_cast<std::uint32_t>(c.Size.Unit), static_cast<std::uint32_t>(c.Size.Value),
                            c.TextColor, c.BackgroundColor, c.Flags, c.Mask})
        mix(v);
    // The block format is 47 words without padding.
    std::uint32_t words[sizeof(Text::CBlockFormat) / 4];
    // Padding would bring in bytes of no fixed value and give equal formats different keys, so a
    // change to the layout of CBlockFormat must keep it free of padding.
    std::memcpy(words, &b, sizeof words);
    for (std::uint32_t v : words)
        mix(v);
    return key;
}

CNullableString NormalizedAttribute(const CTagImportContext& context, const char16_t* name)
{
    CNullableString value;
    value.SetFromBstrNormalized(context.page->GetAttribute(context.element, name));
    return value;
}

// A property that is not given leaves its value null, which ApplyBorders tells apart from one that
// is given.
CBorderValues ReadBorder(const HtmlEngine::COptionalText& width, const HtmlEngine::COptionalText& style,
                         const HtmlEngine::COptionalText& color)
{
    CBorderValues values;
    if (width)
        values.width.SetFromText(*width);
    if (style)
        values.style.SetFromText(*style);
    if (color)
        values.color.SetFromText(*color);
    return values;
}
} // namespace

// An empty part of the selector puts no condition on the element. The class attribute is compared
// as one whole string, like the key of the class map.
bool CStyleSelector::Matches(const CUnicodeString& nodeName, const CUnicodeString& className,
                             const CUnicodeString& elementId) const
{
    return (tag.IsEmpty() || tag == nodeName) && (cls.IsEmpty() || cls == className) &&
           (id.IsEmpty() || id == elementId);
}

// Leaves m_paths shorter than m_items. GetCompositeStyle makes the missing paths when asked.
void CStyleComposition::Add(Text::IStyle* style, int sourceIndex)
{
    m_items.push_back({sourceIndex, style});
}

// Searches from the end, so the latest item of that index goes. Each path from position i on
// contains the name of the removed item and must be dropped with it: for A, B, C the paths are A,
// A/B and A/B/C, and removing B leaves just A, from which the next call makes A/C.
bool CStyleComposition::Remove(int sourceIndex)
{
    for (size_t i = m_items.size(); i-- > 0;)
        if (m_items[i].sourceIndex == sourceIndex)
        {
            m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(i));
            if (m_paths.size() > i)
                m_paths.resize(i);
            return true;
        }
    return false;
}

// Builds a chain of styles, one for each item, each based on the one before, and returns the last.
// With the items "0,1" and "inline7" the second path is "0,1/inline7", based on the style of
// "0,1". Null when no open element has a style.
Text::IStyle* CStyleComposition::GetCompositeStyle(Text::IStyleCollection* styles)
{
    if (m_items.empty())
        return nullptr;
    if (m_paths.size() > m_items.size())
        m_paths.resize(m_items.size());
    // An item added after the paths were made changes nothing before it.
    for (size_t i = m_paths.size(); i < m_items.size(); ++i)
    {
        Text::IStyle* item = m_items[i].style.Get();
        CUnicodeString path = i == 0 ? item->GetName() : m_paths[i - 1].first + u"/" + item->GetName();
        // Styles are looked up by path, so elements with the same styles around them share one
        // composite. This relies on a name standing for the same formats throughout.
        Text::IStyle* pathStyle = styles->FindStyle(path);
        if (!pathStyle)
        {
            pathStyle = styles->CreateStyle(path);
            pathStyle->SetBaseStyle(i == 0 ? nullptr : m_paths[i - 1].second);
            pathStyle->SetBlockFormat(item->GetBlockFormat(false));
            pathStyle->SetCharFormat(item->GetCharFormat(false));
        }
        m_paths.emplace_back(path, pathStyle);
    }
    return m_paths.back().second;
}

// Without sheets the index still works and holds the base font rule. The style collection is
// required.
CStyleIndex::CStyleIndex(const std::vector<HtmlEngine::CStyleSheet>* sheets, Text::IStyleCollection* styles)
    : m_styles(styles)
{
    if (!styles)
        KORV_INTERNAL_ERROR();
    if (sheets)
        ReadStyleSheets(*sheets);
    AddBaseFontStyle();
}

CStyleIndex::~CStyleIndex() = default;

void CStyleIndex::ReadStyleSheets(const std::vector<HtmlEngine::CStyleSheet>& sheets)
{
    for (size_t s = 0; s < sheets.size(); ++s)
        for (size_t r = 0; r < sheets[s].rules.size(); ++r)
        {
            const HtmlEngine::CStyleRule& rule = sheets[s].rules[r];
            // Names are made of the sheet and rule numbers from 0: the second rule of the first
            // sheet is "0,1". The comma between them keeps sheet 1, rule 12 apart from sheet 11,
            // rule 2.
            const CUnicodeString name =
                Korv::UnicodeStr(static_cast<int>(s)) + u"," + Korv::UnicodeStr(static_cast<int>(r));
            // A rule whose style reads nothing is filed with no style.
            AddRule(rule.selectorText, CreateRuleStyle(rule.style, name));
        }
}

// The style must exist before the declaration is read, because the properties are written into it.
// It is deleted again when nothing was found, so that rules without effect leave no empty styles.
Text::IStyle* CStyleIndex::CreateRuleStyle(const HtmlEngine::CStyleDeclaration& declaration, const CUnicodeString& name)
{
    Text::IStyle* style = m_styles->CreateStyle(name);
    if (ReadStyleProperties(declaration, style))
        return style;
    m_styles->DeleteStyle(name);
    return nullptr;
}

void CStyleIndex::AddBaseFontStyle()
{
    Text::IStyle* style = m_styles->CreateStyle(u"baseFont");
    Text::CCharFormat format;
    format.Size = {Text::unitFontSizeStep, 3};
    // The mask names the size alone, so this style leaves the other character features to the
    // rest.
    format.Mask = Text::cfSize;
    style->SetCharFormat(format);
    AddRule(u"TABLE, TD, TH, TR", style);
}

// The first call makes the style and files its rule. Later calls change the colour in place
// without a second rule. Combined and path styles hold copies of the formats, so those that copied
// the old colour keep it, and the colour should be set before the links are entered.
void CStyleIndex::SetHyperlinkColor(COLORREF color)
{
    Text::IStyle* style = m_styles->FindStyle(u"hyperlinkFont");
    if (!style)
    {
        style = m_styles->CreateStyle(u"hyperlinkFont");
        AddRule(u"A", style);
    }
    Text::CCharFormat format;
    format.TextColor = color;
    format.Mask = Text::cfTextColor;
    style->SetCharFormat(format);
}

// A comma list gives one selector for each part, all sharing the same style. A part that Parse
// turns down does not affect the others.
void CStyleIndex::AddRule(const CUnicodeString& selectorText, Text::IStyle* style)
{
    Korv::CArray<CUnicodeString> parts;
    Korv::SplitStringsByDelimiter(parts, selectorText, u",", false);
    for (int i = 0; i < parts.GetSize(); ++i)
    {
        CUnicodeString part = parts[i];
        part.Trim();
        if (CStyleSelector* last = Parse(part, style))
            FileSubject(last);
    }
}

// Reads a descendant chain such as "DIV P.note" from left to right and returns its last component,
// the one that elements are looked up by. Returns null for an empty selector, a chain that can
// never match or a rule without style.
CStyleSelector* CStyleIndex::Parse(const CUnicodeString& text, Text::IStyle* style)
{
    // Every component of the chain first, so that a chain with an empty one is dropped whole.
    std::vector<std::unique_ptr<CStyleSelector>> chain;
    CUnicodeString rest = text;
    for (;;)
    {
        auto component = std::make_unique<CStyleSelector>();
        int space = rest.Find(u' ');
        CUnicodeString head = space < 0 ? rest : rest.Left(space);
        SplitSimpleSelector(head, *component);
        if (component->IsEmpty())
            return nullptr;
        chain.push_back(std::move(component));
        if (space < 0)
            break;
        // Trimming takes care of several spaces in a row, which would otherwise give an empty
        // component and drop the whole chain.
        rest = rest.Mid(space + 1);
        rest.Trim();
        if (rest.IsEmpty())
            break;
    }
    // The style sits on the last component. Those before it are conditions on the surrounding
    // elements.
    chain.back()->style = style;
    for (size_t i = 0; i + 1 < chain.size(); ++i)
    {
        chain[i]->next = chain[i + 1].get();
        chain[i + 1]->previous = chain[i].get();
    }
    // A component whose tag no element has (a combinator such as ">", which these selectors read
    // as a tag, or "*") can never be matched, nor can any after it: the rule gives nothing.
    bool alive = true;
    for (const auto& component : chain)
    {
        // A component without a tag, such as ".note", counts as having a letter here, so it does
        // not kill the chain. "UL > LI" is read as three components, and the ">" in the middle
        // makes the rule give nothing.
        const char16_t first = component->tag.IsEmpty() ? u'A' : component->tag[0];
        alive = alive && ((first >= u'A' && first <= u'Z') || (first >= u'a' && first <= u'z'));
    }
    CStyleSelector* last = chain.back().get();
    for (auto& component : chain)
    {
        // The order rises over all selectors and decides between rules of the same kind. The clock
        // value is the time of the last entry or exit, so elements already open do not match this
        // rule and the next one entered does.
        component->order = static_cast<int>(m_selectors.size());
        component->created = m_clock;
        // m_selectors owns the components from here on, also those of a chain that gives nothing.
        // The raw links and the maps point to the heap objects, which stay in place when the
        // vector grows.
        m_selectors.push_back(std::move(component));
    }
    return alive && last->style ? last : nullptr;
}

// Files a component under its most specific part: "P.note#top" goes into the id map under "top".
// An element thus tries just the rules that share its id, class or tag, and Matches checks the
// remaining parts.
void CStyleIndex::FileSubject(CStyleSelector* component)
{
    const CUnicodeString* key = !component->id.IsEmpty()    ? &component->id
                                : !component->cls.IsEmpty() ? &component->cls
                                : !component->tag.IsEmpty() ? &component->tag
                                                            : nullptr;
    if (!key)
        KORV_INTERNAL_ERROR();
    CSubjectMap& map = component->FilingRank() == 2 ? m_idMap : component->FilingRank() == 1 ? m_classMap : m_tagMap;
    std::vector<CStyleSelector*>& filed = map[*key];
    // Keeps each list sorted by order, which MatchKey passes on and CombineStyles needs to let
    // later rules win.
    filed.insert(std::upper_bound(filed.begin(), filed.end(), component,
                                  [](const CStyleSelector* a, const CStyleSelector* b) { return a->order < b->order; }),
                 component);
}

// Tells whether the chain ending in this component matches the open element at the given position.
// Take "DIV P" with BODY, DIV and P open: the first round finds DIV true at position 1, the second
// tries P at position 2 alone and finds the DIV before it. Results are kept with each element, so
// siblings do not work out their ancestors again.
bool CStyleIndex::MatchedAt(const CStyleSelector* component, size_t entry)
{
    const COpenElement& subject = m_open[entry];
    // The subject is tested before the chain is built, which settles most failures cheaply. An
    // element entered no later than the rule was made does not match it.
    if (subject.entered <= component->created || !component->Matches(subject.nodeName, subject.className, subject.id))
        return false;
    // The chain from its first component, each tried over the open elements up to this one, the
    // last at this one alone; no recursion, however long the chain.
    std::vector<const CStyleSelector*> chain;
    for (const CStyleSelector* c = component; c; c = c->previous)
        chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    const auto known = [&](const CStyleSelector* c, size_t at) -> const bool* {
        const auto found = m_open[at].matched.find(c);
        return found == m_open[at].matched.end() ? nullptr : &found->second;
    };
    for (size_t k = 0; k < chain.size(); ++k)
    {
        const CStyleSelector* c = chain[k];
        const CStyleSelector* before = k > 0 ? chain[k - 1] : nullptr;
        bool any = false;
        for (size_t at = k + 1 == chain.size() ? entry : 0; at <= entry; ++at)
        {
            // A kept result stays valid: it depends on the elements open when this one entered,
            // and an exit after that gets a later time.
            if (const bool* value = known(c, at))
            {
                any = any || *value;
                continue;
            }
            COpenElement& element = m_open[at];
            // An element that entered before the rule came never tried it.
            bool result = element.entered > c->created && c->Matches(element.nodeName, element.className, element.id);
            if (result && before)
            {
                // The component before it, matched by this element when it tried that first, or by
                // one open when this one entered.
                const bool* self = before->FilingRank() <= c->FilingRank() ? known(before, at) : nullptr;
                result = self && *self;
                for (size_t outer = 0; !result && outer < at; ++outer)
                {
                    const COpenElement& around = m_open[outer];
                    if (around.left == 0 || around.left > element.entered)
                        if (const bool* value = known(before, outer); value && *value)
                            result = true;
                }
            }
            element.matched.emplace(c, result);
            any = any || result;
        }
        // Nothing matched this component: nothing after it can match.
        if (!any)
            return false;
    }
    const bool* value = known(component, entry);
    return value && *value;
}

// Adds styles in the order of their rules. They are not null, because Parse returns no component
// without a style.
void CStyleIndex::MatchKey(const CSubjectMap& map, const CUnicodeString& key, size_t entry,
                           std::vector<Text::IStyle*>& matched)
{
    const auto found = map.find(key);
    if (found == map.end())
        return;
    for (CStyleSelector* component : found->second)
        if (MatchedAt(component, entry))
            matched.push_back(component->style.Get());
}

// Returns the composite of all open elements, while ownStyle receives what this element adds: its
// matching rules combined with its own style, or null if there is nothing.
Text::IStyle* CStyleIndex::EnterElement(const CTagImportContext& context, const Text::CCharFormat& charFormat,
                                        const Text::CBlockFormat& blockFormat, Text::IStyle*& ownStyle)
{
    const HtmlEngine::CElement& element = context.Element();
    CNullableString cls = NormalizedAttribute(context, u"class");
    CNullableString id = NormalizedAttribute(context, u"id");
    const CUnicodeString className = cls.IsNull() ? CUnicodeString() : cls.GetValue();
    const CUnicodeString elementId = id.IsNull() ? CUnicodeString() : id.GetValue();
    std::vector<Text::IStyle*> matched;
    COpenElement entered;
    entered.sourceIndex = context.element;
    entered.nodeName = element.nodeName;
    entered.className = className;
    entered.id = elementId;
    // Advancing the clock first makes the entry later than every rule made so far, as MatchedAt
    // requires.
    entered.entered = ++m_clock;
    // The element must be on the list before matching, since MatchedAt reads the subject from
    // there.
    m_open.push_back(std::move(entered));
    const size_t entry = m_open.size() - 1;
    // The order of the three lookups sets the precedence: class rules override tag rules and id
    // rules override both, wherever they stand in the sheets. The element's own style comes last
    // and overrides them all.
    MatchKey(m_tagMap, element.nodeName, entry, matched);
    if (!className.IsEmpty())
        MatchKey(m_classMap, className, entry, matched);
    if (!elementId.IsEmpty())
        MatchKey(m_idMap, elementId, entry, matched);
    if (Text::IStyle* own = GetOwnStyle(context, charFormat, blockFormat))
        matched.push_back(own);
    Text::IStyle* combined = CombineStyles(matched);
    ownStyle = combined;
    // An element without any style adds no item, and the Remove at its exit then finds nothing to
    // do.
    if (combined)
        m_composition.Add(combined, context.element);
    return m_composition.GetCompositeStyle(m_styles.Get());
}

// Entries are taken from the end alone. One that has left while a later one is still open stays in
// place, so positions do not shift and its times remain available. Returns the composite of what
// is still open.
Text::IStyle* CStyleIndex::ExitElement(const CTagImportContext& context)
{
    // Every entry of the element ends; those that no later open one came after go.
    const long long now = ++m_clock;
    for (COpenElement& open : m_open)
        if (open.sourceIndex == context.element && open.left == 0)
            open.left = now;
    while (!m_open.empty() && m_open.back().left != 0)
        m_open.pop_back();
    m_composition.Remove(context.element);
    return m_composition.GetCompositeStyle(m_styles.Get());
}

// Merges what the tag itself means with what its "style" attribute says. Null when neither defines
// anything.
Text::IStyle* CStyleIndex::GetOwnStyle(const CTagImportContext& context, const Text::CCharFormat& charFormat,
                                       const Text::CBlockFormat& blockFormat)
{
    const bool tagFormats = !DefinesNothing(charFormat, blockFormat);
    // A style shared by equal "style" attributes is never changed: with tag formats the element
    // gets a style of its own.
    Text::IStyle* style = CreateElementStyle(context.Element().style, context.element, !tagFormats);
    if (!tagFormats)
        return style;
    if (style)
    {
        Text::IStyleTools* tools = Quillex::GetStyleTools();
        Text::CCharFormat c;
        tools->CombineCharFormats(c, style->GetCharFormat(false), charFormat);
        Text::CBlockFormat b;
        tools->CombineBlockFormats(b, style->GetBlockFormat(false), blockFormat);
        style->SetCharFormat(c);
        style->SetBlockFormat(b);
        return style;
    }
    // The suffix keeps this name apart from the one CreateElementStyle gives the same element. For
    // element 7 the names are "inline7/'" and "inline7".
    return FindOrCreateStyle(u"inline" + Korv::UnicodeStr(context.element) + u"/'", charFormat, blockFormat);
}

// If elements 7 and 12 have equal formats, "inline12" is made, found equal to "inline7" and
// deleted, and element 12 gets "inline7". Null for an empty declaration or one with no property
// that can be read.
Text::IStyle* CStyleIndex::CreateElementStyle(const HtmlEngine::CStyleDeclaration& declaration, int sourceIndex,
                                              bool share)
{
    if (declaration.IsEmpty())
        return nullptr;
    CUnicodeString name = u"inline" + Korv::UnicodeStr(sourceIndex);
    Text::IStyle* style = m_styles->CreateStyle(name);
    if (!ReadStyleProperties(declaration, style))
    {
        m_styles->DeleteStyle(name);
        return nullptr;
    }
    // The caller is about to change this style, so it must not get into m_inlineStyles, where
    // other elements could pick it up.
    if (!share)
        return style;
    // Styles of equal formats share a key, so that a page of many styles is not searched whole.
    const size_t key = FormatsKey(style);
    auto [from, to] = m_inlineStyles.equal_range(key);
    // Equal keys are just a hint, so the formats themselves are compared before a style is shared.
    for (auto it = from; it != to; ++it)
        if (it->second->HasSameFormats(style))
        {
            m_styles->DeleteStyle(name);
            return it->second.Get();
        }
    m_inlineStyles.emplace(key, style);
    return style;
}

// An existing style is returned by name alone, without a look at its formats. Callers must
// therefore build names that determine the formats.
Text::IStyle* CStyleIndex::FindOrCreateStyle(const CUnicodeString& name, const Text::CCharFormat& charFormat,
                                             const Text::CBlockFormat& blockFormat)
{
    if (Text::IStyle* existing = m_styles->FindStyle(name))
        return existing;
    Text::IStyle* style = m_styles->CreateStyle(name);
    style->SetCharFormat(charFormat);
    style->SetBlockFormat(blockFormat);
    return style;
}

// Expects the styles from weakest to strongest. Two rules and an own style may give the name
// "0,1+0,4+inline7", so the next element with the same three finds the combined style ready.
Text::IStyle* CStyleIndex::CombineStyles(const std::vector<Text::IStyle*>& matched)
{
    if (matched.empty())
        return nullptr;
    Text::IStyleTools* tools = Quillex::GetStyleTools();
    CUnicodeString name = matched[0]->GetName();
    Text::CCharFormat c = matched[0]->GetCharFormat(false);
    Text::CBlockFormat b = matched[0]->GetBlockFormat(false);
    // The latest style that defines a feature wins: later rules, and the element's own style last.
    for (size_t i = 1; i < matched.size(); ++i)
    {
        name = name + u"+" + matched[i]->GetName();
        Text::CCharFormat nc;
        tools->CombineCharFormats(nc, c, matched[i]->GetCharFormat(false));
        c = nc;
        Text::CBlockFormat nb;
        tools->CombineBlockFormats(nb, b, matched[i]->GetBlockFormat(false));
        b = nb;
    }
    // A single style is handed out itself and not as a copy. It may be shared by other elements,
    // so callers must not change it.
    if (matched.size() == 1)
        return matched[0];
    return FindOrCreateStyle(name, c, b);
}

// The keywords give 1, 2 and 3 pixels. The middle value also serves any kind without a case of its
// own.
Text::measure BorderWidthToMeasure(const CBorderWidth& width)
{
    switch (width.kind)
    {
    case CBorderWidth::kindThin: return {Text::unitPixel, 1};
    case CBorderWidth::kindThick: return {Text::unitPixel, 3};
    case CBorderWidth::kindExplicit: return width.length;
    default: return {Text::unitPixel, 2};
    }
}

// The common values come first and each side then overrides them. With a thin border all round and
// a thick left width, the left side becomes 3 pixels wide and keeps the common style and colour.
// Returns whether any border was given.
bool ApplyBorders(const CBorderValues& all, const CBorderValues& top, const CBorderValues& bottom,
                  const CBorderValues& left, const CBorderValues& right, Text::CBlockFormat& block)
{
    bool any = false;
    if (!all.IsEmpty())
    {
        for (int side : {Text::borderTop, Text::borderBottom, Text::borderLeft, Text::borderRight})
        {
            Text::CBorder& border = block.Borders[side];
            // Common values replace the whole border: a part not given is reset to zero or an
            // empty measure. The sides below change just the parts they name.
            border.Style = all.style.IsNull() ? 0 : all.style.GetValue();
            border.Width = all.width.IsNull() ? Text::measure{} : BorderWidthToMeasure(all.width.GetValue());
            border.Color = all.color.IsNull() ? 0 : all.color.GetValue();
            block.Mask |= Text::BorderMaskBit(side);
        }
        any = true;
    }
    const std::pair<int, const CBorderValues*> sides[] = {
        {Text::borderTop, &top}, {Text::borderBottom, &bottom}, {Text::borderLeft, &left}, {Text::borderRight, &right}};
    for (const auto& [side, values] : sides)
    {
        if (values->IsEmpty())
            continue;
        Text::CBorder& border = block.Borders[side];
        if (!values->style.IsNull())
            border.Style = values->style.GetValue();
        if (!values->width.IsNull())
            border.Width = BorderWidthToMeasure(values->width.GetValue());
        if (!values->color.IsNull())
            border.Color = values->color.GetValue();
        // One mask bit covers the whole border of a side, so a colour alone also makes the width
        // and style held in the block count as defined.
        block.Mask |= Text::BorderMaskBit(side);
        any = true;
    }
    return any;
}

// Text such as 'Times New Roman', serif has its closing quote at 16 and gives the 15 characters
// between the quotes. Without quotes the name ends at the first comma. A quote that is not closed
// gives an empty name.
CUnicodeString GetFirstFontFamily(const CUnicodeString& text)
{
    if (text.IsEmpty())
        return {};
    const char16_t first = text[0];
    if (first == u'\'' || first == u'"')
    {
        int close = text.Find(first, 1);
        return close < 0 ? CUnicodeString() : text.Mid(1, close - 1);
    }
    int comma = text.Find(u',');
    return comma < 0 ? text : text.Left(comma);
}

// Works on copies of the target's formats and writes them back at the end. A return of false
// leaves the target unchanged, and the callers here then delete it.
bool ReadStyleProperties(const HtmlEngine::CStyleDeclaration& css, Text::IStyle* target)
{
    Text::CCharFormat c = target->GetCharFormat(false);
    Text::CBlockFormat b = target->GetBlockFormat(false);
    bool found = false;
    if (HtmlEngine::COptionalText family = css.FontFamily())
    {
        CNullableString value;
        value.SetFromBstrNormalized(family);
        c.FontName = GetFirstFontFamily(value.GetValue());
        c.Mask |= Text::cfFontName;
        found = true;
    }
    if (HtmlEngine::COptionalText size = css.FontSize())
    {
        CNullableLength length;
        length.SetFromText(*size);
        // A size that cannot be read counts as not given: neither value nor mask changes. The
        // colours below do the same.
        if (!length.IsNull())
        {
            c.Size = length.GetValue();
            c.Mask |= Text::cfSize;
            found = true;
        }
    }
    if (HtmlEngine::COptionalText color = css.Color())
    {
        CNullableColor value;
        value.SetFromText(*color);
        if (!value.IsNull())
        {
            c.TextColor = value.GetValue();
            c.Mask |= Text::cfTextColor;
            found = true;
        }
    }
    // The background goes into both formats, for the characters and for the block.
    if (HtmlEngine::COptionalText color = css.BackgroundColor())
    {
        CNullableColor value;
        value.SetFromText(*color);
        if (!value.IsNull())
        {
            c.BackgroundColor = value.GetValue();
            c.Mask |= Text::cfBackgroundColor;
            b.BackgroundColor = value.GetValue();
            b.Mask |= Text::bfBackgroundColor;
            found = true;
        }
    }
    if (HtmlEngine::COptionalText weight = css.FontWeight())
    {
        int number = 0;
        // "bold", "bolder" and numbers from 700 up are bold, so 600 is not.
        const bool bold = *weight == u"bold" || *weight == u"bolder" || (weight->Value(number, 10) && number >= 700);
        c.Flags = bold ? c.Flags | Text::cfBold : c.Flags & ~Text::cfBold;
        // The mask is set for a light weight too. That makes "normal" an explicit statement that
        // can switch off bold from a weaker rule. Italic works the same way.
        c.Mask |= Text::cfBold;
        found = true;
    }
    if (HtmlEngine::COptionalText style = css.FontStyle())
    {
        const bool italic = *style == u"italic" || *style == u"oblique";
        c.Flags = italic ? c.Flags | Text::cfItalic : c.Flags & ~Text::cfItalic;
        c.Mask |= Text::cfItalic;
        found = true;
    }
    if (css.TextDecorationUnderline())
    {
        c.Flags |= Text::cfUnderline;
        c.Mask |= Text::cfUnderline;
        found = true;
    }
    if (css.TextDecorationLineThrough())
    {
        c.Flags |= Text::cfStrikeThrough;
        c.Mask |= Text::cfStrikeThrough;
        found = true;
    }
    // Comes after the other two decorations, so "none" clears both and marks them as defined,
    // which also switches off lines from weaker rules.
    if (css.TextDecorationNone())
    {
        c.Flags &= ~(Text::cfUnderline | Text::cfStrikeThrough);
        c.Mask |= Text::cfUnderline | Text::cfStrikeThrough;
        found = true;
    }
    const CBorderValues all = ReadBorder(css.BorderWidth(), css.BorderStyle(), css.BorderColor());
    CBorderValues sides[4];
    // This order must be that of the ApplyBorders parameters, as the sides are passed on by
    // position.
    const char16_t* names[4] = {u"top", u"bottom", u"left", u"right"};
    for (int i = 0; i < 4; ++i)
        sides[i] = ReadBorder(css.Border(names[i], u"width"), css.Border(names[i], u"style"),
                              css.Border(names[i], u"color"));
    const bool borders = ApplyBorders(all, sides[0], sides[1], sides[2], sides[3], b);
    if (!borders && !found)
        return false;
    target->SetBlockFormat(b);
    target->SetCharFormat(c);
    return true;
}
} // namespace Html
