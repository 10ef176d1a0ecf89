// Optional HTML and CSS values: null, or a value read from an attribute or a style text. Readers
// never raise (text they cannot read leaves the value null); writers raise the internal error
// for a null value. Keyword lookups ignore case, except the list types "a", "A", "i", "I".
#pragma once

#include <text/measure.h>

#include <korv/array.h>
#include <korv/exception.h>
#include <korv/string.h>

#include <cstdint>
#include <optional>

namespace Html
{
using COLORREF = std::uint32_t; // 0x00BBGGRR

template <class T> class CNullable
{
public:
    bool IsNull() const { return m_null; }
    const T& GetValue() const
    {
        if (m_null)
            KORV_INTERNAL_ERROR();
        return m_value;
    }
    void SetValue(const T& value)
    {
        m_value = value;
        m_null = false;
    }
    void SetNull()
    {
        m_value = T();
        m_null = true;
    }

protected:
    T m_value{};
    bool m_null = true;
};

class CNullableString : public CNullable<Korv::CUnicodeString>
{
public:
    // None gives null; any text, even an empty one, gives that text.
    void SetFromBstr(const std::optional<Korv::CUnicodeString>& text);
    // The same, with "\r\n", then "\n", then "\r" each made U+2028.
    void SetFromBstrNormalized(const std::optional<Korv::CUnicodeString>& text);
};

class CNullableInt : public CNullable<int>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
};

class CNullableStringList : public CNullable<Korv::CArray<Korv::CUnicodeString>>
{
public:
    // Split at ",", empty items dropped; null when none is left.
    void SetFromBstr(const std::optional<Korv::CUnicodeString>& text);
};

class CNullableColor : public CNullable<COLORREF>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
    // "#RRGGBB"
    Korv::CUnicodeString ToText() const;
};

class CNullableLength : public CNullable<Text::measure>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
    Korv::CUnicodeString ToText() const;
};

struct CBorderWidth
{
    enum TKind
    {
        kindDefault = 0,
        kindMedium = 1,
        kindThin = 2,
        kindThick = 3,
        kindExplicit = 4,
    };
    int kind = kindDefault;
    Text::measure length; // for kindExplicit
};

class CNullableBorderWidth : public CNullable<CBorderWidth>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
};

class CNullableBorderStyle : public CNullable<int>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
    Korv::CUnicodeString ToText() const;
};

class CNullableTableFrame : public CNullable<int>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
};

// Rules are expressed in the frame codes.
class CNullableTableRules : public CNullable<int>
{
public:
    void SetFromText(const Korv::CUnicodeString& text);
};

class CNullableAlignment : public CNullable<int>
{
public:
    Korv::CUnicodeString ToText() const;
};

class CNullableListType : public CNullable<int>
{
public:
    // Null for an unknown text and for the code 0.
    void SetFromText(const Korv::CUnicodeString& text);
    Korv::CUnicodeString ToText() const;
};

// The index of the first list-type entry whose keyword equals the text exactly, or -1.
int FindHtmlListType(const Korv::CUnicodeString& text);
// The keyword of a list-type code; the empty text for a code outside the table.
Korv::CUnicodeString GetListTypeName(int code);
// The list type of a CSS "list-style-type" value (or of a "list-style" whose first keyword is
// one), in any case; -1 for another value.
int FindCssListStyleType(const Korv::CUnicodeString& value);
// The value of an ordered list's "start" attribute: an integer, spaces allowed around it, cut to
// the range the word processors accept; false for text that is no integer.
bool ParseListStart(const Korv::CUnicodeString& text, int& start);
// The "list-style-type" declaration of a bullet kind, which readers that ignore the "type"
// attribute take; empty for the other list types.
Korv::CUnicodeString GetBulletListStyle(int code);
// A colour name in any case, or a CSS system colour.
bool FindNamedColor(const Korv::CUnicodeString& text, COLORREF& color);
// "rgb(r, g, b)" with three decimal components, spaces allowed around them, each cut to its low
// byte; false for anything else.
bool ParseRgbFunction(const Korv::CUnicodeString& text, COLORREF& color);

// The keyword tables that the libxml2 filter's conversions read too, so that both filters share
// one copy: a font-size keyword ("xx-small" to "xx-large", any case) as its step 1 to 7, and a
// two-letter length unit ("px", "in", "mm", "cm", "pc", "pt", any case) as its measure unit.
bool FindFontSizeKeyword(const Korv::CUnicodeString& text, int& size);
bool FindLengthUnit(const Korv::CUnicodeString& suffix, int& unit);

// The tables filled at start-up: the named colours (the system colours read then) and the list
// types; freed at unload.
void InitHtmlValueTables();
void TermHtmlValueTables();
// How many named colours the table holds.
int GetNamedColorCount();
} // namespace Html
