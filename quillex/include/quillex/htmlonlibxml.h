// The parameters of the libxml2 HTML filter, created by the registered name
// "Quillex.HtmlOnLibxmlFilterParameters".
#pragma once

#include <quillex/api.h>

#include <korv/object.h>
#include <korv/string.h>

namespace Quillex
{
class QUILLEX_API IHtmlOnLibxmlFilterParameters : public virtual Korv::IObject
{
public:
    // Whether an import reads style elements and "style" attributes (false in a new object; an
    // import without parameters reads them).
    virtual void SetParseInlineStyles(bool parse) = 0;
    virtual bool GetParseInlineStyles() const = 0;
    // Non-zero: the page is imported as plain paragraphs in that mode (1, 2 or 3).
    virtual void SetPlainTextMode(int mode) = 0;
    virtual int GetPlainTextMode() const = 0;
    // Export: whether pictures are written as files, and into which folder (empty: one named
    // after the page).
    virtual void SetPictureExport(bool writePictureFiles, const Korv::CUnicodeString& pictureFolder) = 0;
    virtual bool GetPictureExport(Korv::CUnicodeString& pictureFolder) const = 0;
};
} // namespace Quillex
