/*
 * Turns CSS text into property maps. ParseStyleSheet blanks control characters, removes comments,
 * cuts the sheet at braces and appends each rule that gives both a selector and a declaration set.
 * A declaration block is read by CHtmlOnLibxmlCssProperties::Parse, which passes names and raw
 * values to AddProperty; there values are cleaned and the font short form is spread over separate
 * properties. Rules and declarations that cannot be used are dropped silently, so a caller sees a
 * null or a missing entry.
 */
#include "htmlonlibxml/htmlonlibxmlcssproperties.h"

#include <korv/exception.h>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
bool IsQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

CUnicodeString WithoutQuotes(CUnicodeString text)
{
    text.Remove(u'"');
    text.Remove(u'\'');
    return text;
}

bool IsDecimal(const CUnicodeString& text)
{
    if (text.IsEmpty())
        return false;
    for (char16_t c : text.Std())
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

// A text that is only digits, from 700 on (any number of digits).
bool IsBoldNumber(const CUnicodeString& text)
{
    if (!IsDecimal(text))
        return false;
    // Leading zeros are skipped, but the last digit stays: "0700" counts as three digits from 7 on
    // and is bold, "0650" is not, and "1000" is bold by its length. Counting digits avoids the
    // overflow that converting a very long number could cause.
    int start = 0;
    while (start < text.Length() - 1 && text[start] == u'0')
        ++start;
    const int digits = text.Length() - start;
    return digits > 3 || (digits == 3 && text[start] >= u'7');
}

// Before the first "/*" or "*/", whichever comes first.
CUnicodeString UpToCommentMarker(const CUnicodeString& text)
{
    int cut = text.Length();
    const int open = text.Find(u"/*");
    const int close = text.Find(u"*/");
    if (open >= 0)
        cut = open;
    if (close >= 0 && close < cut)
        cut = close;
    return text.Left(cut);
}
} // namespace

void SpaceOutControls(CUnicodeString& text)
{
    for (char16_t& c : text.Std())
        if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f')
            c = u' ';
}

void RemoveCssComments(CUnicodeString& text)
{
    // One pass: a comment opens wherever the text kept so far ends with "/" and a "*" follows,
    // so a "/*" that only the removal of a comment brings together opens one too, and "/*/"
    // is a whole comment. An unterminated comment and everything after it stay.
    const std::u16string& in = text.Std();
    std::u16string out;
    out.reserve(in.size());
    size_t i = 0;
    while (i < in.size())
    {
        if (in[i] == u'*' && !out.empty() && out.back() == u'/')
        {
            const size_t close = in.find(u"*/", i);
            if (close == std::u16string::npos)
            {
                out.append(in, i, std::u16string::npos);
                break;
            }
            out.pop_back();
            i = close + 2;
            continue;
        }
        out += in[i++];
    }
    text = CUnicodeString(std::move(out));
}

void ParseStyleSheet(const CUnicodeString& sheet, CParsedStyleSheet& parsed)
{
    CUnicodeString text = sheet;
    SpaceOutControls(text);
    // Comments must go before the split, because a brace inside one would cut a rule in the wrong
    // place.
    RemoveCssComments(text);
    Korv::CArray<CUnicodeString> pieces;
    Korv::SplitStringsByDelimiter(pieces, text, u"}", false);
    for (int i = 0; i < pieces.GetSize(); ++i)
    {
        Korv::CArray<CUnicodeString> parts;
        Korv::SplitStringsByDelimiter(parts, pieces[i], u"{", false);
        // The blank rest after the last brace gives one part and a nested block such as "@media
        // print { p { color: red" gives three; both are passed over.
        if (parts.GetSize() != 2)
            continue;
        CUnicodeString selectorText = parts[0];
        CUnicodeString declarationText = parts[1];
        selectorText.Trim();
        declarationText.Trim();
        // CHtmlOnLibxmlCssSelector::Parse raises an internal error on empty text or text with a
        // space at both ends, so the trimming and this test must come first.
        if (selectorText.IsEmpty() || declarationText.IsEmpty())
            continue;
        auto selector = CHtmlOnLibxmlCssSelector::Parse(selectorText);
        auto declarations = CHtmlOnLibxmlCssProperties::Parse(declarationText);
        if (selector && declarations)
        {
            // Both lists grow together or not at all, which keeps their indexes paired. Earlier
            // content of parsed stays.
            parsed.selectors.push_back(std::move(selector));
            parsed.declarationSets.push_back(std::move(declarations));
        }
    }
}

CUnicodeString StripOuterQuotes(const CUnicodeString& source)
{
    CUnicodeString text = source;
    for (;;)
    {
        text.Trim();
        if (text.Length() < 2 || !IsQuote(text[0]) || text[0] != text.Last())
            return text;
        text = text.Mid(1, text.Length() - 2);
    }
}

