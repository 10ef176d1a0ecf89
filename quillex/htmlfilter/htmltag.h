// The root of the tag importers, the element context they are made with, and the tag table that
// chooses an importer by tag name. The table is built and sorted once, at start-up.
#pragma once

#include "htmlfilter/htmlnullabletypes.h"

#include <html/htmlpage.h>

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <span>
#include <vector>

namespace Text
{
class IAttributedObject;
class IBlock;
class IStyle;
class ITextPosition;
} // namespace Text

namespace Quillex
{
class CTextTreeWriter;
}

namespace Html
{
class CStyleIndex;
class CTagStorage;
class CHTMLImporter_FrameSet;

// One element occurrence as the markup importer hands it to an importer's factory.
struct CTagImportContext
{
    const HtmlEngine::CPage* page = nullptr;
    int element = -1; // the element's source index
    CStyleIndex* styleIndex = nullptr;
    Quillex::CTextTreeWriter* writer = nullptr;
    CHTMLImporter_FrameSet** framesetSlot = nullptr;
    // The folder (with its "/") whose files pictures may name; empty: pictures keep no file.
    Korv::CUnicodeString pictureFolder;

    const HtmlEngine::CElement& Element() const { return page->Element(element); }
};

class CHTMLTagImporter
{
public:
    // A context without a style index is an internal error.
    explicit CHTMLTagImporter(const CTagImportContext& context);
    virtual ~CHTMLTagImporter();
    CHTMLTagImporter(const CHTMLTagImporter&) = delete;
    CHTMLTagImporter& operator=(const CHTMLTagImporter&) = delete;

    // The element's features enter the style index; the composite style becomes the writer's.
    virtual void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat);
    virtual void OnExit();
    // OnEnter with empty formats, then OnExit.
    virtual void OnNoScope();
    virtual bool ClosesInner() { return false; }

    int GetSourceIndex() const { return m_context.element; }
    Korv::CUnicodeString GetTagName() const { return m_context.Element().nodeName; }

protected:
    // Attribute readers: a value not written or not parsing stays null.
    CNullableString GetAttributeString(const Korv::CUnicodeString& name) const;
    // As written; empty when not written.
    Korv::CUnicodeString GetAttributeText(const Korv::CUnicodeString& name) const;
    CNullableColor GetAttributeColor(const Korv::CUnicodeString& name) const;
    CNullableLength GetAttributeLength(const Korv::CUnicodeString& name) const;
    CNullableInt GetAttributeInt(const Korv::CUnicodeString& name) const;
    CNullableListType GetAttributeListType(const Korv::CUnicodeString& name) const;
    CNullableTableFrame GetAttributeTableFrame(const Korv::CUnicodeString& name) const;
    CNullableTableRules GetAttributeTableRules(const Korv::CUnicodeString& name) const;
    CNullableAlignment GetAttributeAlignment(const Korv::CUnicodeString& name) const;
    // The leading integer of the value as written; 0 when missing or not a number.
    int GetIntProperty(const Korv::CUnicodeString& name) const;
    Korv::CUnicodeString GetOuterHtml() const;
    // The font of the document's fixed-pitch default format, when it names one.
    void ApplyFixedPitchFont(Text::CCharFormat& charFormat) const;
    // The "align" attribute as the block's alignment, when it gives one.
    void ApplyAlignment(Text::CBlockFormat& blockFormat) const;
    // The element's tag, attributes, source index and style name.
    Korv::CPtr<CTagStorage> MakeTagStorage() const;
    // The kept tag on a hyperlink or bookmark, which the export writes with it.
    void KeepTagOnObject(Text::IAttributedObject* object) const;

    CTagImportContext m_context;
    Text::IStyle* m_elementStyle = nullptr; // belongs to the import's style collection
    Korv::CPtr<Korv::IObject> m_anchor;
};

// Elements that become blocks: the block holds the element's content, its tag and its style's
// block format.
class CHTMLNodeTag : public CHTMLTagImporter
{
public:
    using CHTMLTagImporter::CHTMLTagImporter;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void OnExit() override;

protected:
    virtual Korv::CPtr<Text::IBlock> CreateBlock() = 0;
    // The writer goes back to the block's parent.
    virtual void FinishBlock();
    Text::IBlock* GetBlock() const;
    // A new block of the class appended to the writer's container, which it becomes.
    Korv::CPtr<Text::IBlock> AppendBlock(const char16_t* className);
};

// Elements that cover a range of characters: the range keeps the element's tag.
class CHTMLTagBase : public CHTMLTagImporter
{
public:
    using CHTMLTagImporter::CHTMLTagImporter;
    void OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat) override;
    void OnExit() override;
    void OnNoScope() override;

protected:
    Text::ITextPosition* GetStart() const;
    // The writer's end; one U+FFFC first when the element has enclosed nothing.
    Korv::CPtr<Text::ITextPosition> GetRangeEnd();
    void AddAltAndTitleAuxStrings(Text::ITextPosition* start, Text::ITextPosition* end);
    // Markup written back unchanged: before the root element into the document's list, else on
    // one U+FFFC.
    void KeepStandaloneTag(const Korv::CUnicodeString& text);
};

// The first family of the face (GetFirstFontFamily) as the font name, when the face is not empty.
void ApplyFontFace(const CNullableString& face, Text::CCharFormat& charFormat);
// The colour, when there is one, as the background of both the block and its text.
void ApplyBackground(const CNullableColor& color, Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat);
// The local path of a file URL; empty for another scheme or text that is no URL.
Korv::CUnicodeString GetLocalFilePathOfUrl(const Korv::CUnicodeString& url);

using TagImporterFactory = std::unique_ptr<CHTMLTagImporter> (*)(const CTagImportContext& context);

struct CHtmlTagEntry
{
    const char16_t* name;
    TagImporterFactory create;
};

// Tag names to factories, sorted by name ignoring case; a name not in it gets the factory of
// unrecognised tags.
class CHtmlTagTable
{
public:
    CHtmlTagTable(std::span<const CHtmlTagEntry> entries, TagImporterFactory unknown);
    TagImporterFactory Find(const Korv::CUnicodeString& name) const;

private:
    std::vector<CHtmlTagEntry> m_entries;
    TagImporterFactory m_unknown;
};

// The rows of the module's table, by kind of importer.
std::span<const CHtmlTagEntry> GetInlineTagEntries();
std::span<const CHtmlTagEntry> GetBlockTagEntries();
std::span<const CHtmlTagEntry> GetTableTagEntries();
std::unique_ptr<CHTMLTagImporter> CreateUnknownTagImporter(const CTagImportContext& context);

// The table of the module, built at start-up; an internal error before.
const CHtmlTagTable& GetHtmlTagTable();
void InitHtmlTagTable();
void TermHtmlTagTable();
} // namespace Html
