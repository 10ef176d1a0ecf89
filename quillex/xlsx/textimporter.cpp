/*
 * Turns SpreadsheetML rich text into formatted paragraph text and copies such text between
 * paragraphs. The parser's callbacks gather the characters of a t element and the rPr of its run,
 * and the end of t flushes them, either straight into a paragraph or into a list of runs for
 * later. Every insertion goes through AppendRun, which puts text just before the paragraph's mark,
 * so successive runs keep their order. The rPr travels along as an attribute on the inserted
 * characters, where reading the pieces back finds it.
 */
#include "xlsx/textimporter.h"

#include "general/progresscallbacks.h"
#include "general/texttoolsiterator.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlcommon.h"
#include "xlsx/xlsxstyles.h"

#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

#include <korv/exception.h>

#include <functional>

namespace OXml
{
namespace
{
// The length counts the paragraph's mark, so the mark's offset is one less, and 0 means an empty
// paragraph. A paragraph outside a document is a caller's error.
int MarkOffset(Text::IParagraph* paragraph)
{
    if (!paragraph->GetDocument() || paragraph->GetLength() < 1)
        KORV_INTERNAL_ERROR();
    return paragraph->GetLength() - 1;
}

Korv::CPtr<Text::ITextPosition> At(Text::IParagraph* paragraph, int offset)
{
    Korv::CPtr<Text::ITextPosition> position = paragraph->GetDocument()->CreatePosition(paragraph, offset);
    if (!position)
        KORV_INTERNAL_ERROR();
    return position;
}
} // namespace

void AppendRun(Text::IParagraph* paragraph, const Korv::CUnicodeString& text, const Text::CCharFormat& format,
               const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& keep)
{
    if (!paragraph || text.IsEmpty())
        KORV_INTERNAL_ERROR();
    // The old offset of the mark becomes the start of the inserted text. With "ab" the mark is at
    // 2; after adding "cde" it is at 5, and keep receives 2 to 5. A mark that has not moved means
    // that nothing was inserted.
    const int offset = MarkOffset(paragraph);
    paragraph->GetDocument()->InsertTextWithFormat(text, At(paragraph, offset).Get(), format, nullptr);
    if (MarkOffset(paragraph) == offset)
        KORV_INTERNAL_ERROR();
    if (keep)
        keep(At(paragraph, offset).Get(), At(paragraph, MarkOffset(paragraph)).Get());
}

Korv::CUnicodeString GetRunPropertiesAttributeName()
{
    return MakeXmlDataAttributeName(u"rPr");
}

CTextImporter::CTextImporter(const CXlsxStyles& styles, Text::IParagraph* paragraph) : m_styles(styles)
{
    if (!paragraph || !paragraph->GetDocument())
        KORV_INTERNAL_ERROR();
    m_paragraph = paragraph;
}

// The list belongs to the caller and must outlive the importer. No paragraph is set in this mode,
// so Flush has to test for the list first.
CTextImporter::CTextImporter(const CXlsxStyles& styles, std::vector<CRichTextRun>* runs) : m_styles(styles), m_runs(runs)
{
    if (!runs)
        KORV_INTERNAL_ERROR();
}

void CTextImporter::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase&,
                                 IElementParsingControl& control)
{
    QlxUtils::CCancelScope::Poll();
    // Collecting rPr hands it over as one element in ProcessCollectedElement instead of as
    // separate events.
    if (qualifiedName == u"rPr")
        control.SetCollectElement(true);
    else if (qualifiedName == u"rPh")
        control.SetSkipElement(true);
}

void CTextImporter::ProcessCollectedElement(const CXMLElement& element)
{
    // The properties apply to text flushed after this point, so rPr has to come before the t of
    // its run.
    m_runProperties = element;
}

void CTextImporter::Characters(const Korv::CUnicodeString& text)
{
    IParsingContext* context = GetParsingContext();
    if (!context || !context->IsCurrentPath(u"t"))
        return;
    // The parser may deliver one text in several calls, so units pile up here until t ends. A CR
    // LF pair becomes a single line separator: "a\r\nb" gives a, the separator and b.
    std::u16string& pending = m_pending.Std();
    pending.reserve(pending.size() + static_cast<size_t>(text.Length()));
    for (const char16_t unit : text.Std())
        if (unit == u'\n')
            pending += Text::lineSeparator;
        else if (unit != u'\r')
            pending += unit;
}

void CTextImporter::EndElement(const Korv::CUnicodeString& qualifiedName)
{
    // The properties are dropped at the end of the run, or the next run without an rPr would
    // inherit them.
    if (qualifiedName == u"t")
        Flush();
    else if (qualifiedName == u"r")
        m_runProperties = CXMLElement();
}

