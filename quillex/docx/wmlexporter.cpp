#include "docx/wmlexporter.h"

#include "docx/docxpackage.h"
#include "docx/wmlattributeobjects.h"
#include "docx/wmltableexporter.h"
#include "oxml/oxmlattributes.h"
#include "oxml/oxmlnamespaces.h"

#include <text/block.h>
#include <text/paragraph.h>
#include <text/table.h>

#include <korv/archive.h>
#include <korv/exception.h>

namespace OXml
{
Korv::CArchive& WmlExportArchive()
{
    static Korv::CArchive archive(4096);
    return archive;
}

CRangeExporterFactory::CRangeExporterFactory(CXMLWriter& writer, CDocxPackage& package, CRelationships& relationships)
    : m_writer(writer), m_package(package), m_relationships(relationships)
{
}

std::unique_ptr<Quillex::CRangedExporter> CRangeExporterFactory::CreateExporter(Korv::IObject*, Text::ITextPosition*)
{
    // No ranged object has its markup yet: their text is written as plain runs.
    return nullptr;
}

CWmlStoryExporter::CWmlStoryExporter(CXMLWriter* writer, Text::IBlock* body, int storyKind, CDocxPackage* package,
                                     CRelationships* partRelationships, IProgressCallback* progress)
    : m_writer(writer), m_package(package), m_factory(*writer, *package, *partRelationships), m_body(body),
      m_storyKind(storyKind)
{
    if (!body || !body->GetFirstChild())
        KORV_INTERNAL_ERROR();
    m_paragraphs = std::make_unique<CWmlParagraphExporter>(this, progress);
}

CWmlStoryExporter::~CWmlStoryExporter() = default;

void CWmlStoryExporter::Export()
{
    WriteBlock(m_body.Get());
    m_paragraphs->Finish();
    if (m_storyKind != 0)
        return;
    CXMLElement sectPr = GetKeptElement(m_writer->GetDocument(), m_body->GetLastChild(), u"w:sectPr");
    if (!sectPr.IsEmpty())
        m_writer->WriteElement(sectPr);
}

void CWmlStoryExporter::WriteBlock(Text::IBlock* block)
{
    if (!block)
        KORV_INTERNAL_ERROR();
    if (auto* paragraph = dynamic_cast<Text::IParagraph*>(block))
    {
        m_paragraphs->WriteParagraph(paragraph);
        return;
    }
    if (auto* table = dynamic_cast<Text::ITable*>(block))
    {
        CWmlTableExporter(table, this).Write();
        return;
    }
    for (Text::IBlock* child = block->GetFirstChild(); child; child = child->GetNext())
        WriteBlock(child);
}
} // namespace OXml
