/*
 * Parses CSS selectors and matches them against HTML nodes. Parsing goes down by level: a group is
 * cut at commas into rules, a rule at combinators into compound items, and an item into its name,
 * class, id, attribute conditions and pseudo-classes. A part that fails to parse takes its whole
 * rule with it, while the other rules of the group stay. Matching tests the rule's last item on
 * the element first and then works leftwards through ancestors or siblings. InitPseudoClassTable
 * has to run before a pseudo-class is parsed or matched, since both look it up in one shared
 * table.
 */
#include "htmlonlibxml/htmlonlibxmlcssselector.h"

#include <korv/exception.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
bool IsElement(const CHtmlItem& item)
{
    return item.GetType() == itemElement;
}

// Callers must make sure the node is an element first; a node that has no name is an internal
// error here.
CUnicodeString ElementName(const CHtmlItem& element)
{
    CUnicodeString name;
    if (!element.GetName(name))
        KORV_INTERNAL_ERROR();
    return name;
}

CUnicodeString Lower(CUnicodeString text)
{
    text.MakeLower();
    return text;
}

// The parent of an element whose siblings a matcher looks at; false without one.
bool ParentOf(const CHtmlItem& element, CHtmlItem& parent)
{
    return IsElement(element) && element.GetParent(parent);
}

// The element children of a node, in order.
template <class F> void ForEachElementChild(const CHtmlItem& parent, F visit)
{
    // The same item serves as the current position and as the output of the step. The walk ends
    // early when visit returns false, and nodes that are not elements never reach visit.
    CHtmlItem child;
    for (bool more = parent.GetFirstChild(child); more; more = parent.GetNextChild(child, child))
        if (IsElement(child) && !visit(child))
            return;
}

// Text and other nodes that are not elements are skipped, so the first element met from the chosen
// end decides the answer. In a list item holding text and then a bold element, that bold element
// is the first child.
bool FirstElementIs(const CHtmlItem& element, bool fromEnd)
{
    CHtmlItem parent;
    if (!ParentOf(element, parent))
        return false;
    CHtmlItem child;
    bool more = fromEnd ? parent.GetLastChild(child) : parent.GetFirstChild(child);
    while (more)
    {
        if (IsElement(child))
            return child.IsSameNode(element);
        more = fromEnd ? parent.GetPreviousChild(child, child) : parent.GetNextChild(child, child);
    }
    return false;
}

bool IsLink(const CHtmlItem& element, const CUnicodeString&)
{
    // Only the element name is tested, not whether it has a target. CompareNoCase is true for
    // equal texts, and this file uses it that way throughout.
    return IsElement(element) && ElementName(element).CompareNoCase(u"A");
}

bool IsFirstChild(const CHtmlItem& element, const CUnicodeString&)
{
    return FirstElementIs(element, false);
}

bool IsLastChild(const CHtmlItem& element, const CUnicodeString&)
{
    return FirstElementIs(element, true);
}

bool IsLang(const CHtmlItem& element, const CUnicodeString& argument)
{
    if (!IsElement(element) || argument.IsEmpty())
        return false;
    Korv::CArray<CUnicodeString> values;
    // A missing attribute fails, and so does one that comes back as more than one value.
    if (!element.FindAttribute(u"lang", values) || values.GetSize() != 1)
        return false;
    const CUnicodeString& lang = values[0];
    if (lang.Length() < argument.Length() || !lang.Left(argument.Length()).CompareNoCase(argument))
        return false;
    // The argument must be the whole value or end at a dash: "en" accepts "en" and "en-US" but not
    // "english". The length test above keeps the index within the text, because the longer case is
    // the only one that reads it.
    return lang.Length() == argument.Length() || lang[argument.Length()] == u'-';
}

// Walking the parent's children from one end: reaching the element gives true, an element of
// the same name before it false.
bool IsFirstOfTypeFrom(const CHtmlItem& element, bool fromEnd)
{
    CHtmlItem parent;
    if (!ParentOf(element, parent))
        return false;
    const CUnicodeString name = ElementName(element);
    CHtmlItem child;
    bool more = fromEnd ? parent.GetLastChild(child) : parent.GetFirstChild(child);
    while (more)
    {
        if (IsElement(child))
        {
            if (child.IsSameNode(element))
                return true;
            // The element itself is checked before the names are compared, otherwise it would
            // count as an earlier element of its own type.
            if (ElementName(child).CompareNoCase(name))
                return false;
        }
        more = fromEnd ? parent.GetPreviousChild(child, child) : parent.GetNextChild(child, child);
    }
    return false;
}

