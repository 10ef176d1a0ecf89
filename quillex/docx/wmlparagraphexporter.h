// Writes one paragraph of a story as w:p: its properties built on those kept at import, then its
// text as runs of uniform formatting, with the markup of ranged objects between the runs. The
// ranged-object state lives for the whole story, so that ranges spanning paragraphs stay open.
#pragma once

#include "docx/wmlpropertiescache.h"
#include "general/rangedexport.h"

#include <xmltools/xmlelement.h>
#include <xmltools/xmlwriter.h>

#include <korv/hashmap.h>
#include <korv/object.h>

#include <map>
#include <set>
#include <string>

class IProgressCallback;

namespace Text
{
class IBlock;
class IParagraph;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace OXml
{
class CWmlFormat;
class CWmlStoryExporter;

// Tabs, line breaks and non-breaking hyphens as their own elements; the stretches between them as
// w:t (w:instrText for field instructions). The attributes given, when there are, are the writer's
// xml:space="preserve", made once by a caller that writes many runs.
void WriteRunText(CXMLWriter& writer, const Korv::CUnicodeString& text, bool instruction,
                  const CXMLAttributesBase* spacePreserved = nullptr);
// What the w:rPr of the character at the position is built from.
CWmlRunPropertiesKey GetRunPropertiesKey(Text::ITextPosition* position);
// The w:rPr built on the kept one of the key, in the document.
CXMLElement BuildRunProperties(const CWmlFormat& format, const CWmlRunPropertiesKey& key, CXMLBaseDocument& document);
// The w:rPr of the character at the position, built on the one kept there, in the document.
CXMLElement BuildRunProperties(const CWmlFormat& format, Text::ITextPosition* position, CXMLBaseDocument& document);

// What may not stay open past the end of a paragraph.
class CParagraphCloseObjectsCallback : public Quillex::ICloseObjectsCallback
{
public:
    bool ShouldClose(Korv::IObject* object) override;
};

class CWmlParagraphExporter
{
public:
    // The progress callback may be null (every story but the main one).
    CWmlParagraphExporter(CWmlStoryExporter* story, IProgressCallback* progress);

    void WriteParagraph(Text::IParagraph* paragraph);
    // Closes what is still open at the end of the story.
    void Finish();

private:
    void ReportProgress(Text::IParagraph* paragraph);
    bool WriteBlockObject(Text::IParagraph* paragraph);
    void WriteParagraphProperties(Text::IParagraph* paragraph);
    // The w:pPr of the key, in the writer's document; the section is the one the paragraph
    // closes (the main story only), or null.
    CXMLElement BuildParagraphProperties(const CWmlParagraphPropertiesKey& key, Text::IBlock* section);
    // Sets the key's numbering: none when the paragraph's style gives it its list and level.
    void FindNumbering(Text::IParagraph* paragraph, CWmlParagraphPropertiesKey& key);
    // The top-level block that the paragraph ends, when it ends one that is not the last.
    Text::IBlock* FindEndedSection(Text::IParagraph* paragraph) const;
    // A reference to a note or comment of another Word-family importer, or a note's own mark.
    struct CForeignMark
    {
        const char16_t* element = nullptr;
        int id = -1; // none for a note's own mark
        bool custom = false;
    };
    bool FindForeignMark(Text::ITextPosition* start, CForeignMark& mark) const;
    void WriteRun(Text::ITextPosition* start, Text::ITextPosition* end);
    int GetListNumberingId(Text::IBlock* outermost);
    void CloseParagraphObjects();

    CWmlStoryExporter* m_story;
    CXMLWriter& m_writer;
    Quillex::CRangedExportState m_state;
    IProgressCallback* m_progress;
    int m_total = 0;
    int m_count = 0;
    Korv::CHashMap<Text::IBlock*, int> m_listNumbering{16};
    // The instance of each source count, and the instances that restarted it so far.
    struct CCountedNumbering
    {
        int id = 0;
        std::set<std::u16string> restarts;
    };
    std::map<std::u16string, CCountedNumbering> m_countedNumbering;
    CXMLAttributes m_spacePreserved;
};
} // namespace OXml
