// The syntax of CSS in the libxml2 HTML import: style sheets cut into rules, comments removed,
// declaration blocks cut into property values, and the "font" short form expanded. Which
// properties take effect is the style collection's business. Nothing here reports bad CSS.
#pragma once

#include "htmlonlibxml/htmlonlibxmlcssselector.h"

#include <korv/string.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace HtmlOnLibxml
{
// One declaration set: lower-case property name to value; the last declaration of a name wins.
class CHtmlOnLibxmlCssProperties
{
public:
    virtual ~CHtmlOnLibxmlCssProperties() = default;

    // Null when the block declares nothing. A block that still holds a comment marker is read
    // up to the marker.
    static std::unique_ptr<CHtmlOnLibxmlCssProperties> Parse(const Korv::CUnicodeString& block);
    void AddProperty(const Korv::CUnicodeString& name, const Korv::CUnicodeString& raw);
    bool GetValue(const Korv::CUnicodeString& name, Korv::CUnicodeString& value) const;
    int GetCount() const { return static_cast<int>(values.size()); }

    std::unordered_map<Korv::CUnicodeString, Korv::CUnicodeString> values;

private:
    void ParseFontShorthand(const Korv::CUnicodeString& value);
};

// The rules of a style sheet in sheet order: selector i belongs to declaration set i.
struct CParsedStyleSheet
{
    std::vector<std::unique_ptr<CHtmlOnLibxmlCssSelector>> selectors;
    std::vector<std::unique_ptr<CHtmlOnLibxmlCssProperties>> declarationSets;
};
void ParseStyleSheet(const Korv::CUnicodeString& sheet, CParsedStyleSheet& parsed);

// Removes every complete "/* ... */"; an unterminated comment stays.
void RemoveCssComments(Korv::CUnicodeString& text);
// Trims, then takes off matching outer quotes, again and again.
Korv::CUnicodeString StripOuterQuotes(const Korv::CUnicodeString& text);
// The text before the first comma outside parentheses, without quotes, trimmed.
Korv::CUnicodeString CleanPropertyValue(const Korv::CUnicodeString& text);
bool IsFontWeightToken(const Korv::CUnicodeString& token);
bool IsFontStyleToken(const Korv::CUnicodeString& token);
// Whether a space at index separates tokens of the font short form: not before a comma or a
// capital letter.
bool IsFontTokenBoundary(const Korv::CUnicodeString& value, int index);
// Tab, line feed, carriage return and form feed as spaces.
void SpaceOutControls(Korv::CUnicodeString& text);
} // namespace HtmlOnLibxml
