// Writes a Text document as a .doc compound file: the kept source's other streams and storages
// copied unchanged, "WordDocument", "0Table" and "Data" built anew from the document's stories.
#pragma once

#include "doc/docexporttree.h"
#include "doc/docfileheader.h"

#include "general/exporttree.h"
#include "general/rangedexport.h"

#include <ole/compoundfile.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <optional>

class IProgressCallback;

namespace Text
{
class IBlock;
class ITextDocument;
} // namespace Text

namespace Doc
{
class CExporter : public Quillex::IDomItemFactory
{
public:
    explicit CExporter(Text::ITextDocument* document);
    ~CExporter() override;

    // Writes the file at a temporary path and moves it over the target only when everything was
    // written: a failure or a cancel (the user exception) leaves the target as it was.
    void Export(const Korv::CUnicodeString& path, IProgressCallback* progress);

    std::unique_ptr<Quillex::CDomItem> CreateItem(int kind) override;
    std::unique_ptr<Quillex::CDomItem> CreateItemForBlock(Text::IBlock* block) override;

    // What the stories recorded, for checks of the written file against it.
    const CFileHeader& GetHeader() const { return m_header; }

private:
    void WriteStories(Korv::CArchive& main, Korv::CArchive& data, IProgressCallback* progress);
    std::unique_ptr<Quillex::CDomItem> BuildPart(Text::IBlock* body);
    void WriteStoryTree(Quillex::CDomItem& root, Korv::CArchive& main, IProgressCallback* progress);
    void WriteNotes(int kind, Korv::CArchive& main, IProgressCallback* progress);
    void WriteHeaders(Korv::CArchive& main, IProgressCallback* progress);
    void WriteComments(Korv::CArchive& main, IProgressCallback* progress);
    void WriteTextboxes(int kind, Korv::CArchive& main, IProgressCallback* progress);

    Korv::CPtr<Text::ITextDocument> m_document;
    CFileHeader m_header;
    CDocExportContext m_context{m_header};
    std::unique_ptr<Quillex::CDomItem> m_root;
    std::unique_ptr<Quillex::IRangedExporterFactory> m_factory;
    std::unique_ptr<Quillex::CRangedExportState> m_state;
    std::unique_ptr<CForeignStories> m_foreign;
    // The kept .doc source whose other streams the file takes over; none for a document from
    // another format, also when that format kept a compound file of its own.
    std::optional<Ole::CCompoundReader> m_source;
};
} // namespace Doc
