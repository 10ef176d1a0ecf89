// The PowerPoint binary importer: follows the user edits from "Current User" to the persist
// objects of "PowerPoint Document", walks masters, slides and notes, and builds one block per
// slide with its texts and notes, headers, footers and comments in aux bodies. It keeps what the
// exporter needs: the edit and user records, every persist object, the rest of the compound file,
// and the attributes that tie blocks and runs to their records.
#pragma once

#include "ppt/pptrecords.h"
#include "ppt/pptstorages.h"

#include <quillex/progress.h>
#include <text/block.h>
#include <text/document.h>

#include <ole/compoundfile.h>

#include <korv/archive.h>
#include <korv/object.h>

#include <memory>
#include <optional>
#include <vector>

namespace Ppt
{
inline constexpr const char16_t* currentUserStreamName = u"Current User";
inline constexpr const char16_t* documentStreamName = u"PowerPoint Document";

// Whether "Current User" (an archive at position 0 over a stream of the length) is the older
// format: a size word and that many bytes.
bool IsOldFormatCurrentUser(Korv::CArchive& ar, std::int64_t length);
// The current user atom at the start of "Current User"; the older format is
// "ERR_QLX_MSOFFICE_UNSUPPORTED_VERSION".
std::unique_ptr<CCurrentUserAtom> ReadCurrentUser(const Ole::CStorageReader& root);
// Follows the edit chain from the current edit and reads every persist object into the map. A
// chain that comes back to an offset, an offset outside the stream, or persist objects whose
// bytes add up to more than the stream are "ERR_QLX_FILE_CORRUPT"; an encrypted current edit
// "ERR_QLX_ENCRYPTION_NOT_SUPPORTED".
void ReadPersistObjects(const CCurrentUserAtom& user, Korv::CArchive& ar, std::int64_t length, CPersistMap& map);
// Seeks to an offset read from the file, which must leave room for a record header.
void SeekChecked(Korv::CArchive& ar, std::int64_t offset, std::int64_t length);

// The record of a persist id; a missing one is "ERR_QLX_FILE_CORRUPT".
CRecord& GetPersistObject(const CPersistMap& map, std::uint32_t id);
// The texts of a slide, notes page or master: the TextHeaderAtoms after its persist atom in its
// slide list, then those of its drawing in tree order (a master keeps those of type 4 only), the
// texts of a nested group in the order of their anchors.
std::vector<CTextHeaderAtom*> CollectTextHeaders(const CRecord& record, const CSlidePersistAtom* atom);
// The shape containers with WordArt text, in tree order.
std::vector<CRecord*> CollectShapeTextContainers(const CRecord& record);
// The slide persist atoms of the document's first slide list of the instance.
std::vector<CSlidePersistAtom*> GetSlideList(const CRecord& document, int instance);
// The data container of the named programmable binary tag among the tags, or null.
CRecord* FindBinaryTagData(const CRecord& progTags, const Korv::CUnicodeString& name);
// Whether the record ends the records of a text: a SlidePersistAtom or a TextHeaderAtom.
bool EndsText(const CRecord& record);

class CImporter
{
public:
    // Opens the compound file; a file that is none raises the storage error. The document's main
    // body is replaced by an empty one.
    CImporter(Text::ITextDocument* document, const Korv::CUnicodeString& path);
    // The same over a compound file already open (in memory, say).
    CImporter(Text::ITextDocument* document, Ole::CCompoundReader file);
    ~CImporter();
    CImporter(const CImporter&) = delete;
    CImporter& operator=(const CImporter&) = delete;

    // A cancel empties the main body and leaves the call as the user exception.
    void Import(IProgressCallback* progress);

    // Used by the text import.
    Text::IBlock* GetCurrentBlock() const { return m_currentBlock.Get(); }
    const CRecord* GetCurrentMaster() const { return m_currentMaster; }
    CRecord& GetPersistObject(std::uint32_t id) const { return Ppt::GetPersistObject(m_persist, id); }
    // The FontCollection of the Environment of the document; null when either is missing.
    const CRecord* FindFontCollection() const;

    void ImportText(int index, CTextHeaderAtom& header);
    void ImportShapeText(CRecord& shape, int index);

private:
    void Run(IProgressCallback* progress);
    void WalkPresentation(IProgressCallback* progress);
    void ImportMaster(const CSlidePersistAtom& master);
    void ImportSlide(const CSlidePersistAtom& slide, const CSlidePersistAtom& master, const CSlidePersistAtom* notes);
    void ImportContent(const CSlidePersistAtom& atom, bool isMaster);
    void ImportHeadersFooters(const CRecord& headersFooters, Text::IBlock* anchor, int slideRef, int dhfType = 0);
    Text::IAuxBody* AddHeaderFooterBody(Text::IBlock* anchor, int kind, const Korv::CUnicodeString& text);
    void ImportComments(const CRecord& slide, Text::IBlock* anchor);
    Text::IAuxBody* AddTextBody(Text::IBlock* anchor, const Korv::CUnicodeString& text);
    void KeepSourceFile();
    void ReadMetadata();

    // The text import.
    Korv::CPtr<Text::IBlock> CreateTextBlock(std::uint32_t textType);
    void ImportParagraphs(Text::IBlock* block, const Korv::CUnicodeString& text, const CStyleTextPropAtom* style);
    void ApplyCharacterRuns(Text::IBlock* block, const CStyleTextPropAtom& style, int textLength);
    void ImportTextSpecials(Text::IBlock* block, const CTextHeaderAtom& header, const Korv::CUnicodeString& text);
    void AttachRecord(Text::IBlock* block, const CRecord& record, int start, int end, bool replace);
    void BuildLists(Text::IBlock* block, std::uint32_t textType);
    Korv::CPtr<Text::IBlock> AppendList(Text::IBlock* container, int listType);
    int GetListType(const CTextCFException& cf, const CTextPFException& pf, int level, std::uint32_t textType);
    const CStyleTextProp9Atom* FindOutlineTextProps9(std::uint32_t slideId, std::uint32_t textType) const;
    void ApplyMasterStyles(Text::IBlock* target, int level, std::uint32_t textType);

    Korv::CPtr<Text::ITextDocument> m_document;
    std::optional<Ole::CCompoundReader> m_file;
    CPersistMap m_persist;
    Korv::CPtr<Text::IBlock> m_currentBlock;
    const CRecord* m_currentMaster = nullptr;
};
} // namespace Ppt
