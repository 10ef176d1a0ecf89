/*
 * Builds a plain-text preview by parsing slide markup and keeping the text of its text bodies.
 * Both readers feed one CPptxSlidePreviewHandler, which gathers text in a buffer and adds it to
 * the current slide when a body closes. The zip reader extracts numbered slide parts one at a
 * time, while the single-file reader streams the whole document and lets an outer handler route
 * slide parts. BeginSlide has to come before a slide's markup, since the closing of a body needs a
 * current slide. Both stop reading once enough text is collected and cut the result to length.
 */
#include "pptx/pptxpreviewreader.h"

#include "general/simplepackage.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/exception.h>
#include <korv/file.h>

namespace OXml
{
namespace
{
constexpr const char16_t* lineEnd = u"\r\n";

Korv::CUnicodeString CutTo(const Korv::CUnicodeString& text, int maxLength)
{
    // A negative limit counts as 0, so the result is empty and Left is not given a negative count.
    if (maxLength < 0)
        maxLength = 0;
    return text.Length() > maxLength ? text.Left(maxLength) : text;
}

// Hands each slide part's subtree to the slide handler, and ends the parse once the text is long
// enough.
class CPptxXmlPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    CPptxXmlPreviewHandler(CPptxSlidePreviewHandler* slides, int maxLength) : m_slides(slides), m_maxLength(maxLength)
    {
        if (!slides)
            KORV_INTERNAL_ERROR();
    }

    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        // Tested between parts, since the child handler receives the elements inside a slide: a
        // slide once begun is read to its end. With a limit of 0 the first element already ends
        // the parse.
        if (m_slides->GetCollectedLength() >= m_maxLength)
            Korv::ThrowUserException();
        if (!(name == u"pkg:part"))
            return;
        const int number = GetFlatSlideNumber(attributes.GetRequiredValue(u"pkg:name"));
        if (number > 0)
        {
            m_slides->BeginSlide(number);
            control.SetChildHandler(m_slides.Get());
        }
        else
            control.SetSkipElement(true);
    }

private:
    Korv::CPtr<CPptxSlidePreviewHandler> m_slides;
    int m_maxLength;
};
} // namespace

void CPptxSlidePreviewHandler::BeginSlide(int number)
{
    if (number <= 0)
        KORV_INTERNAL_ERROR();
    // Starting a number again discards the text stored for it, so of two parts with the same
    // number the later one counts.
    m_slides[number] = Korv::CUnicodeString();
    m_current = number;
    m_buffer.Empty();
}

int CPptxSlidePreviewHandler::GetCollectedLength() const
{
    long long length = 0;
    // Counts the unbroken run from slide 1, the same run GetText joins. If a single-file document
    // holds slide 2 before slide 1, the length stays 0 until slide 1 has begun, so the parse
    // cannot stop with slide 1 missing.
    for (int number = 1;; ++number)
    {
        auto found = m_slides.find(number);
        if (found == m_slides.end())
            break;
        length += found->second.Length();
    }
    return length > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(length);
}

Korv::CUnicodeString CPptxSlidePreviewHandler::GetText() const
{
    Korv::CUnicodeString text;
    for (int number = 1;; ++number)
    {
        auto found = m_slides.find(number);
        if (found == m_slides.end())
            break;
        text += found->second;
    }
    return text;
}

void CPptxSlidePreviewHandler::Characters(const Korv::CUnicodeString& text)
{
    if (!GetParsingContext()->IsCurrentPath(u"a:t"))
        return;
    Korv::CUnicodeString piece = text;
    piece.Remove(u'\t');
    m_buffer += piece;
}

void CPptxSlidePreviewHandler::EndElement(const Korv::CUnicodeString& name)
{
    if (name == u"a:p" || name == u"a:br")
        m_buffer += lineEnd;
    else if (name == u"a:txBody" || name == u"p:txBody")
    {
        // A buffer of just one line end is a body with one empty paragraph. Two empty paragraphs
        // give two line ends and are kept.
        if (!(m_buffer == lineEnd))
        {
            auto found = m_slides.find(m_current);
            if (found == m_slides.end())
                KORV_INTERNAL_ERROR();
            found->second += m_buffer;
        }
        m_buffer.Empty();
    }
}

int GetFlatSlideNumber(const Korv::CUnicodeString& partName)
{
    static const Korv::CUnicodeString prefix = u"/ppt/slides/slide";
    static const Korv::CUnicodeString suffix = u".xml";
    // The length test leaves at least one character between prefix and suffix. For
    // "/ppt/slides/slide12.xml" that is 23 characters less 17 and 4, so Mid takes "12".
    if (partName.Length() <= prefix.Length() + suffix.Length() || !partName.StartsWith(prefix) ||
        !partName.EndsWith(suffix))
        return 0;
    const Korv::CUnicodeString digits = partName.Mid(prefix.Length(), partName.Length() - prefix.Length() - suffix.Length());
    for (int i = 0; i < digits.Length(); ++i)
        if (digits[i] < u'0' || digits[i] > u'9')
            return 0;
    int number = 0;
    if (!digits.Value(number, 10) || number <= 0)
        return 0;
    return number;
}

Korv::CUnicodeString ReadPptxPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    Quillex::CSimplePackage package(path);
    Korv::CPtr<CPptxSlidePreviewHandler> slides(new CPptxSlidePreviewHandler);
    // With a limit of 60 and slides of 30 and 50 characters, the loop stops at 80 without
    // extracting slide 3, and CutTo trims the rest. The upper bound keeps the increment from
    // overflowing.
    for (int number = 1; slides->GetCollectedLength() < maxLength && number < 0x7FFFFFFF; ++number)
    {
        const Korv::CUnicodeString part =
            package.ExtractEntry(package.NormalizeEntryName(u"ppt/slides/slide" + Korv::UnicodeStr(number) + u".xml"));
        if (part.IsEmpty())
            break;
        slides->BeginSlide(number);
        Korv::CFile input(part, Korv::CFile::modeReadShared);
        COXmlParser(slides.Get(), PresentationMLNamespaces).Parse(input);
    }
    return CutTo(slides->GetText(), maxLength);
}

Korv::CUnicodeString ReadPptxXmlPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    Korv::CPtr<CPptxSlidePreviewHandler> slides(new CPptxSlidePreviewHandler);
    Korv::CPtr<CPptxXmlPreviewHandler> package(new CPptxXmlPreviewHandler(slides.Get(), maxLength));
    Korv::CFile input(path, Korv::CFile::modeReadShared);
    try
    {
        COXmlParser(package.Get(), FlatPackageRelationshipsNamespaces).Parse(input);
    }
    catch (const Korv::CUserException&)
    {
        // The text is long enough.
    }
    return CutTo(slides->GetText(), maxLength);
}
} // namespace OXml
