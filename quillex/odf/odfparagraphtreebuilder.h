// Fills the item of one paragraph with the items of its content: hyperlinks, elements kept over
// characters, marks, bookmarks, pictures, anchored content, spans for character styles and the
// text. Each item covers a range of the paragraph's offsets and is placed by it, so that the
// elements nest as their ranges do.
#pragma once

#include <korv/object.h>
#include <korv/string.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace Text
{
class IAttributedRange;
class IAuxBody;
class IBlock;
class IParagraph;
class ITextRange;
} // namespace Text

namespace Odf
{
struct COdfExportContext;
class COdfStylesExporter;
class IExportItem;
class CParagraphExportItem;

class COdfParagraphTreeBuilder
{
public:
    // Builds the export tree of a body anchored at a character.
    using CAnchoredBuild = std::function<std::unique_ptr<IExportItem>(Text::IBlock* body)>;
    // Stores a picture's image in the package: its name there (empty when it could not be
    // written), with the image type written.
    using CPictureStore = std::function<Korv::CUnicodeString(Korv::IObject* image, int& type)>;
    // Builds the items of a body without a kept element of its own (a note or comment of another
    // importer) into the item given.
    using CStoryBuild = std::function<void(Text::IBlock* body, IExportItem& item)>;

    COdfParagraphTreeBuilder(COdfExportContext& context, COdfStylesExporter& styles, CAnchoredBuild anchored,
                             CPictureStore pictures);
    ~COdfParagraphTreeBuilder();
    COdfParagraphTreeBuilder(const COdfParagraphTreeBuilder&) = delete;
    COdfParagraphTreeBuilder& operator=(const COdfParagraphTreeBuilder&) = delete;

    // Without one, the notes and comments of other importers are left out.
    void SetStoryBuild(CStoryBuild build) { m_stories = std::move(build); }

    // The item must have no children.
    void BuildParagraph(Text::IParagraph* paragraph, CParagraphExportItem* item);

    // Placement on its own, for the paragraph item given, which covers 0 to length.
    void BeginPlacement(CParagraphExportItem* item, int length);
    void EndPlacement();
    // Takes the item and links it where its range belongs.
    void InsertItem(IExportItem* item, int start, int end);
    std::pair<int, int> GetItemRange(IExportItem* item) const;

private:
    using CRange = std::pair<int, int>;
    // Fills the item of a paragraph whose text is one run of one format carrying no links, marks,
    // bookmarks, pictures or kept objects, without copying its range; false for any other.
    bool BuildPlainParagraph(CParagraphExportItem* item);
    void AddHyperlinks();
    void AddElementData();
    // The page numbers, dates, properties and references that another importer kept as field
    // codes over their result text, as OpenDocument fields holding that text.
    void AddForeignFields();
    void AddMarks();
    void AddBookmarks();
    void AddPictures();
    void AddAnchoredContent();
    // text:note and office:annotation for the references of other importers' notes and comments.
    void AddForeignStories();
    // office:annotation where another importer's comment range starts (the comment is written
    // there, not at its reference) and office:annotation-end where it ends.
    void AddForeignCommentRanges();
    // The office:annotation of another importer's comment, named when it has a range.
    std::unique_ptr<IExportItem> BuildForeignComment(Text::IAuxBody* body, const Korv::CUnicodeString& name);
    void ApplySpans();
    void AddStyledRuns(IExportItem* parent, IExportItem* previous, IExportItem* next);
    void AddTextItems(IExportItem* item);
    CRange GetGap(IExportItem* parent, IExportItem* previous, IExportItem* next) const;
    // Moves the start of InsertItem's walk to an item placed lately where the walk would pass
    // everything before it, so that items met in order are placed in constant time.
    void FindPlaceFromRecent(int s, int& e, IExportItem*& parent, IExportItem*& previous, IExportItem*& child) const;
    // Offsets in the current paragraph: a start elsewhere is 0, an end elsewhere the length.
    CRange GetOffsets(Text::ITextRange* range) const;
    bool EndsHere(Text::ITextRange* range) const;
    // One object character that stands for nothing but the bookmark over it: a bookmark of no
    // characters, as "text:bookmark" is read.
    bool IsPlaceholder(Text::ITextRange* range, const CRange& at) const;

    COdfExportContext& m_context;
    COdfStylesExporter& m_styles;
    CAnchoredBuild m_anchored;
    CPictureStore m_pictures;
    CStoryBuild m_stories;
    Korv::CPtr<Text::IParagraph> m_paragraph;
    CParagraphExportItem* m_item = nullptr;
    int m_length = 0;
    Korv::CPtr<Text::IAttributedRange> m_copy;
    std::unordered_map<IExportItem*, CRange> m_ranges;
    // The items InsertItem placed last in this paragraph, oldest first; null where there are
    // fewer, and all null after spans are applied.
    std::array<IExportItem*, 4> m_recent{};
    // The roots of anchored content: built elsewhere, placed here as a whole.
    std::unordered_set<IExportItem*> m_anchoredRoots;
    // Ranges whose end is still to be written, for the builder's life; the objects are held by
    // the document.
    std::unordered_map<Korv::IObject*, Korv::CPtr<Text::ITextRange>> m_pendingBookmarks;
    std::map<Korv::IObject*, Korv::CPtr<Text::ITextRange>> m_pendingMarks;
};
} // namespace Odf
