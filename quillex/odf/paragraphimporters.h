// The importers of paragraphs and of what lives in them: character data, spaces, tabs and breaks,
// spans, hyperlinks, macros, fields, bookmarks and marks, notes and annotations.
#pragma once

#include "odf/elementimporter.h"

#include <text/position.h>

namespace Odf
{
// "text:s" may repeat a space at most this often.
inline constexpr int maxSpaceCount = 65536;

class CParagraphImporter : public CElementWithTextImporter
{
public:
    CParagraphImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;
};

// Fields: the element data covers the characters the element produced (one object character when
// it produced none).
class CRangeElementImporter : public CElementWithTextImporter
{
public:
    CRangeElementImporter(bool keepEmpty = true, bool uniqueName = true);
    bool NeedsUniqueName() override { return m_uniqueName; }

protected:
    void OnElementStart() override;
    void OnElementEnd() override;
    virtual void ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end);

private:
    bool m_keepEmpty;
    bool m_uniqueName;
    Korv::CPtr<Text::ITextPosition> m_start;
};

class CSpanImporter : public CRangeElementImporter
{
public:
    CSpanImporter() : CRangeElementImporter(false, false) {}

protected:
    void ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end) override;
};

class CHyperlinkImporter : public CRangeElementImporter
{
public:
    CHyperlinkImporter();

protected:
    void ApplyRange(Text::ITextPosition* start, Text::ITextPosition* end) override;
};

class CMacroImporter : public CRangeElementImporter
{
public:
    CMacroImporter();
};

class CSpecialCharsImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;
};

class CMarkImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;
    virtual void ApplyMark(const CXMLElement& startElement, CMarkData* data, Text::ITextPosition* start,
                           Text::ITextPosition* end);
};

class CBookmarkImporter : public CMarkImporter
{
protected:
    void ApplyMark(const CXMLElement& startElement, CMarkData* data, Text::ITextPosition* start,
                   Text::ITextPosition* end) override;
};

// The body goes into an aux block; an object character (or the container's kept children) refers
// to it by aux id.
class CNoteImporter : public CContainerElementImporter
{
public:
    CNoteImporter();

protected:
    void OnElementStart() override;
    void OnElementEnd() override;

private:
    Korv::CPtr<Text::IBlock> m_savedContainer;
    Korv::CPtr<Text::IParagraph> m_savedParagraph;
    bool m_savedAfterSpace = true;
};

// office:annotation-end: the range from its annotation, found by office:name, to here, as the
// Word-family writers read a comment's range; the element itself is kept where it stands.
class CAnnotationEndImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;
};

// "text:name" for bookmarks and reference marks, "text:id" for the others.
Korv::CUnicodeString GetMarkKeyAttribute(const Korv::CUnicodeString& baseName);
// Reports the part read so far; a false answer cancels with the user exception.
void ReportParseProgress(COdfImportContext& context, IParsingContext* parsing);
} // namespace Odf
