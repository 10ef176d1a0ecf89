// The export tree of one HTML page: an item per block with a markup counterpart (body, paragraph,
// table, cell, list, list item, block with a kept tag), the declarations first, and guards around
// the kept head and no-frames bodies. Its root is also the ranged-exporter factory of the export.
// Formatting is written as inline CSS only where it differs from what the parent block and the
// open kept tags' styles already give.
#pragma once

#include "htmlfilter/htmlrangedexporters.h"

#include "general/exporttree.h"
#include "general/listlabelcounter.h"
#include "general/rangedexport.h"

#include <text/formats.h>

#include <korv/file.h>
#include <korv/object.h>

#include <memory>
#include <utility>
#include <vector>

namespace Text
{
class IBlock;
class IStyle;
class ITextDocument;
class ITextRange;
} // namespace Text

namespace Html
{
class CForeignStories;
struct CForeignStory;
class CHtmlPictureFolder;
class CTagStorage;
class CTagStorageList;

// "\n" and one tab per level above the first; a level below 1 is an internal error.
void WriteNewLine(Korv::CArchive& ar, int level);

class CHtmlDomTree : public Quillex::CDomItem, public Quillex::IRangedExporterFactory, public IOpenTagList
{
public:
    // pictures: where pictures go; null writes none (clipboard HTML).
    CHtmlDomTree(Text::ITextDocument* document, CHtmlPictureFolder* pictures);
    ~CHtmlDomTree() override;

    // The whole page into the file, then every range still open closed.
    void WriteToFile(Korv::CBaseFile* file, IProgressCallback* progress);
    // Closes every open ranged object; the next paragraph opens what lies there afresh.
    void CloseAllRanges(Korv::CArchive& ar);

    std::unique_ptr<Quillex::CRangedExporter> CreateExporter(Korv::IObject* object,
                                                             Text::ITextPosition* place) override;
    void PushOpenTag(CTagStorage* tag) override;
    void PopOpenTag(CTagStorage* tag) override;

    // The item for the block, or null for blocks without markup of their own.
    std::unique_ptr<Quillex::CDomItem> CreateItemForBlock(Text::IBlock* block);

    // The character format the open kept tags' styles give, the innermost winning.
    Text::CCharFormat GetOpenTagsCharFormat();
    // The block format the kept tags' styles of the item and its ancestors give, the nearest winning.
    Text::CBlockFormat GetTagStylesBlockFormat(Quillex::CDomItem* item);

    Text::ITextDocument* GetDocument() const { return m_document.Get(); }
    Quillex::CRangedExportState& GetRangedState() { return m_state; }
    // Whether another importer made the document: a page this filter read keeps its own head,
    // notes and all in its markup.
    bool IsForeign() const { return m_foreign; }
    // Null without notes, comments, header or footer of another importer.
    const CForeignStories* GetForeignStories() const { return m_stories.get(); }
    // The labels of the lists as a reader counts them, asked for as the page is written.
    Quillex::CListLabelCounter& GetListLabels() { return m_listLabels; }

private:
    Text::IStyle* FindTagStyle(const CTagStorage* tag);

    Korv::CPtr<Text::ITextDocument> m_document;
    bool m_foreign = false;
    std::unique_ptr<CForeignStories> m_stories;
    CHtmlPictureFolder* m_pictures;
    Quillex::CRangedExportState m_state;
    std::vector<CTagStorage*> m_openTags;
    Quillex::CListLabelCounter m_listLabels;
};

class CHtmlStoryItem;

class CHtmlDomTreeBuilder
{
public:
    CHtmlDomTreeBuilder(Text::ITextDocument* document, CHtmlDomTree* tree);
    void Build();

private:
    void AddBlock(Text::IBlock* block);
    void AddMarkedAuxBodies(Text::IBlock* block);
    // Another importer's stories: the header first in the body, notes, comments and footer last.
    void AddHeader();
    void AddStoriesAtEnd();
    // The item, under the current one, with the blocks of the story.
    void AddStory(Text::IBlock* story, std::unique_ptr<CHtmlStoryItem> item);