bool IsFirstOfType(const CHtmlItem& element, const CUnicodeString&)
{
    return IsFirstOfTypeFrom(element, false);
}

bool IsLastOfType(const CHtmlItem& element, const CUnicodeString&)
{
    return IsFirstOfTypeFrom(element, true);
}

bool IsOnlyOfType(const CHtmlItem& element, const CUnicodeString&)
{
    CHtmlItem parent;
    if (!ParentOf(element, parent))
        return false;
    const CUnicodeString name = ElementName(element);
    bool alone = true;
    ForEachElementChild(parent, [&](const CHtmlItem& child) {
        // One sibling with the same name settles the answer, and returning alone stops the walk
        // there.
        if (!child.IsSameNode(element) && ElementName(child).CompareNoCase(name))
            alone = false;
        return alone;
    });
    return alone;
}

bool IsOnlyChild(const CHtmlItem& element, const CUnicodeString&)
{
    CHtmlItem parent;
    if (!ParentOf(element, parent))
        return false;
    bool alone = true;
    ForEachElementChild(parent, [&](const CHtmlItem& child) {
        // Each visit overwrites the flag, which works because the walk stops at the first false:
        // any element child other than this one ends it, whether it comes before or after.
        alone = child.IsSameNode(element);
        return alone;
    });
    return alone;
}

bool IsRoot(const CHtmlItem& element, const CUnicodeString&)
{
    if (!IsElement(element))
        return false;
    // Climbs to the top and fails at the first ancestor that is an element. Ancestors of another
    // kind, such as a document node, do not count.
    CHtmlItem up = element;
    while (up.GetParent(up))
        if (IsElement(up))
            return false;
    return true;
}

// An argument that is empty or does not parse makes the condition fail instead of matching
// everything. The argument is trimmed first because the group parser raises an internal error on
// empty or space-enclosed text. It is parsed anew at each call, so this costs more than the other
// matchers.
bool IsNot(const CHtmlItem& element, const CUnicodeString& argument)
{
    if (!IsElement(element))
        return false;
    CUnicodeString text = argument;
    text.Trim();
    if (text.IsEmpty())
        return false;
    std::unique_ptr<CHtmlOnLibxmlCssSelector> group = CHtmlOnLibxmlCssSelector::Parse(text);
    return group && !group->Match(element);
}

using Matcher = bool (*)(const CHtmlItem&, const CUnicodeString&);
// Ties a pseudo-class name to the function that tests it. A null matcher marks a name that is
// listed but cannot be matched, and FindMatcher gives the same null for it as for an unknown name.
struct CPseudoClassRow
{
    const char16_t* name;
    Matcher matcher;
};
// With "a:hover, p" the null matcher of "hover" makes the first rule fail to parse, and the group
// keeps only the rule for "p".
constexpr CPseudoClassRow pseudoClassRows[] = {
    {u"visited", nullptr},        {u"active", nullptr},           {u"focus", nullptr},
    {u"hover", nullptr},          {u"empty", nullptr},            {u"target", nullptr},
    {u"selection", nullptr},      {u"enabled", nullptr},          {u"disabled", nullptr},
    {u"checked", nullptr},        {u"first-letter", nullptr},     {u"first-line", nullptr},
    {u"before", nullptr},         {u"after", nullptr},            {u"nth-child", nullptr},
    {u"nth-last-child", nullptr}, {u"nth-of-type", nullptr},      {u"nth-last-of-type", nullptr},
    {u"link", &IsLink},           {u"first-child", &IsFirstChild}, {u"lang", &IsLang},
    {u"first-of-type", &IsFirstOfType}, {u"last-of-type", &IsLastOfType}, {u"only-of-type", &IsOnlyOfType},
    {u"only-child", &IsOnlyChild}, {u"last-child", &IsLastChild}, {u"root", &IsRoot},
    {u"not", &IsNot},
};
// Shared by all pseudo-class parsing and matching. It is null before InitPseudoClassTable and
// after TermPseudoClassTable, and a lookup in that state is an internal error.
std::unique_ptr<std::unordered_map<CUnicodeString, Matcher>> g_pseudoClasses;

Matcher FindMatcher(const CUnicodeString& name)
{
    if (!g_pseudoClasses)
        KORV_INTERNAL_ERROR();
    auto found = g_pseudoClasses->find(name);
    return found == g_pseudoClasses->end() ? nullptr : found->second;
}

