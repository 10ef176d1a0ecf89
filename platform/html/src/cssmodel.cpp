/*
 * Turns CSS text into declaration blocks and lists of rules. A sheet is stripped of comments and
 * cut into pairs of selector and block, and each block goes through the same declaration parser
 * that a lone "style" attribute uses. That parser hands its properties one by one to a setter,
 * which breaks shorthands up and stores longhands under lower-case names. The getters only look
 * those names up, so the key built for writing must match the key built for reading. The splitting
 * helpers return views, so the text they are given has to outlive their result.
 */
#include <html/cssmodel.h>

#include <algorithm>
#include <array>

namespace HtmlEngine
{
namespace
{
// Only these five characters separate tokens; a no-break space counts as ordinary text.
bool IsCssSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f';
}

// Changes ASCII letters only, which is enough for CSS keywords and keeps the length of the text.
char16_t LowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c;
}

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

std::u16string Lower(std::u16string_view s)
{
    std::u16string out(s);
    std::transform(out.begin(), out.end(), out.begin(), LowerAscii);
    return out;
}

std::u16string_view Trim(std::u16string_view s)
{
    while (!s.empty() && IsCssSpace(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsCssSpace(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    return true;
}

// The text without comments; strings are kept whole, so "/*" inside quotes stays.
std::u16string StripComments(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    char16_t quote = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (quote)
        {
            out += c;
            // An escaped character is copied along with its backslash, so an escaped quote does
            // not end the string.
            if (c == u'\\' && i + 1 < text.size())
                out += text[++i];
            else if (c == quote)
                quote = 0;
            continue;
        }
        if (c == u'/' && i + 1 < text.size() && text[i + 1] == u'*')
        {
            size_t end = text.find(u"*/", i + 2);
            i = end == std::u16string_view::npos ? text.size() : end + 1;
            out += u' ';
            continue;
        }
        if (c == u'"' || c == u'\'')
            quote = c;
        out += c;
    }
    return out;
}

// Steps over strings: true when text[i] belongs to one (i moves past an escaped character).
bool InString(std::u16string_view text, size_t& i, char16_t& quote)
{
    // The caller starts quote at 0 and keeps it between calls. It has to read text[i] before the
    // call, because i may come back moved, even to the end of the text. Both quote marks count as
    // part of the string.
    const char16_t c = text[i];
    if (quote)
    {
        if (c == u'\\')
            ++i;
        else if (c == quote)
            quote = 0;
        return true;
    }
    if (c == u'"' || c == u'\'')
    {
        quote = c;
        return true;
    }
    return false;
}

// Splits at a separator outside strings and parentheses.
std::vector<std::u16string_view> SplitOutside(std::u16string_view text, char16_t separator)
{
    // Empty parts are kept, the last one too: "a;b;" gives "a", "b" and "". An unclosed string or
    // parenthesis makes the rest of the text one part.
    std::vector<std::u16string_view> parts;
    char16_t quote = 0;
    int depth = 0;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (InString(text, i, quote))
            continue;
        // A ")" without its "(" is ignored; with a negative depth no later separator would match.
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (depth == 0 && (separator == u' ' ? IsCssSpace(c) : c == separator))
        {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    parts.push_back(text.substr(start));
    return parts;
}

// Runs of white space leave empty parts behind, which are dropped here. Parentheses hold together,
// so "1px solid rgb(1, 2, 3)" gives three tokens, the last with its spaces.
std::vector<std::u16string_view> Tokens(std::u16string_view value)
{
    std::vector<std::u16string_view> tokens;
    for (std::u16string_view part : SplitOutside(value, u' '))
        if (!part.empty())
            tokens.push_back(part);
    return tokens;
}

// A value without a trailing "!important".
std::u16string_view WithoutImportant(std::u16string_view value)
{
    value = Trim(value);
    // The last "!" is the one that counts, and the word behind it is trimmed before the
    // comparison, so "red ! important" also becomes "red".
    size_t bang = value.rfind(u'!');
    if (bang != std::u16string_view::npos && EqualsNoCase(Trim(value.substr(bang + 1)), u"important"))
        value = Trim(value.substr(0, bang));
    return value;
}

// The order is that of the CSS four-value shorthands. SetProperty and AllSides both pair values
// with sides by index, so it must not change.
constexpr std::array<std::u16string_view, 4> sides = {u"top", u"right", u"bottom", u"left"};

bool IsOneOf(std::u16string_view token, std::initializer_list<std::u16string_view> words)
{
    for (std::u16string_view w : words)
        if (EqualsNoCase(token, w))
            return true;
    return false;
}

// Tells lengths and numbers from keywords by the first character: "2px", ".5em", "+1" and "-1px"
// pass, a lone "-" does not.
bool StartsNumeric(std::u16string_view token)
{
    return !token.empty() && ((token[0] >= u'0' && token[0] <= u'9') || token[0] == u'.' ||
                              (token[0] == u'-' && token.size() > 1) || token[0] == u'+');
}

enum TBorderPart
{
    borderWidth,
    borderStyle,
    borderColor
};

// Sorts a token of a border shorthand by what it looks like, since the parts may come in any
// order. Colours have too many forms to list, so whatever is neither a width nor a style is taken
// as one.
TBorderPart ClassifyBorderToken(std::u16string_view token)
{
    if (IsOneOf(token, {u"thin", u"medium", u"thick"}) || StartsNumeric(token))
        return borderWidth;
    if (IsOneOf(token, {u"none", u"hidden", u"dotted", u"dashed", u"solid", u"double", u"groove", u"ridge",
                        u"inset", u"outset"}))
        return borderStyle;
    return borderColor;
}

// These words are the last piece of the longhand names and must equal the ones that BorderColor,
// BorderStyle and BorderWidth ask for.
std::u16string_view PartName(TBorderPart part)
{
    return part == borderWidth ? u"width" : part == borderStyle ? u"style" : u"color";
}
} // namespace

CStyleDeclaration CStyleDeclaration::Parse(std::u16string_view text)
{
    CStyleDeclaration declaration;
    // Comments go first, so that a ";" or ":" inside one cannot split a declaration. The items
    // below are views into this copy.
    std::u16string clean = StripComments(text);
    for (std::u16string_view item : SplitOutside(clean, u';'))
    {
        // Only the first colon separates name and value; later ones, as in "url(a:b)", stay in the
        // value. An item without a colon is skipped and parsing goes on with the next.
        size_t colon = item.find(u':');
        if (colon == std::u16string_view::npos)
            continue;
        std::u16string_view name = Trim(item.substr(0, colon));
        if (name.empty())
            continue;
        declaration.SetProperty(name, item.substr(colon + 1));
    }
    return declaration;
}

// Keeps each name in the list once. A repeated property takes the new value but stays at its first
// place, so "color: red; font-size: 9pt; color: blue" reads back with the blue colour in front.
void CStyleDeclaration::SetLonghand(const std::u16string& name, const std::u16string& value)
{
    for (auto& entry : m_values)
        if (entry.first == name)
        {
            entry.second = value;
            return;
        }
    m_values.emplace_back(name, value);
}

// Tries the shorthands first; each of them returns on its own, so it is never stored under its own
// name and GetValue(u"border") finds nothing. A name that is no shorthand here falls through to
// the end and is stored as it is.
void CStyleDeclaration::SetProperty(std::u16string_view rawName, std::u16string_view rawValue)
{
    std::u16string name = Lower(Trim(rawName));
    std::u16string_view value = WithoutImportant(rawValue);
    // A declaration without a value changes nothing: after "color: red; color:" the colour is
    // still red.
    if (value.empty())
        return;
    auto setSide = [this](std::u16string_view side, TBorderPart part, std::u16string_view v)
    { SetLonghand(u"border-" + std::u16string(side) + u"-" + std::u16string(PartName(part)), std::u16string(v)); };

    // The prefix test has to come before substr(7), which would throw on a shorter name.
    // "border-top" matches a side here, while "border-top-color" leaves "top-color", matches none
    // and is stored as a longhand further down.
    if (name == u"border" || (name.starts_with(u"border-") && std::find(sides.begin(), sides.end(),
                                                                         std::u16string_view(name).substr(7)) != sides.end()))
    {
        for (std::u16string_view token : Tokens(value))
        {
            // "1px solid red" sets width, style and colour in turn. A part the value does not
            // mention is not touched.
            TBorderPart part = ClassifyBorderToken(token);
            if (name == u"border")
                for (std::u16string_view side : sides)
                    setSide(side, part, token);
            else
                setSide(std::u16string_view(name).substr(7), part, token);
        }
        return;
    }
    for (TBorderPart part : {borderWidth, borderStyle, borderColor})
    {
        if (name != u"border-" + std::u16string(PartName(part)))
            continue;
        std::vector<std::u16string_view> t = Tokens(value);
        // With more than four values the whole declaration is ignored and the earlier ones stay.
        if (t.empty() || t.size() > 4)
            return;
        // top, right, bottom, left from one to four values
        std::u16string_view top = t[0];
        // A missing value is taken from the opposite side, or from the top: "1px 2px 3px" gives
        // top 1px, right 2px, bottom 3px and left 2px.
        std::u16string_view right = t.size() > 1 ? t[1] : top;
        std::u16string_view bottom = t.size() > 2 ? t[2] : top;
        std::u16string_view left = t.size() > 3 ? t[3] : right;
        const std::u16string_view values[4] = {top, right, bottom, left};
        for (size_t i = 0; i < 4; ++i)
            setSide(sides[i], part, values[i]);
        return;
    }
    if (name == u"font")
    {
        std::vector<std::u16string_view> t = Tokens(value);
        // Style, weight and variant may lead in any order; the first token that is none of them is
        // the size. In "italic 700 12px/1.5 Arial" the loop stops at i = 2, with the style and the
        // weight already set.
        size_t i = 0;
        for (; i < t.size(); ++i)
        {
            if (IsOneOf(t[i], {u"italic", u"oblique"}))
                SetLonghand(u"font-style", Lower(t[i]));
            else if (IsOneOf(t[i], {u"bold", u"bolder", u"lighter"}) ||
                     (t[i].size() == 3 && StartsNumeric(t[i]) && t[i].ends_with(u"00")))
                SetLonghand(u"font-weight", Lower(t[i]));
            else if (IsOneOf(t[i], {u"normal", u"small-caps"}))
                continue;
            else
                break;
        }
        // Without a size there is no family either, but a style or weight read above stays set.
        if (i >= t.size())
            return;
        std::u16string_view size = t[i];
        // A line height written onto the size is cut off and not kept: "12px/1.5" gives "12px".
        size_t slash = size.find(u'/');
        if (slash != std::u16string_view::npos)
            size = size.substr(0, slash);
        if (!size.empty())
            SetLonghand(u"font-size", std::u16string(size));
        // The family is the rest of the value, as written.
        size_t at = t[i].data() - value.data() + t[i].size();
        // The tokens are views into value, so the distance between the two data pointers is the
        // place of the size token. The family is cut from the value instead of joined from tokens,
        // which keeps its commas and spacing.
        std::u16string_view family = Trim(value.substr(at));
        if (family.starts_with(u'/')) // "12px / 1.5 Arial": the line height stands alone
        {
            // For "/ 1.5 Arial" the first token behind the slash is "1.5" at offset 2, so the
            // family starts at 2 + 3 = 5 and is trimmed to "Arial".
            std::vector<std::u16string_view> rest = Tokens(family.substr(1));
            family = rest.empty() ? std::u16string_view() : Trim(family.substr(rest[0].data() - family.data() + rest[0].size()));
        }
        if (!family.empty())
            SetLonghand(u"font-family", std::u16string(family));
        return;
    }
    if (name == u"background")
    {
        for (std::u16string_view token : Tokens(value))
        {
            // Images, positions and repeat words are passed over, and what is left is taken as the
            // colour: "url(a.png) no-repeat 0 0 #fff" stores "#fff".
            if (Lower(token).starts_with(u"url(") || StartsNumeric(token) ||
                IsOneOf(token, {u"none", u"repeat", u"repeat-x", u"repeat-y", u"no-repeat", u"scroll", u"fixed",
                                u"local", u"top", u"bottom", u"left", u"right", u"center"}))
                continue;
            SetLonghand(u"background-color", std::u16string(token));
        }
        return;
    }
    // Both spellings share one entry, because HasDecoration reads only "text-decoration"; the
    // later of the two wins.
    if (name == u"text-decoration-line")
        name = u"text-decoration";
    SetLonghand(name, std::u16string(value));
}

// Names are compared exactly, which works because SetProperty stores them in lower case.
COptionalText CStyleDeclaration::GetValue(std::u16string_view property) const
{
    for (const auto& entry : m_values)
        if (entry.first == property)
            return Korv::CUnicodeString(entry.second);
    return std::nullopt;
}

Korv::CUnicodeString CStyleDeclaration::GetCssText() const
{
    std::u16string text;
    for (const auto& entry : m_values)
    {
        if (!text.empty())
            text += u"; ";
        text += entry.first + u": " + entry.second;
    }
    return Korv::CUnicodeString(std::move(text));
}

bool CStyleDeclaration::HasDecoration(std::u16string_view keyword) const
{
    COptionalText value = GetValue(u"text-decoration");
    if (!value)
        return false;
    // The value may hold several words, so "underline line-through" answers true for both.
    for (std::u16string_view token : Tokens(value->Std()))
        if (EqualsNoCase(token, keyword))
            return true;
    return false;
}

COptionalText CStyleDeclaration::Border(std::u16string_view side, std::u16string_view part) const
{
    // Has to build the same key as setSide in SetProperty, or borders that were set would not be
    // found.
    return GetValue(u"border-" + std::u16string(side) + u"-" + std::u16string(part));
}

COptionalText CStyleDeclaration::AllSides(std::u16string_view part) const
{
    COptionalText values[4];
    for (size_t i = 0; i < 4; ++i)
    {
        values[i] = Border(sides[i], part);
        if (!values[i])
            return std::nullopt;
    }
    if (values[0] == values[1] && values[0] == values[2] && values[0] == values[3])
        return values[0];
    // The four-value form is not shortened: "border-width: 1px 2px" reads back as "1px 2px 1px
    // 2px".
    return *values[0] + u" " + *values[1] + u" " + *values[2] + u" " + *values[3];
}

namespace
{
// "p.note  >a:hover, div" -> "P.note > A:hover, DIV"
Korv::CUnicodeString NormalizeSelector(std::u16string_view text)
{
    std::u16string out;
    for (std::u16string_view part : SplitOutside(text, u','))
    {
        if (!out.empty())
            out += u", ";
        std::u16string spaced;
        for (char16_t c : Trim(part))
        {
            // Spaces are put around each combinator, and Tokens removes the surplus, so "div>p"
            // and "div > p" both end as "DIV > P".
            if (c == u'>' || c == u'+' || c == u'~')
                spaced += std::u16string(u" ") + c + u" ";
            else
                spaced += c;
        }
        bool first = true;
        for (std::u16string_view token : Tokens(spaced))
        {
            if (!first)
                out += u' ';
            first = false;
            size_t i = 0;
            // Only the leading tag name is raised; from the first ".", "#", ":" or "[" on, the
            // token keeps its case, since class names and ids may depend on it.
            for (; i < token.size() && token[i] != u'.' && token[i] != u'#' && token[i] != u':' && token[i] != u'[';
                 ++i)
                out += UpperAscii(token[i]);
            out += token.substr(i);
        }
    }
    return Korv::CUnicodeString(std::move(out));
}

// The end of a block that starts after "{" at from: the index of its matching "}" (or the end).
size_t BlockEnd(std::u16string_view text, size_t from)
{
    // Starts at 1 because the caller has already passed the opening brace. Braces inside strings
    // do not count.
    int depth = 1;
    char16_t quote = 0;
    for (size_t i = from; i < text.size(); ++i)
    {
        char16_t c = text[i];
        if (InString(text, i, quote))
            continue;
        if (c == u'{')
            ++depth;
        else if (c == u'}' && --depth == 0)
            return i;
    }
    return text.size();
}
} // namespace

CStyleSheet CStyleSheet::Parse(std::u16string_view source)
{
    CStyleSheet sheet;
    // The views below, and the selectors and blocks cut from them, point into this copy.
    std::u16string text = StripComments(source);
    std::u16string_view t = text;
    size_t i = 0;
    while (i < t.size())
    {
        if (IsCssSpace(t[i]))
        {
            ++i;
            continue;
        }
        // The markers that hide a sheet from old browsers mean nothing.
        if (t.substr(i).starts_with(u"<!--"))
        {
            i += 4;
            continue;
        }
        if (t.substr(i).starts_with(u"-->"))
        {
            i += 3;
            continue;
        }
        if (t[i] == u'@')
        {
            // An at-rule ends at its ";" or with its block, whichever mark comes first. BlockEnd
            // counts nested braces, so "@media print { p { color: red } }" is skipped together
            // with its inner rules. With neither mark the rest of the sheet is dropped.
            size_t stop = t.find_first_of(u";{", i);
            if (stop == std::u16string_view::npos)
                break;
            i = t[stop] == u';' ? stop + 1 : BlockEnd(t, stop + 1) + 1;
            continue;
        }
        size_t open = t.find(u'{', i);
        if (open == std::u16string_view::npos)
            break;
        // An unclosed block runs to the end of the text; its declarations still count, and i then
        // lies past the end and stops the loop.
        size_t close = BlockEnd(t, open + 1);
        CStyleRule rule;
        rule.selectorText = NormalizeSelector(t.substr(i, open - i));
        rule.style = CStyleDeclaration::Parse(t.substr(open + 1, close - open - 1));
        // A block without a selector is read past but adds no rule.
        if (!rule.selectorText.IsEmpty())
            sheet.rules.push_back(std::move(rule));
        i = close + 1;
    }
    return sheet;
}
} // namespace HtmlEngine