    Text::ITextDocument* m_document;
    CHtmlDomTree* m_tree;
    Quillex::CDomItem* m_current;
};

// The items.

class CHtmlDomItem : public Quillex::CDomItem
{
public:
    CHtmlDomItem(Text::IBlock* block, CHtmlDomTree* tree);
    // Inline CSS of what the block's format adds to its parent's and its kept tags' styles; empty
    // for an item without a block.
    Korv::CUnicodeString GetBlockStyle();

protected:
    int Level() const { return GetDepth(); }
    CHtmlDomTree* m_tree;
};

class CHtmlDeclarationItem : public Quillex::CDomItem
{
public:
    explicit CHtmlDeclarationItem(CTagStorageList* declarations);
    void WriteStart(Korv::CArchive& ar) override;

private:
    Korv::CPtr<CTagStorageList> m_declarations;
};

class CHtmlDomBody : public CHtmlDomItem
{
public:
    using CHtmlDomItem::CHtmlDomItem;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
};

class CHtmlGuardItem : public CHtmlDomItem
{
public:
    explicit CHtmlGuardItem(CHtmlDomTree* tree) : CHtmlDomItem(nullptr, tree) {}
    void WriteEnd(Korv::CArchive& ar) override { m_tree->CloseAllRanges(ar); }
};

// Markup around what its children write, every range closed at both ends: the header, the
// footer, the notes section and each note and comment of another importer's document.
class CHtmlStoryItem : public CHtmlDomItem
{
public:
    CHtmlStoryItem(CHtmlDomTree* tree, Korv::CUnicodeString start, Korv::CUnicodeString end)
        : CHtmlDomItem(nullptr, tree), m_start(std::move(start)), m_end(std::move(end))
    {
    }
    // A note or comment, whose start markup is known once the running text has been written.
    CHtmlStoryItem(CHtmlDomTree* tree, const CForeignStory* story) : CHtmlDomItem(nullptr, tree), m_story(story) {}
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;

private:
    const CForeignStory* m_story = nullptr;
    Korv::CUnicodeString m_start;
    Korv::CUnicodeString m_end;
};

class CDomStoredObject : public CHtmlDomItem
{
public:
    CDomStoredObject(Text::IBlock* block, CTagStorage* tag, CHtmlDomTree* tree);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    Korv::CUnicodeString GetAttributesText();

private:
    Korv::CPtr<CTagStorage> m_tag;
};

class CParagraphDomItem : public CHtmlDomItem
{
public:
    CParagraphDomItem(Text::IBlock* block, CHtmlDomTree* tree);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteChildren(Korv::CArchive& ar, IProgressCallback* progress) override;
    void WriteEnd(Korv::CArchive& ar) override;
    bool WritesParagraphTags() const;

private:
    // "P", or "H1" to "H6" for a heading.
    Korv::CUnicodeString TagName() const;
    void WriteTextRun(Korv::CArchive& ar, Text::ITextPosition* start, Text::ITextPosition* end);

    Korv::CPtr<Text::ITextRange> m_range;
};

class CHtmlDomTable : public CHtmlDomItem
{
public:
    using CHtmlDomItem::CHtmlDomItem;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteChildren(Korv::CArchive& ar, IProgressCallback* progress) override;
    void WriteEnd(Korv::CArchive& ar) override;
};

class CHtmlDomCell : public CHtmlDomItem
{
public:
    CHtmlDomCell(Text::IBlock* block, CHtmlDomTree* tree);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    int GetRow() const { return m_row; }

private:
    Text::CBlockFormat m_format;
    int m_row = 0;
    int m_columnSpan = 1;
    int m_rowSpan = 1;
};

class CHtmlDomList : public CHtmlDomItem
{
public:
    CHtmlDomList(Text::IBlock* block, CHtmlDomTree* tree);
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
    // A list of no type (a heading's outline level) shows no label: it and its items are written
    // without list markup, which every reader would number.
    bool HasLabels() const;

private:
    bool IsBulleted() const;
    Text::CBlockFormat m_format;
};

class CHtmlDomListItem : public CHtmlDomItem
{
public:
    using CHtmlDomItem::CHtmlDomItem;
    void WriteStart(Korv::CArchive& ar) override;
    void WriteEnd(Korv::CArchive& ar) override;
};
} // namespace Html
