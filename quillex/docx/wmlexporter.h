// Writes one story (the main body, a header or footer, a note or comment) as a sequence of
// WordprocessingML blocks: paragraphs to the paragraph exporter, tables to the table exporter,
// every other block through its children.
#pragma once

#include "docx/docximageexporter.h"
#include "docx/wmlparagraphexporter.h"
#include "docx/wmlrangeexporters.h"
#include "general/rangedexport.h"

#include <xmltools/xmlwriter.h>

#include <korv/object.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace Korv
{
class CArchive;
}

namespace Text
{
class IBlock;
}

namespace OXml
{
class CDocxPackage;
class CRelationships;

// The archive that the ranged-export state takes; nothing is ever written into it.
Korv::CArchive& WmlExportArchive();

// A header or footer reference of a section written anew.
struct CWmlSectionReference
{
    bool header = true;
    const char16_t* type = u"default"; // "default", "even" or "first"
    Korv::CUnicodeString id;
};

// What an export writes of stories that the other Word-family importers made: their notes,
// comments, headers and footers, found by those importers' own marks.
struct CWmlForeignStories
{
    // A new package: its sections get properties written anew. A kept one keeps its own.
    bool newPackage = false;
    // The w:id of each note or comment item by the source's part kind (3 footnote, 4 comment,
    // 5 endnote) and index.
    std::map<std::pair<int, int>, int> noteIds;
    // The references of each top-level block that ends a section with headers or footers.
    std::map<Text::IBlock*, std::vector<CWmlSectionReference>> sections;
};

// What one export counts across all its stories, so that bookmark ids and image names are
// unique in the package, and the property elements it has written already.
struct CWmlExportCounters
{
    int bookmarkIds = 0;
    int textBoxDepth = 0;
    CImageNumbers imageNumbers;
    CWmlForeignStories foreign;
    CWmlPropertiesCache properties;
    CWmlAuxNames auxNames;
};

// The properties of a section written anew, in the document: its references, a Letter page with
// one-inch margins, and w:titlePg when a reference is to a first-page part.
CXMLElement BuildSectionProperties(CXMLBaseDocument& document, const std::vector<CWmlSectionReference>& references);

// Makes the exporters of the ranged objects of one story.
class CRangeExporterFactory : public Quillex::IRangedExporterFactory
{
public:
    CRangeExporterFactory(CXMLWriter& writer, CDocxPackage& package, CRelationships& relationships,
                          CWmlExportCounters& counters);
    std::unique_ptr<Quillex::CRangedExporter> CreateExporter(Korv::IObject* object,
                                                             Text::ITextPosition* place) override;

private:
    CXMLWriter& m_writer;
    CDocxPackage& m_package;
    CRelationships& m_relationships;
    CWmlExportCounters& m_counters;
};

class CWmlStoryExporter
{
public:
    // Story kind 0 is the main body; the progress callback is given for it only.
    CWmlStoryExporter(CXMLWriter* writer, Text::IBlock* body, int storyKind, CDocxPackage* package,
                      CRelationships* partRelationships, CWmlExportCounters& counters, IProgressCallback* progress);
    ~CWmlStoryExporter();
    CWmlStoryExporter(const CWmlStoryExporter&) = delete;
    CWmlStoryExporter& operator=(const CWmlStoryExporter&) = delete;

    void Export();
    void WriteBlock(Text::IBlock* block);

    CXMLWriter& GetWriter() { return *m_writer; }
    CDocxPackage& GetPackage() { return *m_package; }
    CRangeExporterFactory& GetFactory() { return m_factory; }
    CWmlExportCounters& GetCounters() { return m_counters; }
    int GetStoryKind() const { return m_storyKind; }

private:
    CXMLWriter* m_writer;
    CDocxPackage* m_package;
    CRangeExporterFactory m_factory;
    CWmlExportCounters& m_counters;
    Korv::CPtr<Text::IBlock> m_body;
    int m_storyKind;
    std::unique_ptr<CWmlParagraphExporter> m_paragraphs;
};
} // namespace OXml