// True only when both ends are spaces, which includes a text of one single space. Callers that
// trim first can never meet it.
bool BeginsAndEndsWithSpace(const CUnicodeString& text)
{
    return !text.IsEmpty() && text[0] == u' ' && text.Last() == u' ';
}

// Splits at a character; empty parts stay (they never equal or begin with a non-empty value).
Korv::CArray<CUnicodeString> SplitAt(const CUnicodeString& text, const char16_t* at)
{
    Korv::CArray<CUnicodeString> parts;
    Korv::SplitStringsByDelimiter(parts, text, at, false);
    return parts;
}
} // namespace

void InitPseudoClassTable()
{
    // The table is filled before it is put in place, so the shared pointer never refers to a
    // half-built one. A second call replaces the table.
    auto table = std::make_unique<std::unordered_map<CUnicodeString, Matcher>>();
    for (const CPseudoClassRow& row : pseudoClassRows)
        table->emplace(row.name, row.matcher);
    g_pseudoClasses = std::move(table);
}

void TermPseudoClassTable()
{
    g_pseudoClasses.reset();
}

// ---- attribute conditions

bool CHtmlOnLibxmlCssAttribute::StoreText(int newOperator, CUnicodeString& gathered)
{
    gathered.Trim();
    if (gathered.IsEmpty())
        return false;
    // The operator doubles as the parser's state: while it is still attributePresent no name has
    // been stored, so the text is the name; afterwards it is the value.
    if (op == attributePresent)
        name = gathered;
    else
        value = gathered;
    op = newOperator;
    gathered.Empty();
    return true;
}

// Reads a condition without its brackets. In "lang|=en" the bar stores "lang" as the name and sets
// attributeDashMatch, the equals sign is skipped, and "en" becomes the value. A lone name such as
// "href" keeps attributePresent. A missing name, as in "=x", or a missing value, as in "href=",
// gives null.
std::unique_ptr<CHtmlOnLibxmlCssAttribute> CHtmlOnLibxmlCssAttribute::Parse(const CUnicodeString& text)
{
    if (text.IsEmpty() || BeginsAndEndsWithSpace(text))
        return nullptr;
    auto condition = std::make_unique<CHtmlOnLibxmlCssAttribute>();
    CUnicodeString gathered;
    for (char16_t c : text.Std())
    {
        int next = -1;
        switch (c)
        {
        case u'"':
        case u'\'': continue;
        case u'$': next = attributeEndsWith; break;
        case u'*': next = attributeContains; break;
        case u'^': next = attributeStartsWith; break;
        case u'|': next = attributeDashMatch; break;
        case u'~': next = attributeIncludes; break;
        case u'=':
            // Here the equals sign is the second half of an operator such as "~=", whose first
            // character has already stored the name.
            if (condition->op != attributePresent)
                continue;
            next = attributeEquals;
            break;
        default: gathered += c; continue;
        }
        if (!condition->StoreText(next, gathered))
            return nullptr;
    }
    gathered.Trim();
    if (gathered.IsEmpty())
        return nullptr;
    if (condition->op == attributePresent)
        condition->name = gathered;
    else
        condition->value = gathered;
    return condition;
}

bool CHtmlOnLibxmlCssAttribute::Match(const CHtmlItem& element) const
{
    Korv::CArray<CUnicodeString> pieces;
    if (!element.FindAttribute(name, pieces))
        return false;
    if (op == attributePresent)
        return true;
    // Both sides are lowered, so values are compared ignoring case under each operator.
    const CUnicodeString wanted = Lower(value);
    for (int i = 0; i < pieces.GetSize(); ++i)
    {
        // Each operator needs the wanted text to lie within the piece, so a shorter piece can
        // never pass.
        if (pieces[i].Length() < wanted.Length())
            continue;
        const CUnicodeString piece = Lower(pieces[i]);
        bool passes = false;
        switch (op)
        {
        case attributeEquals: passes = piece == wanted; break;
        case attributeIncludes:
        {
            // Whole words are compared: "main" is found in "nav main" but not in "mainly".
            Korv::CArray<CUnicodeString> parts = SplitAt(piece, u" ");
            for (int k = 0; k < parts.GetSize() && !passes; ++k)
                passes = parts[k] == wanted;
            break;
        }
        case attributeContains: passes = piece.Find(wanted) >= 0; break;
        case attributeDashMatch:
        {
            Korv::CArray<CUnicodeString> parts = SplitAt(piece, u"-");
            for (int k = 0; k < parts.GetSize() && !passes; ++k)
                passes = parts[k].StartsWith(wanted);
            break;
        }
        case attributeStartsWith: passes = piece.StartsWith(wanted); break;
        case attributeEndsWith: passes = piece.EndsWith(wanted); break;
        default: KORV_INTERNAL_ERROR();
        }
        if (passes)
            return true;
    }
    return false;
}

