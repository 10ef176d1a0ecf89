// Writes one story (the main body, a header or footer, a note or comment) as a sequence of
// WordprocessingML blocks: paragraphs to the paragraph exporter, tables to the table exporter,
// every other block through its children.
#pragma once

#include "docx/docximageexporter.h"
#include "docx/wmlparagraphexporter.h"
#include "general/rangedexport.h"

#include <xmltools/xmlwriter.h>

#include <korv/object.h>

#include <memory>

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

// What one export counts across all its stories, so that bookmark ids and image names are
// unique in the package.
struct CWmlExportCounters
{
    int bookmarkIds = 0;
    int textBoxDepth = 0;
    CImageNumbers imageNumbers;
};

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
    int GetStoryKind() const { return m_storyKind; }

private:
    CXMLWriter* m_writer;
    CDocxPackage* m_package;
    CRangeExporterFactory m_factory;
    Korv::CPtr<Text::IBlock> m_body;
    int m_storyKind;
    std::unique_ptr<CWmlParagraphExporter> m_paragraphs;
};
} // namespace OXml
