// The state one story's import shares between its element importers: where blocks and text go,
// the level that picks the element map, and the character format and style in force.
#pragma once

#include "docx/wmlfieldimporter.h"
#include "docx/wmlformat.h"
#include "docx/wmlrangestack.h"

#include <text/block.h>
#include <text/document.h>
#include <text/formats.h>
#include <text/paragraph.h>
#include <text/style.h>

#include <korv/object.h>

#include <cstdint>
#include <memory>
#include <set>
#include <utility>

namespace OXml
{
class CDocxPackage;
class CRelationships;

// Story kinds, stored on the aux bodies the importer makes.
enum TWmlStoryKind
{
    wmlStoryMain = 0,
    wmlStoryComment = 1,
    wmlStoryEndnote = 2,
    wmlStoryFootnote = 3,
    wmlStoryFooter = 4,
    wmlStoryHeader = 5,
    wmlStoryTextBox = 7,
};

// Levels select the element map.
enum TWmlLevel
{
    wmlLevelBody = 0,
    wmlLevelParagraph = 1,
    wmlLevelRun = 2,
    wmlLevelTable = 3,
    wmlLevelRow = 4,
};

// Null when the subtree has no paragraph.
Text::IParagraph* FindLastParagraph(Text::IBlock* block);

// Names of the aux bodies made from drawings, unique in the process: the prefix and the prefix's
// own counter, from 0. Imports in several threads at once still get distinct names.
Korv::CUnicodeString MakeTextBoxAuxName();
Korv::CUnicodeString MakeWordArtAuxName();
Korv::CUnicodeString MakeGraphicObjectAuxName();

class CWmlImportContext
{
public:
    CWmlImportContext(Text::IBlock* root, int storyKind, CDocxPackage& package, CRelationships& relationships);
    CWmlImportContext(const CWmlImportContext&) = delete;
    CWmlImportContext& operator=(const CWmlImportContext&) = delete;

    // The story is complete: the level is back at body level and the current container is the
    // root or one of its children.
    void Finish();

    Text::IBlock* GetRoot() const { return m_root.Get(); }
    Text::ITextDocument& GetDocument() const { return *m_document; }
    Text::IStyleCollection& GetStyles() const { return *m_styles; }
    // Null for an empty id or one the collection lacks.
    Text::IStyle* FindStyle(const Korv::CUnicodeString& id) const;
    CDocxPackage& GetPackage() const { return m_package; }
    const CWmlFormat& GetFormat() const;
    CRelationships& GetRelationships() const { return m_relationships; }
    int GetStoryKind() const { return m_storyKind; }

    int GetLevel() const { return m_level; }
    void SetLevel(int level) { m_level = level; }

    // Block cursor.
    Text::IBlock* GetCurrentContainer() const { return m_container.Get(); }
    void SetCurrentContainer(Text::IBlock* block);
    Text::IBlock* GetSectionBlock() const { return m_section.Get(); }
    void StartNewSection() { m_newSection = true; }
    // The current section block; in a story without one yet, a new empty one.
    Text::IBlock* EnsureSectionBlock();
    // Counts the bytes of the header and footer parts the main story imports;
    // "ERR_QLX_FILE_CORRUPT" once the total passes the limit.
    void AddHeaderFooterBytes(std::int64_t bytes, std::int64_t limit);
    // Appends the block to the current container (in the main story a section block first when one
    // is due) and makes it the current container.
    void AppendBlock(Text::IBlock* block);
    // Before the mark of the story's last paragraph; one is made when the story has none.
    Korv::CPtr<Text::ITextPosition> GetEndPosition();
    // At the start of the story's first paragraph; one is made when the story has none.
    Korv::CPtr<Text::ITextPosition> GetStartPosition();
    bool HasParagraph() const;
    // At the end position, with the character format and style in force.
    void InsertText(const Korv::CUnicodeString& text);

    const Text::CCharFormat& GetCharFormat() const { return m_charFormat; }
    void SetCharFormat(const Text::CCharFormat& format) { m_charFormat = format; }
    Text::IStyle* GetCharStyle() const { return m_charStyle.Get(); }
    void SetCharStyle(Text::IStyle* style) { m_charStyle = style; }

    // Order numbers of the story's ranged objects, from 1.
    int NextOrder() { return m_order++; }
    CWmlRangeStack& GetRanges() { return m_ranges; }
    CWmlFieldStack& GetFields() { return m_fields; }

    // False when the item of that kind and id was imported before.
    bool MarkNoteImported(int kind, int id) { return m_importedNotes.insert({kind, id}).second; }

    bool IsParagraphMarkDeleted() const { return m_markDeleted; }
    void SetParagraphMarkDeleted(bool deleted) { m_markDeleted = deleted; }

private:
    friend class CWmlContextState;
    Text::IParagraph* LastParagraph() const;
    void StartSectionBlock();

    Korv::CPtr<Text::IBlock> m_root;
    Text::ITextDocument* m_document = nullptr;
    Text::IStyleCollection* m_styles = nullptr;
    CDocxPackage& m_package;
    CRelationships& m_relationships;
    int m_storyKind;
    int m_level = wmlLevelBody;
    Korv::CPtr<Text::IBlock> m_container;
    Korv::CPtr<Text::IBlock> m_section;
    bool m_newSection;
    std::int64_t m_headerFooterBytes = 0;
    bool m_markDeleted = false;
    Text::CCharFormat m_charFormat;
    Korv::CPtr<Text::IStyle> m_charStyle;
    std::set<std::pair<int, int>> m_importedNotes;
    int m_order = 1;
    CWmlRangeStack m_ranges;
    CWmlFieldStack m_fields;
    mutable Korv::CPtr<Text::IParagraph> m_lastParagraph;
    mutable Text::IBlock* m_lastParagraphBlock = nullptr;
};

// Saves the level, container, character format and style; puts them back when it ends. A section
// started meanwhile takes the place of a top-level container.
class CWmlContextState
{
public:
    explicit CWmlContextState(CWmlImportContext& context);
    ~CWmlContextState();
    CWmlContextState(const CWmlContextState&) = delete;
    CWmlContextState& operator=(const CWmlContextState&) = delete;

private:
    CWmlImportContext& m_context;
    int m_level;
    Korv::CPtr<Text::IBlock> m_container;
    Korv::CPtr<Text::IBlock> m_section;
    Text::CCharFormat m_charFormat;
    Korv::CPtr<Text::IStyle> m_charStyle;
};
} // namespace OXml