CUnicodeString CleanPropertyValue(const CUnicodeString& text)
{
    if (text.IsEmpty())
        return text;
    // rgb(0, 128, 0) and url(a,b) keep their commas.
    int depth = 0;
    // Without a comma at depth zero the whole text is kept. An unmatched closing parenthesis
    // leaves depth at zero, so "a), b" still gives "a)".
    int cut = text.Length();
    for (int i = 0; i < text.Length(); ++i)
    {
        const char16_t c = text[i];
        if (c == u'(')
            ++depth;
        else if (c == u')' && depth > 0)
            --depth;
        else if (c == u',' && depth == 0)
        {
            cut = i;
            break;
        }
    }
    CUnicodeString value = WithoutQuotes(text.Left(cut));
    value.Trim();
    return value;
}

bool IsFontWeightToken(const CUnicodeString& token)
{
    return token == u"bold" || token == u"bolder" || token == u"lighter" || token == u"normal" || IsBoldNumber(token);
}

bool IsFontStyleToken(const CUnicodeString& token)
{
    return token == u"italic" || token == u"oblique" || token == u"normal";
}

bool IsFontTokenBoundary(const CUnicodeString& value, int index)
{
    if (index < 0 || index >= value.Length())
        KORV_INTERNAL_ERROR();
    int i = index;
    while (i < value.Length() && value[i] == u' ')
        ++i;
    if (i == value.Length())
        return true;
    const char16_t c = value[i];
    return !(c == u',' || (c >= u'A' && c <= u'Z'));
}

std::unique_ptr<CHtmlOnLibxmlCssProperties> CHtmlOnLibxmlCssProperties::Parse(const CUnicodeString& source)
{
    const CUnicodeString block = UpToCommentMarker(source);
    auto set = std::make_unique<CHtmlOnLibxmlCssProperties>();
    CUnicodeString name;
    CUnicodeString gathered;
    for (char16_t c : block.Std())
    {
        if (c == u':')
        {
            // The name is lowered here because AddProperty and GetValue take names as they are
            // given.
            name = gathered;
            name.Trim();
            name.MakeLower();
            gathered.Empty();
        }
        else if (c == u';')
        {
            set->AddProperty(name, gathered);
            gathered.Empty();
        }
        else
            gathered += c;
    }
    // The last declaration may lack its semicolon. White space after a final semicolon also gets
    // here, and AddProperty drops it because it trims to nothing.
    if (!name.IsEmpty() && !gathered.IsEmpty())
        set->AddProperty(name, gathered);
    if (set->values.empty())
        return nullptr;
    return set;
}

void CHtmlOnLibxmlCssProperties::AddProperty(const CUnicodeString& name, const CUnicodeString& raw)
{
    const CUnicodeString value = StripOuterQuotes(raw);
    if (name.IsEmpty() || value.IsEmpty())
        return;
    // The short form is passed on with its inner quotes and commas, since they decide where it is
    // split and CleanPropertyValue would remove them.
    if (name == u"font")
    {
        ParseFontShorthand(value);
        return;
    }
    values[name] = CleanPropertyValue(value);
}

bool CHtmlOnLibxmlCssProperties::GetValue(const CUnicodeString& name, CUnicodeString& value) const
{
    auto found = values.find(name);
    if (found == values.end())
        return false;
    value = found->second;
    return true;
}

// Splits the value at spaces and reads it from the back: the last token is the family, the one
// before it the size, and those in front may be weight or style. With italic 12pt "Times New
// Roman" the quoted spaces do not split, so the three tokens set font-style, font-size and
// font-family.
void CHtmlOnLibxmlCssProperties::ParseFontShorthand(const CUnicodeString& value)
{
    std::vector<CUnicodeString> tokens;
    CUnicodeString token;
    bool quoted = false;
    // Turns false at a space that does not separate tokens and true again at the next ordinary
    // character; that first space is kept and the rest of its run dropped.
    bool splitAllowed = true;
    for (int i = 0; i < value.Length(); ++i)
    {
        const char16_t c = value[i];
        if (c == u' ')
        {
            if (!splitAllowed)
                continue;
            splitAllowed = IsFontTokenBoundary(value, i);
            if (quoted || !splitAllowed)
                token += c;
            else
            {
                tokens.push_back(token);
                token.Empty();
            }
        }
        else if (IsQuote(c))
            quoted = !quoted;
        else if (c == u',')
            token += c;
        else
        {
            splitAllowed = true;
            token += c;
        }
    }
    if (!token.IsEmpty())
        tokens.push_back(token);
    // A single token cannot give both size and family, so values set earlier stay as they are.
    if (tokens.size() < 2)
        return;
    values[u"font-family"] = CleanPropertyValue(tokens.back());
    values[u"font-size"] = CleanPropertyValue(tokens[tokens.size() - 2]);
    for (size_t i = 0; i + 2 < tokens.size(); ++i)
    {
        if (tokens[i].IsEmpty())
            continue;
        CUnicodeString t = tokens[i];
        const int comma = t.Find(u',');
        if (comma >= 0)
            t = t.Left(comma);
        t = WithoutQuotes(t);
        t.Trim();
        // "normal" passes both tests; the weight is asked first, so it is stored as font-weight.
        if (IsFontWeightToken(t))
            values[u"font-weight"] = t;
        else if (IsFontStyleToken(t))
            values[u"font-style"] = t;
    }
}
} // namespace HtmlOnLibxml
