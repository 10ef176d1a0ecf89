// The RTF writer: collects the header, builds the export tree of the main body from the RTF
// items, and writes brace, header, tree and brace through one buffered archive. It also serves
// the items with what they write out of line: aux bodies, comments with their replies, headers
// and footers, kept shapes, and the ranged state that opens and closes objects around the text.
#pragma once

#include "rtf/rtffileheader.h"

#include "general/exporttree.h"
#include "general/rangedexport.h"
#include "word/wordforeignstories.h"
#include "word/wordstorymarks.h"

#include <korv/archive.h>
#include <korv/containers.h>
#include <korv/object.h>

#include <memory>
#include <vector>

class IProgressCallback;

namespace Korv
{
class CBaseFile;
}

namespace Text
{
class IAuxBody;
class IBlock;
class ITextDocument;
class ITextPosition;
} // namespace Text

namespace Quillex
{
class CAuxPartIndex;
} // namespace Quillex

namespace Rtf
{
class CShapeStorage;

class CExporter : public Quillex::IDomItemFactory
{
public:
    explicit CExporter(Text::ITextDocument* document);
    ~CExporter() override;
    CExporter(const CExporter&) = delete;
    CExporter& operator=(const CExporter&) = delete;

    // Writes the whole file into an open file; the caller closes it. A progress answer of false
    // raises the user exception and the file holds an unfinished part.
    void Export(Korv::CBaseFile* file, IProgressCallback* progress);

    std::unique_ptr<Quillex::CDomItem> CreateItem(int kind) override;
    std::unique_ptr<Quillex::CDomItem> CreateItemForBlock(Text::IBlock* block) override;

    void WriteAuxBody(Text::IBlock* body, bool ensureFinalParagraph);
    // The note of that index and kind (3 footnote, 5 endnote) anchored at the position; objects
    // ending on the anchor are closed first, so that their end comes before the note.
    void WriteNote(int noteIndex, int kind, Text::ITextPosition* anchorPosition);
    // A note body found by another importer's tags, the same way.
    void WriteNoteBody(Text::IAuxBody* body, int kind, Text::ITextPosition* anchorPosition);
    void CloseObjectsEndingAt(Text::ITextPosition* position);
    void WriteComment(int commentIndex);
    // A comment found by another importer's tags: no kept properties and no replies.
    void WriteCommentBody(Text::IAuxBody* body) { WriteCommentBody(body, 0); }
    // The note or comment body that the DOCX importer made for a story kind and item id; null
    // when there is none.
    Text::IAuxBody* FindDocxStory(int storyKind, int id);
    void WriteShape(CShapeStorage* shape);
    void WriteHeadersFooters(Text::IBlock* sectionBlock);

    const CFileHeader& GetHeader() const { return m_header; }
    Quillex::CRangedExportState& GetRangedState() { return *m_state; }
    Korv::CArchive& GetArchive() { return m_archive; }
    Text::ITextDocument* GetDocument() const { return m_document.Get(); }

private:
    void WriteCommentBody(Text::IAuxBody* body, int index);
    // The kept group of that word, else what another importer gives the comment (word/wordforeignstories.h).
    void WriteCommentProperty(Text::IAuxBody* body, const char16_t* name);
    // Of a comment without a kept "atnref" whose importer marked a range: the range's name.
    void WriteCommentRangeReference(Text::IAuxBody* body);
    static int GetCommentIndex(Text::IAuxBody* body);
    // The replies to each comment index, in collection order.
    const Korv::CHashMap<int, std::vector<Text::IAuxBody*>>& GetReplies();
    // The keyword of a header or footer body that the DOCX importer tagged; null for another body.
    const char* GetDocxHeaderFooterKeyword(Text::IAuxBody* body) const;
    // Whether even pages have headers and footers of their own, found once: the question walks
    // every section's bodies.
    bool HasFacingPages() const;
    // The main body's aux body tagged under the attribute with that index and part kind, from an
    // index read once per attribute.
    Text::IAuxBody* FindPart(const char16_t* attributeName, int index, int partKind);


    Korv::CPtr<Text::ITextDocument> m_document;
    CFileHeader m_header;
    std::unique_ptr<Quillex::CRangedExportState> m_state;
    std::unique_ptr<Quillex::CDomItem> m_root;
    Korv::CArchive m_archive{4096};
    IProgressCallback* m_progress = nullptr;
    std::unique_ptr<IProgressCallback> m_cancelCheck;
    // Comments already written: a reply cycle in a loaded document must not loop.
    Korv::CHashSet<int> m_writtenComments{31};
    mutable int m_facingPages = -1; // unknown
    std::unique_ptr<Korv::CHashMap<int, std::vector<Text::IAuxBody*>>> m_replies;
    // The DOCX note and comment bodies by story kind and id, found once.
    std::unique_ptr<Quillex::CDocxStoryIndex> m_docxStories;
    std::unique_ptr<Quillex::CAuxPartIndex> m_noteParts;
    std::unique_ptr<Quillex::CAuxPartIndex> m_rtfParts;
    // Made on the first comment without kept properties.
    std::unique_ptr<Quillex::CWordStoryFinder> m_commentFinder;
};

// The DOCX importer's story kinds of aux bodies and reference characters.
using Quillex::docxComment;
using Quillex::docxEndnote;
using Quillex::docxFooter;
using Quillex::docxFootnote;
using Quillex::docxHeader;
using Quillex::HasDocxEvenHeaderFooter;
using Quillex::HasDocxTitlePage;
using Quillex::HasWordFirstPageHeaderFooter;

// The -1 (no parent) or the index of the comment an aux body answers.
int GetCommentParent(Text::IBlock* body);
// "header", "footerl" and the others for a header slot 0 to 5.
const char* GetHeaderFooterKeyword(int index, bool facingPages);

// Writes the document as RTF into an open file (the clipboard form); the file is not closed.
void ExportRtf(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress);
// Writes the document as an RTF file: the target's folder is made, the file written beside it
// and put in its place only when the whole export succeeded.
void ExportRtfFile(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress);
} // namespace Rtf