void CTextImporter::Flush()
{
    // An empty t stops here, because AppendRun treats empty text as an internal error.
    if (m_pending.IsEmpty())
        return;
    const bool hasProperties = !m_runProperties.IsEmpty();
    const Text::CCharFormat format = hasProperties ? m_styles.ReadFont(m_runProperties) : Text::CCharFormat();
    if (m_runs)
    {
        m_runs->push_back({std::move(m_pending), format, hasProperties ? m_runProperties.GetXml() : Korv::CUnicodeString()});
        // A moved-from string has no guaranteed content, so it is set to empty explicitly before
        // the next t adds to it.
        m_pending = Korv::CUnicodeString();
        return;
    }
    const CXMLElement properties = m_runProperties;
    AppendRun(m_paragraph.Get(), m_pending, format,
              hasProperties ? [&](Text::ITextPosition* start, Text::ITextPosition* end) {
                  KeepElementXmlOnRange(properties, start, end);
              } : std::function<void(Text::ITextPosition*, Text::ITextPosition*)>());
    m_pending = Korv::CUnicodeString();
}

void AppendRichTextRuns(const std::vector<CRichTextRun>& runs, Text::IParagraph* paragraph)
{
    const Korv::CUnicodeString keptName = GetRunPropertiesAttributeName();
    for (const CRichTextRun& run : runs)
    {
        QlxUtils::CCancelScope::Poll();
        AppendRun(paragraph, run.Text, run.Format,
                  run.RunProperties.IsEmpty() ? std::function<void(Text::ITextPosition*, Text::ITextPosition*)>()
                                              : [&](Text::ITextPosition* start, Text::ITextPosition* end) {
                                                    SetRangeStringAttribute(start, end, keptName, run.RunProperties);
                                                });
    }
}

std::vector<CRichTextPiece> ReadRichTextPieces(Text::IParagraph* source)
{
    if (!source || !source->GetDocument())
        KORV_INTERNAL_ERROR();
    std::vector<CRichTextPiece> result;
    Text::ITextDocument* from = source->GetDocument();
    const int length = MarkOffset(source);
    // A paragraph with nothing but its mark has no pieces.
    if (length == 0)
        return result;
    Korv::CPtr<Text::ITextRange> text = from->CreateRange(At(source, 0).Get(), At(source, length).Get());
    if (!text)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString keptName = GetRunPropertiesAttributeName();
    Quillex::CTextIterator pieces(text.Get(), Quillex::CTextIterator::breakCharFormat);
    // Naming the attribute makes the iterator cut where the kept rPr changes as well, so
    // neighbouring runs that look alike but hold different rPr stay apart. Format and attribute
    // can then be read at the start of a piece and hold for all of it.
    pieces.names.Add(keptName);
    while (Korv::CPtr<Text::ITextRange> piece = pieces.Next())
    {
        QlxUtils::CCancelScope::Poll();
        Korv::CUnicodeString chars = from->GetText(piece->GetStart(), piece->GetEnd(), 0);
        if (chars.IsEmpty())
            continue;
        result.push_back({std::move(chars), from->GetCharFormat(piece->GetStart(), false),
                          from->GetObjectAttribute(keptName, piece->GetStart())});
    }
    return result;
}

void AppendRichTextPieces(const std::vector<CRichTextPiece>& pieces, Text::IParagraph* target)
{
    if (!target || !target->GetDocument())
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString keptName = GetRunPropertiesAttributeName();
    for (const CRichTextPiece& piece : pieces)
    {
        QlxUtils::CCancelScope::Poll();
        // Each copy keeps an rPr object of its own, as a run read from the file would.
        AppendRun(target, piece.Text, piece.Format,
                  piece.Kept ? [&](Text::ITextPosition* start, Text::ITextPosition* end) {
                      target->GetDocument()->SetObjectAttribute(keptName, Korv::DuplicateObject(piece.Kept.Get()).Get(),
                                                                start, end);
                  } : std::function<void(Text::ITextPosition*, Text::ITextPosition*)>());
    }
}

void CopyRichText(Text::IParagraph* source, Text::IParagraph* target)
{
    if (!source || !target || !source->GetDocument() || !target->GetDocument())
        KORV_INTERNAL_ERROR();
    // All pieces are read before the first is inserted, so the insertions cannot disturb the
    // reading, even if source and target are the same paragraph.
    AppendRichTextPieces(ReadRichTextPieces(source), target);
}
} // namespace OXml
