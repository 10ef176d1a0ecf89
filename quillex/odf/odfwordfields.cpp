/*
 * Turns a field code into an OpenDocument element with its attributes and, for dates and times, a
 * data style. MapWordField splits the code into words and looks the upper-cased first word up in a
 * table of plain fields. Codes missing there go on to the branches for sequences, references and
 * headings, which each need an argument after the name. Date and time elements also send the
 * picture of their \@ switch through DatePictureToXml, whose result decides between a date style
 * and a time style. No state is kept between calls.
 */
#include "odf/odfwordfields.h"

#include "word/fieldcodes.h"

#include <korv/array.h>

#include <string>

namespace Odf
{
using Korv::CUnicodeString;

namespace
{
struct CSimpleField
{
    // In upper case, because MapWordField upper-cases the name and then compares exactly.
    const char16_t* code;
    const char16_t* element;
    const char16_t* attribute; // with its value, or null
    const char16_t* value;
};

// Codes whose field needs nothing but its element.
constexpr CSimpleField simpleFields[] = {
    {u"PAGE", u"text:page-number", u"text:select-page", u"current"},
    {u"NUMPAGES", u"text:page-count", nullptr, nullptr},
    {u"TITLE", u"text:title", nullptr, nullptr},
    {u"SUBJECT", u"text:subject", nullptr, nullptr},
    {u"AUTHOR", u"text:initial-creator", nullptr, nullptr},
    {u"LASTSAVEDBY", u"text:creator", nullptr, nullptr},
    {u"KEYWORDS", u"text:keywords", nullptr, nullptr},
    {u"COMMENTS", u"text:description", nullptr, nullptr},
    {u"NUMWORDS", u"text:word-count", nullptr, nullptr},
    {u"NUMCHARS", u"text:character-count", nullptr, nullptr},
    {u"FILENAME", u"text:file-name", u"text:display", u"name-and-extension"},
    {u"CREATEDATE", u"text:creation-date", nullptr, nullptr},
    {u"SAVEDATE", u"text:modification-date", nullptr, nullptr},
    {u"PRINTDATE", u"text:print-date", nullptr, nullptr},
    {u"DATE", u"text:date", nullptr, nullptr},
    {u"TIME", u"text:time", nullptr, nullptr},
};

// These are the elements that get text:fixed and may get a data style from a picture.
bool IsDateField(const CUnicodeString& element)
{
    return element == u"text:date" || element == u"text:time" || element == u"text:creation-date" ||
           element == u"text:modification-date" || element == u"text:print-date";
}

// The value of a switch ("\@" "picture"), empty when the code has none.
CUnicodeString SwitchValue(const Korv::CArray<CUnicodeString>& words, const char16_t* name)
{
    // Starts behind the field's name and stops one word early, so that words[i + 1] exists. A
    // switch that ends the code therefore yields an empty value.
    for (int i = 1; i + 1 < words.GetSize(); ++i)
        if (words[i].CompareNoCase(name))
            return words[i + 1];
    return {};
}

bool HasSwitch(const Korv::CArray<CUnicodeString>& words, const char16_t* name)
{
    // Runs to the last word, unlike SwitchValue, since a switch without a value may end the code.
    for (int i = 1; i < words.GetSize(); ++i)
        if (words[i].CompareNoCase(name))
            return true;
    return false;
}

// The first word after the field's name that is no switch, nor a switch's value.
CUnicodeString Argument(const Korv::CArray<CUnicodeString>& words)
{
    return words.GetSize() > 1 && !words[1].StartsWith(u"\\") ? words[1] : CUnicodeString();
}

// Needed for literal picture text, which is joined into an XML string by hand: a picture with "&"
// between its parts would otherwise give malformed XML.
CUnicodeString Escaped(const CUnicodeString& text)
{
    CUnicodeString out;
    for (int i = 0; i < text.Length(); ++i)
        switch (text[i])
        {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        default: out += text[i];
        }
    return out;
}
} // namespace

// Walks the picture in runs of one repeated letter. Literal characters gather in a buffer that is
// written out before the next part, which keeps the order: "d. MMMM" gives a short day, the text
// ". " and a long textual month.
CUnicodeString DatePictureToXml(const CUnicodeString& picture, bool& time)
{
    CUnicodeString xml;
    CUnicodeString literal;
    bool date = false, clock = false;
    const auto flush = [&] {
        if (!literal.IsEmpty())
            xml += u"<number:text>" + Escaped(literal) + u"</number:text>";
        literal.Empty();
    };
    // A run of at least longFrom letters gets the long style. The flush comes first so that text
    // standing before the part is also written before it.
    const auto part = [&](const char16_t* element, int length, int longFrom, const char16_t* extra = u"") {
        flush();
        xml += CUnicodeString(u"<number:") + element + (length >= longFrom ? u" number:style=\"long\"" : u"") + extra +
               u"/>";
    };
    for (int i = 0; i < picture.Length();)
    {
        const char16_t c = picture[i];
        int run = 1;
        while (i + run < picture.Length() && picture[i + run] == c)
            ++run;
        if (c == u'\'')
        {
            // Quoted text stands as it is; two quotes in a row are one.
            const int close = picture.Find(u'\'', i + 1);
            // An opening quote with no partner takes the rest of the picture as text and ends the
            // loop.
            if (close == i + 1)
                literal += u'\'';
            else
                literal += picture.Mid(i + 1, (close < 0 ? picture.Length() : close) - i - 1);
            i = close < 0 ? picture.Length() : close + 1;
            continue;
        }
        if (c == u'd' || c == u'D')
        {
            date = true;
            // One or two letters are the day of the month, three or more the weekday: "dd" is a
            // long day, "ddd" a short weekday and "dddd" a long one.
            if (run >= 3)
                part(u"day-of-week", run, 4);
            else
                part(u"day", run, 2);
        }
        else if (c == u'M')
        {
            date = true;
            // From three letters on the month is a name, and two are taken off so that one limit
            // serves both forms: "MMM" counts as 1 and is short, "MMMM" as 2 and is long, while
            // "MM" is the long number.
            part(u"month", run >= 3 ? run - 2 : run, 2, run >= 3 ? u" number:textual=\"true\"" : u"");
        }
        else if (c == u'y' || c == u'Y')
        {
            date = true;
            // "yy" stays short; "yyyy" reaches the limit of three and is long.
            part(u"year", run, 3);
        }
        else if (c == u'h' || c == u'H')
        {
            clock = true;
            part(u"hours", run, 2);
        }
        else if (c == u'm')
        {
            // Only the case of the letter separates minutes from months, so this letter must not
            // be folded as the others are.
            clock = true;
            part(u"minutes", run, 2);
        }
        else if (c == u's' || c == u'S')
        {
            clock = true;
            part(u"seconds", run, 2);
        }
        else if ((c == u'A' || c == u'a') && picture.Mid(i, 5).CompareNoCase(u"am/pm"))
        {
            clock = true;
            flush();
            xml += u"<number:am-pm/>";
            // Steps over all five characters, as the run counted above covers just the first
            // letter.
            i += 5;
            continue;
        }
        else
            literal += picture.Mid(i, run);
        i += run;
    }
    flush();
    // A picture with both kinds of parts counts as a date. With neither, the text gathered in xml
    // is dropped and the result is empty.
    time = clock && !date;
    return date || clock ? xml : CUnicodeString();
}

bool MapWordField(const CUnicodeString& code, COdfField& field)
{
    Korv::CArray<CUnicodeString> words;
    Quillex::SplitFieldCode(code, words);
    if (words.IsEmpty())
        return false;
    CUnicodeString name = words[0];
    name.MakeUpper();
    // Clears what the caller's field held before. Each later return of false leaves it empty, as
    // the branches fill it only once they are sure of a result.
    field = COdfField();
    for (const CSimpleField& simple : simpleFields)
        if (name == simple.code)
        {
            field.element = simple.element;
            if (simple.attribute)
                field.attributes.emplace_back(simple.attribute, simple.value);
            break;
        }
    if (!field.element.IsEmpty())
    {
        if (IsDateField(field.element))
        {
            // The reader shows the text written and leaves it until the field is updated.
            field.attributes.emplace_back(u"text:fixed", u"false");
            const CUnicodeString picture = SwitchValue(words, u"\\@");
            bool time = false;
            // The picture, not the element, picks the style: DATE with the picture "HH:mm" stays
            // text:date but gets a time style. With no picture, or one of literal text only, both
            // style strings stay empty.
            field.dataStyleChildren = picture.IsEmpty() ? CUnicodeString() : DatePictureToXml(picture, time);
            if (!field.dataStyleChildren.IsEmpty())
                field.dataStyleElement = time ? u"number:time-style" : u"number:date-style";
        }
        return true;
    }
    // Empty when the word after the name is a switch or absent; the branches below then all fail
    // and the code has no field.
    const CUnicodeString argument = Argument(words);
    if (name == u"SEQ" && !argument.IsEmpty())
    {
        // \c repeats the last number; any other sequence counts on by one.
        field.element = u"text:sequence";
        // For the argument Figure the formula is "ooow:Figure+1", or "ooow:Figure" with \c.
        field.attributes = {{u"text:name", argument},
                            {u"text:formula", u"ooow:" + argument + (HasSwitch(words, u"\\c") ? u"" : u"+1")},
                            {u"style:num-format", u"1"}};
        return true;
    }
    if ((name == u"REF" || name == u"PAGEREF") && !argument.IsEmpty())
    {
        // A reference to the bookmark, by its text or by its page.
        field.element = u"text:bookmark-ref";
        field.attributes = {{u"text:reference-format", name == u"REF" ? u"text" : u"page"},
                            {u"text:ref-name", argument}};
        return true;
    }
    if (name == u"STYLEREF" && !argument.IsEmpty())
    {
        // The text of the nearest heading above: the chapter's name at that style's level.
        int level = 1;
        // Accepts a bare digit, so "2" is level 2, or a name such as "heading 3", whose last
        // character gives level 3. The length test demands something after "heading ". Any other
        // style name has no outline level to point to and is refused.
        if (argument.Length() == 1 && argument[0] >= u'1' && argument[0] <= u'9')
            level = argument[0] - u'0';
        else if (CUnicodeString lower = argument; lower.Length() > 8 && lower.Left(8).CompareNoCase(u"heading "))
        {
            const char16_t digit = lower[lower.Length() - 1];
            if (digit < u'1' || digit > u'9')
                return false;
            level = digit - u'0';
        }
        else
            return false;
        field.element = u"text:chapter";
        field.attributes = {{u"text:display", u"name"}, {u"text:outline-level", Korv::UnicodeStr(level)}};
        return true;
    }
    return false;
}
} // namespace Odf