// ---- pseudo-classes

std::unique_ptr<CHtmlOnLibxmlCssPseudoClass> CHtmlOnLibxmlCssPseudoClass::Parse(const CUnicodeString& text)
{
    if (text.IsEmpty() || BeginsAndEndsWithSpace(text))
        return nullptr;
    auto pseudo = std::make_unique<CHtmlOnLibxmlCssPseudoClass>();
    CUnicodeString gathered;
    bool inArgument = false;
    for (char16_t c : text.Std())
    {
        // What came before the parenthesis is the name and what follows is the argument, so
        // "lang(en)" gives "lang" and "en". Without a parenthesis the whole text is the name.
        if (c == u'(')
        {
            gathered.Trim();
            pseudo->name = gathered;
            gathered.Empty();
            inArgument = true;
        }
        else if (c != u')')
            gathered += c;
    }
    gathered.Trim();
    (inArgument ? pseudo->argument : pseudo->name) = gathered;
    // Unknown names and names with a null matcher are both turned away here, which is why Match
    // can treat a missing matcher as an internal error.
    if (!FindMatcher(pseudo->name))
        return nullptr;
    return pseudo;
}

bool CHtmlOnLibxmlCssPseudoClass::Match(const CHtmlItem& element) const
{
    Matcher matcher = FindMatcher(name);
    if (!matcher)
        KORV_INTERNAL_ERROR();
    return matcher(element, argument);
}

// ---- compound items

bool CHtmlOnLibxmlCssRuleItem::StorePart(TPart part, CUnicodeString& gathered)
{
    // An empty part is no error. ".note" begins with an empty element part, and the second colon
    // of "::" closes an empty pseudo-class part.
    if (gathered.IsEmpty())
        return true;
    switch (part)
    {
    case partElement: elementName = gathered; break;
    case partClass: className = gathered; break;
    case partId: id = gathered; break;
    case partPseudoClass:
        gathered.Trim();
        if (!gathered.IsEmpty())
        {
            auto pseudo = CHtmlOnLibxmlCssPseudoClass::Parse(gathered);
            if (!pseudo)
                return false;
            pseudoClasses.push_back(std::move(pseudo));
        }
        break;
    case partAttribute:
        // The closing bracket was gathered along with the condition and has to go before the
        // condition is parsed.
        gathered.Remove(u']');
        gathered.Trim();
        if (!gathered.IsEmpty())
        {
            auto condition = CHtmlOnLibxmlCssAttribute::Parse(gathered);
            if (!condition)
                return false;
            attributes.push_back(std::move(condition));
        }
        break;
    }
    gathered.Empty();
    return true;
}

// A delimiter closes the part gathered so far and names the kind of the next one.
// "td.num:first-child" stores "td" as the element, "num" as the class and "first-child" as a
// pseudo-class, the last of them after the loop. A part that cannot be stored makes the whole item
// null.
std::unique_ptr<CHtmlOnLibxmlCssRuleItem> CHtmlOnLibxmlCssRuleItem::Parse(const CUnicodeString& text, int combinator)
{
    if (text.IsEmpty() || BeginsAndEndsWithSpace(text))
        return nullptr;
    auto item = std::make_unique<CHtmlOnLibxmlCssRuleItem>();
    item->combinator = combinator;
    TPart part = partElement;
    CUnicodeString gathered;
    for (char16_t c : text.Std())
    {
        TPart next;
        switch (c)
        {
        case u' ': continue;
        case u'#': next = partId; break;
        case u'.': next = partClass; break;
        case u':': next = partPseudoClass; break;
        case u'[': next = partAttribute; break;
        default: gathered += c; continue;
        }
        if (!item->StorePart(part, gathered))
            return nullptr;
        part = next;
    }
    if (!item->StorePart(part, gathered))
        return nullptr;
    // For "*" and for an item without an element name the lowered name stays empty, which
    // MatchElement takes as any element.
    if (item->elementName != u"*")
        item->lowerElementName = Lower(item->elementName);
    return item;
}

