// Our small CSS object model: declaration blocks with their specified values, and style sheets as
// lists of rules with their selector text. No cascade and no computed values: the importers do
// their own composition. Nothing is ever fetched (@import and every other at-rule are skipped).
#pragma once

#include <korv/string.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace HtmlEngine
{
using COptionalText = std::optional<Korv::CUnicodeString>;

// One declaration block ("color: red; border: 1px solid"), as a "style" attribute or a rule holds
// it. Shorthands are expanded into their longhands when the block is parsed, so a longhand
// answers whichever of them set it last.
class CStyleDeclaration
{
public:
    CStyleDeclaration() = default;
    static CStyleDeclaration Parse(std::u16string_view text);

    bool IsEmpty() const { return m_values.empty(); }
    // The specified value of a longhand ("border-top-color"), lower-case name; none when unset.
    COptionalText GetValue(std::u16string_view property) const;
    // "name: value" pairs of the longhands in the order set, joined by "; ".
    Korv::CUnicodeString GetCssText() const;

    // The getters the style index reads.
    COptionalText FontFamily() const { return GetValue(u"font-family"); }
    COptionalText FontSize() const { return GetValue(u"font-size"); }
    COptionalText Color() const { return GetValue(u"color"); }
    COptionalText BackgroundColor() const { return GetValue(u"background-color"); }
    COptionalText FontWeight() const { return GetValue(u"font-weight"); }
    COptionalText FontStyle() const { return GetValue(u"font-style"); }
    bool TextDecorationUnderline() const { return HasDecoration(u"underline"); }
    bool TextDecorationLineThrough() const { return HasDecoration(u"line-through"); }
    bool TextDecorationNone() const { return HasDecoration(u"none"); }
    // All four sides: one value when they agree, else the four in the order top, right, bottom,
    // left; none unless every side is set.
    COptionalText BorderColor() const { return AllSides(u"color"); }
    COptionalText BorderStyle() const { return AllSides(u"style"); }
    COptionalText BorderWidth() const { return AllSides(u"width"); }
    // side: "top", "right", "bottom", "left"; part: "color", "style", "width".
    COptionalText Border(std::u16string_view side, std::u16string_view part) const;

    // Sets a property, expanding shorthands; values keep their text without "!important".
    void SetProperty(std::u16string_view name, std::u16string_view value);

private:
    void SetLonghand(const std::u16string& name, const std::u16string& value);
    bool HasDecoration(std::u16string_view keyword) const;
    COptionalText AllSides(std::u16string_view part) const;

    std::vector<std::pair<std::u16string, std::u16string>> m_values;
};

struct CStyleRule
{
    Korv::CUnicodeString selectorText; // tag names upper-cased, white space single spaces
    CStyleDeclaration style;
};

struct CStyleSheet
{
    std::vector<CStyleRule> rules;
    static CStyleSheet Parse(std::u16string_view text);
};
} // namespace HtmlEngine
