// Rich text of SpreadsheetML (si, is, comment text): runs of t with optional rPr become text with
// character formats in one paragraph, each run's rPr kept on its characters for the export.
#pragma once

#include <text/formats.h>
#include <xmltools/xmlparser.h>

#include <korv/object.h>
#include <korv/string.h>

#include <functional>
#include <vector>

namespace Text
{
class IParagraph;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace OXml
{
class CXlsxStyles;

// The handler of one si, is or text element: its text goes before the paragraph's mark. Phonetic
// runs (rPh) are skipped; CR is dropped and LF becomes the line separator.
// One run of rich text read ahead of the paragraph it goes into: its text, its format and the
// XML of its rPr (empty without one).
struct CRichTextRun
{
    Korv::CUnicodeString Text;
    Text::CCharFormat Format;
    Korv::CUnicodeString RunProperties;
};

class CTextImporter : public CXMLParserDefaultContentHandler
{
public:
    CTextImporter(const CXlsxStyles& styles, Text::IParagraph* paragraph);
    // Gathers the runs instead, for a paragraph that does not exist yet.
    CTextImporter(const CXlsxStyles& styles, std::vector<CRichTextRun>* runs);

    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;

private:
    void Flush();

    const CXlsxStyles& m_styles;
    Korv::CPtr<Text::IParagraph> m_paragraph;
    std::vector<CRichTextRun>* m_runs = nullptr;
    Korv::CUnicodeString m_pending;
    CXMLElement m_runProperties;
};

// A paragraph's text as read back, cut where the format or the kept rPr changes.
struct CRichTextPiece
{
    Korv::CUnicodeString Text;
    Text::CCharFormat Format;
    Korv::CPtr<Korv::IObject> Kept; // the rPr kept on it, or null
};

// Appends the source paragraph's text, run by run with its formats and kept rPr copies, before the
// target paragraph's mark.
void CopyRichText(Text::IParagraph* source, Text::IParagraph* target);
// The same in two steps, for a paragraph copied many times: its pieces read once, then appended
// to each target, each with a copy of its rPr.
std::vector<CRichTextPiece> ReadRichTextPieces(Text::IParagraph* source);
void AppendRichTextPieces(const std::vector<CRichTextPiece>& pieces, Text::IParagraph* target);
// The runs appended before the paragraph's mark, each rPr kept on its characters, as the importer
// would have inserted them.
void AppendRichTextRuns(const std::vector<CRichTextRun>& runs, Text::IParagraph* paragraph);

// Inserts the text with the format before the paragraph's mark; keep, when given, receives the
// inserted characters' range.
void AppendRun(Text::IParagraph* paragraph, const Korv::CUnicodeString& text, const Text::CCharFormat& format,
               const std::function<void(Text::ITextPosition*, Text::ITextPosition*)>& keep = {});

// The attribute that keeps a run's rPr element.
Korv::CUnicodeString GetRunPropertiesAttributeName();
} // namespace OXml