// Gathers what the items ask of one element, so that many rules can be tried on it without reading
// it again. The lowered name is taken at once because most tests need it; it stays empty for a
// node that is not an element.
CCssElementFacts::CCssElementFacts(const CHtmlItem& node) : element(node), isElement(IsElement(node))
{
    if (isElement)
        lowerName = Lower(ElementName(element));
}

const CUnicodeString& CCssElementFacts::Id() const
{
    // The attribute is read at the first call and kept, so an element tested only against names
    // never pays for it. Class works the same way.
    if (!m_id)
        m_id = element.GetAttributeValue(u"id");
    return *m_id;
}

const CUnicodeString& CCssElementFacts::Class() const
{
    if (!m_class)
        m_class = element.GetAttributeValue(u"class");
    return *m_class;
}

bool CHtmlOnLibxmlCssRuleItem::MatchElement(const CHtmlItem& element) const
{
    return MatchElement(CCssElementFacts(element));
}

bool CHtmlOnLibxmlCssRuleItem::MatchElement(const CCssElementFacts& facts) const
{
    // The conditions all have to hold, and the name is tested first. An empty id or class in the
    // item means no condition, and the element's attribute is then not read.
    if (!facts.isElement)
        return false;
    // Both names are lower case: equal names are equal ignoring case.
    if (!lowerElementName.IsEmpty() && lowerElementName != facts.lowerName)
        return false;
    if (!id.IsEmpty() && !id.CompareNoCase(facts.Id()))
        return false;
    if (!className.IsEmpty() && !className.CompareNoCase(facts.Class()))
        return false;
    for (const auto& condition : attributes)
        if (!condition->Match(facts.element))
            return false;
    for (const auto& pseudo : pseudoClasses)
        if (!pseudo->Match(facts.element))
            return false;
    return true;
}

// ---- complex selectors

bool CHtmlOnLibxmlCssRule::AppendItem(int combinator, CUnicodeString& gathered)
{
    // Nothing gathered means a combinator without a compound in front of it, as in "> a" or "a > >
    // b", and the rule is refused.
    if (gathered.IsEmpty())
        return false;
    auto item = CHtmlOnLibxmlCssRuleItem::Parse(gathered, combinator);
    gathered.Empty();
    if (!item)
        return false;
    items.push_back(std::move(item));
    return true;
}

// Each item carries the combinator that stands to its left. "ul > li a" gives "ul" with
// combinatorFirst, "li" with combinatorChild and "a" with combinatorDescendant. The caller must
// pass trimmed text that is not empty.
std::unique_ptr<CHtmlOnLibxmlCssRule> CHtmlOnLibxmlCssRule::Parse(const CUnicodeString& text)
{
    if (text.IsEmpty() || BeginsAndEndsWithSpace(text))
        KORV_INTERNAL_ERROR();
    auto rule = std::make_unique<CHtmlOnLibxmlCssRule>();
    CUnicodeString gathered;
    bool inside = false;
    // A space alone does not yet show a descendant combinator, because ">" may follow it. The flag
    // waits for the next character: an ordinary one confirms it, while ">", "+" or "~" clears it.
    bool pendingDescendant = false;
    int pendingCombinator = combinatorFirst;
    bool ok = true;
    for (int i = 0; i < text.Length() && ok; ++i)
    {
        const char16_t c = text[i];
        switch (c)
        {
        case u' ':
            if (inside)
                gathered += c;
            else if (!gathered.IsEmpty())
                pendingDescendant = true;
            break;
        case u'(':
        case u'[':
            inside = true;
            gathered += c;
            break;
        case u')':
        case u']':
            inside = false;
            gathered += c;
            break;
        case u'>':
        case u'+':
        case u'~':
            // Within brackets these characters belong to the condition, as the tilde does in
            // "[rel~=next]".
            if (inside)
            {
                gathered += c;
                break;
            }
            ok = rule->AppendItem(pendingCombinator, gathered);
            pendingCombinator = c == u'>' ? combinatorChild : c == u'+' ? combinatorAdjacentSibling : combinatorGeneralSibling;
            pendingDescendant = false;
            break;
        default:
            if (pendingDescendant)
            {
                ok = rule->AppendItem(pendingCombinator, gathered);
                pendingCombinator = combinatorDescendant;
                pendingDescendant = false;
            }
            gathered += c;
        }
    }
    if (ok && !gathered.IsEmpty())
        ok = rule->AppendItem(pendingCombinator, gathered);
    if (!ok || rule->items.empty())
        return nullptr;
    return rule;
}

bool CHtmlOnLibxmlCssRule::Match(const CHtmlItem& element) const
{
    return Match(CCssElementFacts(element));
}

