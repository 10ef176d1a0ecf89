// CSS selectors of the libxml2 HTML import: a selector group (the comma list of one rule), its
// complex selectors, their compound items joined by combinators, attribute conditions and the
// supported pseudo-classes. Parsing is forgiving: what does not parse is dropped. Matching runs
// from the subject item leftwards over sets of candidate elements, so each element of the page
// is tried at most once per item: a rule costs at most items x elements reached, never the
// exponential backtracking of a plain search, and nothing recurses with the selector's length.
#pragma once

#include <libxmlandwrapper/htmlitem.h>

#include <korv/string.h>

#include <memory>
#include <optional>
#include <vector>

namespace HtmlOnLibxml
{
enum TCssCombinator
{
    combinatorFirst = 0,
    combinatorDescendant = 1,
    combinatorChild = 2,
    combinatorAdjacentSibling = 3,
    combinatorGeneralSibling = 4,
};

enum TCssAttributeOperator
{
    attributePresent = 0,
    attributeEquals = 1,      // =
    attributeIncludes = 2,    // ~=
    attributeContains = 3,    // *=
    attributeDashMatch = 4,   // |=
    attributeStartsWith = 5,  // ^=
    attributeEndsWith = 6,    // $=
};

class CHtmlOnLibxmlCssAttribute
{
public:
    // The text after the opening bracket, without "]", trimmed; null when it does not parse.
    static std::unique_ptr<CHtmlOnLibxmlCssAttribute> Parse(const Korv::CUnicodeString& text);
    bool Match(const CHtmlItem& element) const;

    Korv::CUnicodeString name;
    Korv::CUnicodeString value;
    int op = attributePresent;

private:
    bool StoreText(int newOperator, Korv::CUnicodeString& gathered);
};

class CHtmlOnLibxmlCssPseudoClass
{
public:
    // Null unless the pseudo-class is one with a matcher.
    static std::unique_ptr<CHtmlOnLibxmlCssPseudoClass> Parse(const Korv::CUnicodeString& text);
    bool Match(const CHtmlItem& element) const;

    Korv::CUnicodeString name;
    Korv::CUnicodeString argument; // empty without parentheses
};

// What the items ask of one element, read from it once however many rules are tried on it: its
// name in lower case, its id and its class.
class CCssElementFacts
{
public:
    explicit CCssElementFacts(const CHtmlItem& node);
    CCssElementFacts(const CCssElementFacts&) = delete;
    CCssElementFacts& operator=(const CCssElementFacts&) = delete;

    const Korv::CUnicodeString& Id() const;
    const Korv::CUnicodeString& Class() const;

    const CHtmlItem element;
    const bool isElement;
    Korv::CUnicodeString lowerName; // empty for other nodes

private:
    mutable std::optional<Korv::CUnicodeString> m_id;
    mutable std::optional<Korv::CUnicodeString> m_class;
};

class CHtmlOnLibxmlCssRuleItem
{
public:
    static std::unique_ptr<CHtmlOnLibxmlCssRuleItem> Parse(const Korv::CUnicodeString& text, int combinator);
    // The element alone: name, id, class, attribute conditions and pseudo-classes.
    bool MatchElement(const CHtmlItem& element) const;
    bool MatchElement(const CCssElementFacts& facts) const;

    int combinator = combinatorFirst;
    Korv::CUnicodeString elementName; // empty or "*": any element
    Korv::CUnicodeString lowerElementName; // empty for any element
    Korv::CUnicodeString className;
    Korv::CUnicodeString id;
    std::vector<std::unique_ptr<CHtmlOnLibxmlCssAttribute>> attributes;
    std::vector<std::unique_ptr<CHtmlOnLibxmlCssPseudoClass>> pseudoClasses;

private:
    enum TPart
    {
        partElement,
        partId,
        partClass,
        partPseudoClass,
        partAttribute,
    };
    bool StorePart(TPart part, Korv::CUnicodeString& gathered);
};

// One complex selector; the last item is the subject.
class CHtmlOnLibxmlCssRule
{
public:
    static std::unique_ptr<CHtmlOnLibxmlCssRule> Parse(const Korv::CUnicodeString& text);
    bool Match(const CHtmlItem& element) const;
    bool Match(const CCssElementFacts& subject) const;

    std::vector<std::unique_ptr<CHtmlOnLibxmlCssRuleItem>> items;

private:
    bool AppendItem(int combinator, Korv::CUnicodeString& gathered);
};

class CHtmlOnLibxmlCssSelector
{
public:
    // The text must be trimmed and not empty; null when no rule of the group parses.
    static std::unique_ptr<CHtmlOnLibxmlCssSelector> Parse(const Korv::CUnicodeString& text);
    bool Match(const CHtmlItem& element) const;
    bool Match(const CCssElementFacts& subject) const;

    std::vector<std::unique_ptr<CHtmlOnLibxmlCssRule>> rules;
};

// The pseudo-class table: 28 names, 12 of them with a matcher; built at start-up.
void InitPseudoClassTable();
void TermPseudoClassTable();
} // namespace HtmlOnLibxml
