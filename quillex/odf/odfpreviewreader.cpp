/*
 * Gathers plain text from a package's content.xml and stops parsing as soon as there is enough.
 * ReadPreviewText checks the entry and hands it to the handler, whose callbacks append to one
 * string while two flags and a table depth record where the parser stands. When that string is
 * full, CheckFull throws a user exception, which ends the parse and is caught as a normal result.
 * BuildPreviewElementSets has to run before a parse, because a lookup in a set that was not built
 * raises an internal error.
 */
#include "odf/odfpreviewreader.h"

#include "odf/odfnamespaces.h"
#include "odf/odfpackage.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlparseerrors.h"

#include <quillex/errors.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <set>

namespace Odf
{
namespace
{
using Korv::CUnicodeString;

// Shapes whose text counts only when they stand outside paragraphs and other shapes; StartElement
// skips them elsewhere.
const char16_t* const shapeElementNames[] = {
    u"draw:rect",    u"draw:line",    u"draw:polyline", u"draw:polygon", u"draw:regular-polygon",
    u"draw:path",    u"draw:circle",  u"draw:ellipse",  u"draw:measure", u"draw:caption",
    u"draw:connector", u"draw:custom-shape", u"draw:text-box", u"draw:image",
};
// Left out with their content. Otherwise a note inside a paragraph, for example, would add its
// citation to the sentence, as Characters only asks whether a paragraph is open.
const char16_t* const skippedElementNames[] = {
    u"text:tracked-changes", u"table:tracked-changes", u"table:content-validations", u"office:annotation",
    u"presentation:notes",   u"text:automatic-styles", u"text:note",                 u"text:page-number",
};

std::unique_ptr<std::set<std::u16string>> shapeElements;
std::unique_ptr<std::set<std::u16string>> skippedElements;

bool IsIn(const std::unique_ptr<std::set<std::u16string>>& set, const CUnicodeString& name)
{
    if (!set)
        KORV_INTERNAL_ERROR();
    return set->count(name.Std()) != 0;
}

// A count attribute as a decimal integer, 1 when missing or not a number; huge values saturate
// instead of wrapping, and what is appended is clamped to the room left anyway.
std::int64_t ReadCount(CXMLAttributesBase& attributes, const char16_t* name)
{
    CUnicodeString text;
    if (!attributes.FindAttribute(name, text))
        return 1;
    const std::u16string& digits = text.Std();
    size_t at = 0;
    while (at < digits.size() && (digits[at] == u' ' || digits[at] == u'\t'))
        ++at;
    bool negative = false;
    if (at < digits.size() && (digits[at] == u'-' || digits[at] == u'+'))
        negative = digits[at++] == u'-';
    // A sign with no digit behind it counts as not a number.
    if (at == digits.size() || digits[at] < u'0' || digits[at] > u'9')
        return 1;
    // Limited after each digit, so the value never passes 2147483647 and the next multiplication
    // by ten stays far inside 64 bits. Parsing ends at the first other character: "12x" gives 12.
    std::int64_t value = 0;
    constexpr std::int64_t ceiling = std::numeric_limits<std::int32_t>::max();
    for (; at < digits.size() && digits[at] >= u'0' && digits[at] <= u'9'; ++at)
        value = std::min(ceiling, value * 10 + (digits[at] - u'0'));
    return negative ? -value : value;
}
} // namespace

void BuildPreviewElementSets()
{
    shapeElements = std::make_unique<std::set<std::u16string>>(std::begin(shapeElementNames),
                                                               std::end(shapeElementNames));
    skippedElements = std::make_unique<std::set<std::u16string>>(std::begin(skippedElementNames),
                                                                 std::end(skippedElementNames));
}

void DestroyPreviewElementSets()
{
    skippedElements.reset();
    shapeElements.reset();
}

// A negative limit becomes 0, with which the first append already ends the parse.
COdfPreviewHandler::COdfPreviewHandler(int maxLength) : m_maxLength(std::max(0, maxLength)) {}

const char16_t* COdfPreviewHandler::LineEnd() const
{
    // Inside a table a paragraph end or line break gives a space, so that a row stays on one line;
    // the row's end writes the separator.
    return m_tableDepth > 0 ? u" " : lineSeparator;
}

void COdfPreviewHandler::CheckFull()
{
    if (m_text.Length() >= m_maxLength)
        Korv::ThrowUserException();
}

void COdfPreviewHandler::AppendText(const CUnicodeString& text)
{
    // Appended whole before the check, so the text may pass the maximum here; GetText cuts the
    // excess.
    m_text += text;
    CheckFull();
}

void COdfPreviewHandler::AppendRepeated(char16_t character, std::int64_t count)
{
    // The count is cut to the room left before the string is made, so a count of 2147483647
    // allocates no more than the preview can hold. A zero or negative count adds nothing.
    const std::int64_t room = std::max<std::int64_t>(0, m_maxLength - m_text.Length());
    const std::int64_t n = std::clamp<std::int64_t>(count, 0, room);
    if (n > 0)
        m_text += CUnicodeString(std::u16string(static_cast<size_t>(n), character));
    CheckFull();
}

void COdfPreviewHandler::StartElement(const CUnicodeString& name, CXMLAttributesBase& attributes,
                                      IElementParsingControl& control)
{
    // The flags for paragraphs and shapes hold one level, not a depth. Nested ones are skipped
    // whole, which relies on a skipped element bringing no EndElement call: it would clear the
    // flag of the outer one.
    if (name == u"text:p" || name == u"text:h")
    {
        // A paragraph inside a paragraph belongs to a note or a frame anchored in the text.
        if (m_inParagraph)
            control.SetSkipElement(true);
        else
            m_inParagraph = true;
    }
    else if (name == u"table:table")
    {
        // A depth and not a flag, since a cell may hold another table.
        ++m_tableDepth;
        if (GetParsingContext()->IsCurrentPath(u"office:spreadsheet"))
        {
            CUnicodeString sheet;
            attributes.FindAttribute(u"table:name", sheet);
            AppendText(sheet + lineSeparator);
        }
    }
    else if (name == u"table:table-cell" || name == u"table:covered-table-cell")
    {
        // A cell's tabs are written only when the next cell starts. A cell repeated 3 times puts
        // three tabs before the next one, while cells repeated up to the end of a row leave none.
        AppendRepeated(u'\t', m_pendingTabs);
        // Both factors are below 2^31, so the product fits.
        m_pendingTabs =
            ReadCount(attributes, u"table:number-columns-spanned") * ReadCount(attributes, u"table:number-columns-repeated");
        if (name == u"table:covered-table-cell")
            control.SetSkipElement(true);
    }
    else if (name == u"text:s")
        AppendRepeated(u' ', ReadCount(attributes, u"text:c"));
    else if (name == u"text:tab")
        AppendRepeated(m_tableDepth > 0 ? u' ' : u'\t', ReadCount(attributes, u"text:tab-ref"));
    else if (name == u"text:line-break")
        AppendText(LineEnd());
    else if (IsIn(shapeElements, name))
    {
        if (m_inParagraph || m_inShape)
            control.SetSkipElement(true);
        else
        {
            m_inShape = true;
            // Lets EndElement tell how much text the shape added.
            m_shapeStart = m_text.Length();
        }
    }
    else if (IsIn(skippedElements, name))
        control.SetSkipElement(true);
}

void COdfPreviewHandler::Characters(const CUnicodeString& text)
{
    // Text between paragraphs, such as the indentation of the XML, is dropped.
    if (m_inParagraph)
        AppendText(text);
}

void COdfPreviewHandler::EndElement(const CUnicodeString& name)
{
    if (name == u"text:p" || name == u"text:h")
    {
        if (!m_inParagraph)
            KORV_INTERNAL_ERROR();
        m_inParagraph = false;
        AppendText(LineEnd());
    }
    else if (name == u"table:table")
    {
        if (m_tableDepth <= 0)
            KORV_INTERNAL_ERROR();
        --m_tableDepth;
    }
    else if (name == u"table:table-row")
    {
        // Tabs owed by the row's last cell are dropped, so that they do not open the next row.
        m_pendingTabs = 0;
        AppendText(lineSeparator);
    }
    else if (IsIn(shapeElements, name))
    {
        if (!m_inShape)
            KORV_INTERNAL_ERROR();
        m_inShape = false;
        // A shape whose only content is one empty paragraph leaves nothing.
        if (m_text.Length() - m_shapeStart == CUnicodeString(lineSeparator).Length())
            m_text = m_text.Left(m_shapeStart);
        m_shapeStart = 0;
    }
}

CUnicodeString COdfPreviewHandler::GetText() const
{
    return m_text.Length() > m_maxLength ? m_text.Left(m_maxLength) : m_text;
}

CUnicodeString ReadPreviewText(const CUnicodeString& path, int maxLength)
{
    Korv::CPtr<COdfPreviewHandler> handler(new COdfPreviewHandler(maxLength));
    // The package is read in memory; its entries are inflated within the zip limits.
    COdfPackage package(path);
    try
    {
        CheckFileData(package.HasFile(u"content.xml"));
        // Checked before the entry is parsed, since encrypted bytes would only fail as XML.
        if (package.Manifest->IsEncrypted(u"content.xml"))
            Korv::GenerateCheck(Quillex::ERR_QLX_ENCRYPTION_NOT_SUPPORTED);
        const Korv::CString bytes = package.ReadFile(u"content.xml");
        Korv::CMemoryFile input(bytes.Str(), bytes.Length());
        input.SetFileName(u"content.xml");
        try
        {
            OXml::ParseKeepingErrors(handler.Get(), OdfNamespaces, input);
        }
        catch (const Korv::CUserException&)
        {
            // Enough text.
        }
    }
    catch (const Korv::CFileException& e)
    {
        // An entry that the zip lists but cannot give (damaged, or over the limits) is damage.
        CheckFileData(!Korv::FileSystem::IsInsideFolder(package.Folder, e.FileName()));
        // A file error from outside the package's folder is not damage to the content and goes on
        // to the caller unchanged.
        throw;
    }
    return handler->GetText();
}
} // namespace Odf
