// The plain-text preview of a presentation, read from the slide parts alone: the text of every
// text body of each slide, slides in the order of the numbers in their part names, from 1 up to
// the first number missing, cut to the length asked for. Only as many slides are read as the
// length needs.
#pragma once

#include <xmltools/xmlparser.h>

#include <korv/string.h>

#include <map>

namespace OXml
{
// Collects the text bodies of slides: every paragraph and line break ends with CR LF, a body of one
// empty paragraph adds nothing, bodies follow each other without a separator.
class CPptxSlidePreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    // A number below 1 is an internal error.
    void BeginSlide(int number);
    // The lengths of slides 1, 2, … up to the first number without text.
    int GetCollectedLength() const;
    Korv::CUnicodeString GetText() const;

    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& name) override;

private:
    std::map<int, Korv::CUnicodeString> m_slides;
    int m_current = -1;
    Korv::CUnicodeString m_buffer;
};

// The slide number of a single-file part name "/ppt/slides/slide" N ".xml" (N decimal, above 0,
// within an int), or 0.
int GetFlatSlideNumber(const Korv::CUnicodeString& partName);

// Package errors and malformed slides pass to the caller.
Korv::CUnicodeString ReadPptxPreviewText(const Korv::CUnicodeString& path, int maxLength);
// The same for the single-file form; a part without pkg:name is "ERR_XML_ERROR".
Korv::CUnicodeString ReadPptxXmlPreviewText(const Korv::CUnicodeString& path, int maxLength);
} // namespace OXml
