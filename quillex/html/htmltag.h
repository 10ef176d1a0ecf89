// The root of the tag importers, the element context they are made with, and the tag table that
// chooses an importer by tag name. The table is built and sorted once, at start-up.
#pragma once

#include <html/htmlpage.h>

#include <text/formats.h>

#include <korv/object.h>
#include <korv/string.h>

#include <memory>
#include <span>
#include <vector>

namespace Text
{
class IStyle;
}

namespace Quillex
{
class CTextTreeWriter;
}

namespace Html
{
class CStyleIndex;
class CHTMLImporter_FrameSet;

// One element occurrence as the markup importer hands it to an importer's factory.
struct CTagImportContext
{
    const HtmlEngine::CPage* page = nullptr;
    int element = -1; // the element's source index
    CStyleIndex* styleIndex = nullptr;
    Quillex::CTextTreeWriter* writer = nullptr;
    CHTMLImporter_FrameSet** framesetSlot = nullptr;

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
    CTagImportContext m_context;
    Text::IStyle* m_elementStyle = nullptr; // belongs to the import's style collection
    Korv::CPtr<Korv::IObject> m_anchor;
};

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

// The table of the module, built at start-up; an internal error before.
const CHtmlTagTable& GetHtmlTagTable();
void InitHtmlTagTable();
void TermHtmlTagTable();
} // namespace Html