bool CHtmlOnLibxmlCssRule::Match(const CCssElementFacts& subject) const
{
    if (items.empty())
        KORV_INTERNAL_ERROR();
    // The last item describes the subject itself, so most elements are refused here before any
    // ancestor or sibling is visited.
    size_t index = items.size() - 1;
    if (!items[index]->MatchElement(subject))
        return false;
    const CHtmlItem& element = subject.element;
    // The elements that match the items from index to the subject, as a chain ending at the
    // element; each step finds those related to them by the item's combinator that match the
    // item before it. A node reached once is not walked again in the same step.
    std::vector<CHtmlItem> candidates{element};
    // All matching nodes are carried on, not just the nearest. For "a > b c" the inner of two
    // nested "b" elements may have the wrong parent while the outer one sits directly in an "a",
    // and the rule must still match.
    while (items[index]->combinator != combinatorFirst)
    {
        if (index == 0)
            KORV_INTERNAL_ERROR();
        const CHtmlOnLibxmlCssRuleItem& previous = *items[index - 1];
        const int combinator = items[index]->combinator;
        std::unordered_set<const void*> reached;
        std::vector<CHtmlItem> next;
        auto consider = [&](const CHtmlItem& node) {
            // A false return tells the walks below to stop. A node reached earlier in this step
            // already had everything beyond it visited in the same direction, so going on would
            // only repeat work.
            if (!reached.insert(node.node).second)
                return false;
            if (previous.MatchElement(node))
                next.push_back(node);
            return true;
        };
        for (const CHtmlItem& candidate : candidates)
        {
            CHtmlItem parent;
            const bool hasParent = candidate.GetParent(parent);
            switch (combinator)
            {
            case combinatorDescendant:
                // The climb ends at the first node that is not an element, or at the top.
                // hasParent is tested before the node is looked at, since parent holds nothing
                // useful without it.
                for (CHtmlItem up = parent; hasParent && IsElement(up);)
                {
                    if (!consider(up))
                        break;
                    if (!up.GetParent(up))
                        break;
                }
                break;
            case combinatorChild:
                if (hasParent && IsElement(parent))
                    consider(parent);
                break;
            case combinatorAdjacentSibling:
            case combinatorGeneralSibling:
            {
                if (!hasParent)
                    break;
                CHtmlItem sibling = candidate;
                while (parent.GetPreviousChild(sibling, sibling))
                {
                    // Text between siblings is passed over, so the adjacent sibling is the nearest
                    // preceding element. For that combinator the walk ends after this one element
                    // whether or not it matched.
                    if (!IsElement(sibling))
                        continue;
                    if (!consider(sibling) || combinator == combinatorAdjacentSibling)
                        break;
                }
                break;
            }
            default: KORV_INTERNAL_ERROR();
            }
        }
        // No chain can be extended to this item, so the items further left need no test.
        if (next.empty())
            return false;
        candidates = std::move(next);
        --index;
    }
    return true;
}

// ---- selector groups

std::unique_ptr<CHtmlOnLibxmlCssSelector> CHtmlOnLibxmlCssSelector::Parse(const CUnicodeString& text)
{
    if (text.IsEmpty() || BeginsAndEndsWithSpace(text))
        KORV_INTERNAL_ERROR();
    auto group = std::make_unique<CHtmlOnLibxmlCssSelector>();
    Korv::CArray<CUnicodeString> pieces = SplitAt(text, u",");
    for (int i = 0; i < pieces.GetSize(); ++i)
    {
        CUnicodeString piece = pieces[i];
        piece.Trim();
        if (piece.IsEmpty())
            continue;
        // A rule that does not parse is left out and the rest of the group goes on; the result is
        // null only when no rule is left.
        if (auto rule = CHtmlOnLibxmlCssRule::Parse(piece))
            group->rules.push_back(std::move(rule));
    }
    if (group->rules.empty())
        return nullptr;
    return group;
}

bool CHtmlOnLibxmlCssSelector::Match(const CHtmlItem& element) const
{
    return Match(CCssElementFacts(element));
}

bool CHtmlOnLibxmlCssSelector::Match(const CCssElementFacts& subject) const
{
    if (rules.empty())
        KORV_INTERNAL_ERROR();
    // One matching rule is enough. All rules share the same facts, so id and class are read at
    // most once for the subject, however many rules ask for them.
    for (const auto& rule : rules)
        if (rule->Match(subject))
            return true;
    return false;
}
} // namespace HtmlOnLibxml
