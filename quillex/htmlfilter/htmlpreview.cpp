/*
 * Imports the page into a text document made for this call and flattens its main text to plain
 * lines, cut to the length asked for.
 */
#include "htmlfilter/htmlpreview.h"

#include "htmlfilter/htmlimporter.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <string>

namespace Quillex
{
Korv::CUnicodeString ReadHtmlPreview(const Korv::CUnicodeString& path, int maxLength, Korv::IObject*)
{
    Korv::CPtr<Text::ITextDocument> document = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
    Html::CHTMLImporter(path, document.Get(), false, nullptr).Import();
    Korv::CPtr<Text::ITextRange> range = document->GetBody()->GetRange();
    std::u16string text = document->GetText(range->GetStart(), range->GetEnd(), 0).Std();
    // Kept markup and pictures stand on object characters, which a preview does not show.
    std::erase(text, Text::objectReplacementChar);
    std::u16string lines;
    for (char16_t c : text)
    {
        if (c == Text::paragraphMark || c == Text::lineSeparator)
            lines += u"\r\n";
        else
            lines += c;
    }
    // Measured after the marks became "\r\n", so a line end counts as two: "ab", a paragraph mark
    // and "cd" cut to 4 give "ab\r\n". A negative maxLength means no cut, and 0 gives an empty
    // text.
    if (maxLength >= 0 && static_cast<int>(lines.size()) > maxLength)
        lines.resize(static_cast<size_t>(maxLength));
    return Korv::CUnicodeString(std::move(lines));
}
} // namespace Quillex
