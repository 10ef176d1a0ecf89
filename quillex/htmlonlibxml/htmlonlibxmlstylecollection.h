// The styles of a libxml2 HTML import: every element entered gets a style of the document that
// lays its parent's style, the matching style-sheet rules and its inline declarations under its
// attribute formatting. Rules come from the page's style elements only; nothing is fetched.
#pragma once

#include "htmlonlibxml/htmlonlibxmlcssproperties.h"
#include "htmlonlibxml/htmlonlibxmlcssselector.h"

#include <libxmlandwrapper/htmlitem.h>

#include <text/formats.h>
#include <text/style.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Text
{
class ITextDocument;
} // namespace Text

namespace HtmlOnLibxml
{
// The properties that take effect, by the table of the import: fonts, colours, backgrounds,
// weight, style, decoration, vertical alignment and the long border forms. True when a format
// changed.
bool ApplyCssProperties(const CHtmlOnLibxmlCssProperties* declarations, Text::CBlockFormat& block,
                        Text::CCharFormat& chars);
// prefix + "-width", "-style" and "-color" onto the border records of the given sides.
void ApplyBorderSide(const CHtmlOnLibxmlCssProperties& declarations, const Korv::CUnicodeString& prefix,
                     Text::CBlockFormat& block, std::uint32_t sides);
// The text of the element's CDATA children, in order.
Korv::CUnicodeString GetStyleElementText(const CHtmlItem& element);

class CHtmlOnLibxmlStyleRule
{
public:
    // Both are required.
    CHtmlOnLibxmlStyleRule(std::unique_ptr<CHtmlOnLibxmlCssSelector> selector, Text::IStyle* style);

    std::unique_ptr<CHtmlOnLibxmlCssSelector> selector;
    Korv::CPtr<Text::IStyle> style;
};

class CHtmlOnLibxmlStyleCollection
{
public:
    // Walks the page once from the root element (counting its nodes, reading its style elements
    // when parseStyles is true) and adds the fixed rules.
    CHtmlOnLibxmlStyleCollection(const CHtmlItem& root, Text::ITextDocument* document, bool parseStyles);
    virtual ~CHtmlOnLibxmlStyleCollection();
    CHtmlOnLibxmlStyleCollection(const CHtmlOnLibxmlStyleCollection&) = delete;
    CHtmlOnLibxmlStyleCollection& operator=(const CHtmlOnLibxmlStyleCollection&) = delete;

    // The element's computed style, which becomes the innermost open one.
    Korv::CPtr<Text::IStyle> PushElementStyle(const CHtmlItem& element, const Text::CCharFormat& attributeChars,
                                              const Text::CBlockFormat& attributeBlock);
    // Closes the innermost style; the enclosing one, or null.
    Korv::CPtr<Text::IStyle> PopElementStyle();
    // A rule for "a" with the colour, below every other rule.
    void AddHyperlinkColor(std::uint32_t color);
    int GetNodeCount() const { return m_nodeCount; }
    int GetRuleCount() const { return static_cast<int>(m_rules.size()); }

private:
    void CollectStyleSheets(const CHtmlItem& root);
    void AddStyleSheet(const Korv::CUnicodeString& text);
    void AddQuirksModeRules();
    // position -1 appends.
    void AddRule(const Korv::CUnicodeString& selectorText, Text::IStyle* style, int position);
    Text::IStyle* CreateGeneratedStyle(const Korv::CUnicodeString& base);
    Korv::CPtr<Text::IStyle> CombineStyles(const std::vector<Text::IStyle*>& styles);
    // The positions of the rules that may match the element, ascending: those filed under its
    // id, class and name and those whose subject names none of them.
    void FindCandidateRules(const CCssElementFacts& facts, std::vector<int>& candidates);
    void BuildRuleIndex();

    bool m_parseStyles;
    Korv::CArray<Korv::CPtr<Text::IStyle>> m_styleStack;
    Korv::CPtr<Text::IStyleCollection> m_bodyStyles;
    // "AttributesAndInline" once found or made; the body's collection holds it.
    Text::IStyle* m_attributesStyle = nullptr;
    std::vector<std::unique_ptr<CHtmlOnLibxmlStyleRule>> m_rules;
    // The rules by their complex selectors' subjects, as browsers file them: each under the
    // subject's id, else its class, else its element name (lower case, as the matcher compares
    // them), else among those any element may match. Made again after a rule is added.
    std::unordered_map<std::u16string, std::vector<int>> m_rulesById, m_rulesByClass, m_rulesByName;
    std::vector<int> m_rulesForAny;
    bool m_ruleIndexStale = true;
    int m_styleCounter = 0;
    int m_nodeCount = 0;
};
} // namespace HtmlOnLibxml
