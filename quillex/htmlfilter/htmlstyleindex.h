// The styles of one HTML import: every style-sheet rule becomes a Text style filed under its
// selectors; an element entering gets one combined style of the rules that match it, its "style"
// attribute and its tag's formatting, and the text inside it the composite style of every open
// element. All styles are made in the main body's style collection, under fixed name patterns.
#pragma once

#include "htmlfilter/htmlnullabletypes.h"
#include "htmlfilter/htmltag.h"

#include <html/cssmodel.h>

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Text
{
class IStyle;
class IStyleCollection;
} // namespace Text

namespace Html
{
// One component of a selector ("P.note" of "DIV P.note").
class CStyleSelector
{
public:
    Korv::CUnicodeString tag;
    Korv::CUnicodeString cls;
    Korv::CUnicodeString id;
    CStyleSelector* next = nullptr;     // the rest of a descendant selector, owned by the index
    CStyleSelector* previous = nullptr; // what an element open around (or at) this one must match
    Korv::CPtr<Text::IStyle> style;     // on the last component only
    int order = 0;                      // when it was made: the filing order of equal keys
    long long created = 0;              // the index's clock when its rule came: no element before saw it

    bool IsEmpty() const { return tag.IsEmpty() && cls.IsEmpty() && id.IsEmpty(); }
    // Each part the component names equals the element's; a part left empty matches any value.
    bool Matches(const Korv::CUnicodeString& nodeName, const Korv::CUnicodeString& className,
                 const Korv::CUnicodeString& elementId) const;
    // Where it is filed, which is when an element tries it: 0 under its tag, 1 its class, 2 its id.
    int FilingRank() const { return !id.IsEmpty() ? 2 : !cls.IsEmpty() ? 1 : 0; }
};

// The styles of the open elements that carry one, outermost first.
class CStyleComposition
{
public:
    void Add(Text::IStyle* style, int sourceIndex);
    // False when the element has no item.
    bool Remove(int sourceIndex);
    bool IsEmpty() const { return m_items.empty(); }

    // The path style of every item, each based on the one before, made on demand.
    Text::IStyle* GetCompositeStyle(Text::IStyleCollection* styles);

private:
    struct CItem
    {
        int sourceIndex;
        Korv::CPtr<Text::IStyle> style;
    };
    std::vector<CItem> m_items;
    // The path names and styles of the first items, valid as far as they go.
    std::vector<std::pair<Korv::CUnicodeString, Text::IStyle*>> m_paths;
};

class CStyleIndex
{
public:
    // sheets may be null: then only "baseFont" is filed.
    CStyleIndex(const std::vector<HtmlEngine::CStyleSheet>* sheets, Text::IStyleCollection* styles);
    ~CStyleIndex();
    CStyleIndex(const CStyleIndex&) = delete;
    CStyleIndex& operator=(const CStyleIndex&) = delete;

    // Answers the composite style for the element's text; ownStyle gets the element's combined
    // style (null when nothing applies to it).
    Text::IStyle* EnterElement(const CTagImportContext& context, const Text::CCharFormat& charFormat,
                               const Text::CBlockFormat& blockFormat, Text::IStyle*& ownStyle);
    Text::IStyle* ExitElement(const CTagImportContext& context);
    // The colour of the style "hyperlinkFont", filed under "A".
    void SetHyperlinkColor(COLORREF color);
    // Files the style under each selector of a comma-separated list; a part with a component that
    // names no tag, class or id is skipped.
    void AddRule(const Korv::CUnicodeString& selectorText, Text::IStyle* style);

private:
    void ReadStyleSheets(const std::vector<HtmlEngine::CStyleSheet>& sheets);
    // Null when the rule reads nothing.
    Text::IStyle* CreateRuleStyle(const HtmlEngine::CStyleDeclaration& declaration, const Korv::CUnicodeString& name);
    void AddBaseFontStyle();
    using CSubjectMap = std::unordered_map<Korv::CUnicodeString, std::vector<CStyleSelector*>>;
    // The last component of the chain whose first is given; null when the chain is dropped whole.
    CStyleSelector* Parse(const Korv::CUnicodeString& text, Text::IStyle* style);
    void FileSubject(CStyleSelector* component);
    // The subjects filed under the key that the element at the open entry matches, in their order.
    void MatchKey(const CSubjectMap& map, const Korv::CUnicodeString& key, size_t entry,
                  std::vector<Text::IStyle*>& matched);
    // Whether the component matched the element of the open entry when it entered: its parts, and
    // each component before it matched by an element open then (or by this one, tried earlier).
    bool MatchedAt(const CStyleSelector* component, size_t entry);
    Text::IStyle* GetOwnStyle(const CTagImportContext& context, const Text::CCharFormat& charFormat,
                              const Text::CBlockFormat& blockFormat);
    Text::IStyle* CreateElementStyle(const HtmlEngine::CStyleDeclaration& style, int sourceIndex, bool share);
    Text::IStyle* FindOrCreateStyle(const Korv::CUnicodeString& name, const Text::CCharFormat& charFormat,
                                    const Text::CBlockFormat& blockFormat);
    Text::IStyle* CombineStyles(const std::vector<Text::IStyle*>& matched);

    Korv::CPtr<Text::IStyleCollection> m_styles;
    std::vector<std::unique_ptr<CStyleSelector>> m_selectors;
    // The last components of the rules, as browsers file them: an element tries only those filed
    // under its tag, class and id, and looks at the elements around it only for those.
    CSubjectMap m_tagMap, m_classMap, m_idMap;
    // The elements entered and not yet left, and those left before a later one still open, in
    // the order they entered; what each matched is kept as it is asked.
    struct COpenElement
    {
        int sourceIndex = 0;
        Korv::CUnicodeString nodeName;
        Korv::CUnicodeString className;
        Korv::CUnicodeString id;
        long long entered = 0;
        long long left = 0; // 0 while open
        std::unordered_map<const CStyleSelector*, bool> matched;
    };
    std::vector<COpenElement> m_open;
    long long m_clock = 0; // counts entries and exits
    CStyleComposition m_composition;
    // The element styles made from "style" attributes, by a key of their formats.
    std::unordered_multimap<size_t, Korv::CPtr<Text::IStyle>> m_inlineStyles;
};

// Reads a declaration block into a style's own formats; false (and the style untouched) when it
// holds nothing this import reads.
bool ReadStyleProperties(const HtmlEngine::CStyleDeclaration& style, Text::IStyle* target);

// One side's border, or all four: each part may be null.
struct CBorderValues
{
    CNullableBorderWidth width;
    CNullableBorderStyle style;
    CNullableColor color;
    bool IsEmpty() const { return width.IsNull() && style.IsNull() && color.IsNull(); }
};
// False when all fifteen parts are null.
bool ApplyBorders(const CBorderValues& all, const CBorderValues& top, const CBorderValues& bottom,
                  const CBorderValues& left, const CBorderValues& right, Text::CBlockFormat& block);
Text::measure BorderWidthToMeasure(const CBorderWidth& width);
// The first family of a font-family text: quoted up to the same quote (empty without one),
// else up to the first comma. Spaces stay.
Korv::CUnicodeString GetFirstFontFamily(const Korv::CUnicodeString& text);
} // namespace Html
