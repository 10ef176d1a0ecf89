// How the tag importers read an element's attributes: all those written, in source order, as an
// attribute pair, or one of them by name.
#pragma once

#include <html/htmlpage.h>

#include <korv/array.h>
#include <korv/string.h>

#include <memory>
#include <optional>

namespace Html
{
// The names and values of one element's attributes; value i belongs to name i.
class CAttributePair
{
public:
    void Add(const Korv::CUnicodeString& name, const Korv::CUnicodeString& value)
    {
        names.Add(name);
        values.Add(value);
    }
    Korv::CArray<Korv::CUnicodeString> names;
    Korv::CArray<Korv::CUnicodeString> values;
};

// The attributes written in the source, in their order; "style" as the style's CSS text, every
// other one as written (a relative URL stays relative). Nameless attributes are left out.
std::unique_ptr<CAttributePair> ReadElementAttributes(const HtmlEngine::CPage& page, int sourceIndex);
// One attribute as written, looked up ignoring case and under the DOM spellings; none when it
// was not written. Every flag gives the value as written: nothing is resolved.
std::optional<Korv::CUnicodeString> GetElementAttribute(const HtmlEngine::CPage& page, int sourceIndex,
                                                        const Korv::CUnicodeString& name, int flags);
} // namespace Html
