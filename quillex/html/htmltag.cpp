/*
 * Holds the base behaviour of the tag importers and the table that finds an importer's factory by
 * tag name. On entry an importer passes its formats to the style index and gives the composite
 * style to the writer; on exit the writer gets the style the index returns. InitHtmlTagTable must
 * run before GetHtmlTagTable, and TermHtmlTagTable ends the life of the table and of references to
 * it.
 */
#include "html/htmltag.h"

#include "html/htmlstyleindex.h"

#include "general/treewriter.h"

#include <text/style.h>

#include <korv/exception.h>

#include <algorithm>

namespace Html
{
namespace
{
std::unique_ptr<CHTMLTagImporter> CreateRootImporter(const CTagImportContext& context)
{
    return std::make_unique<CHTMLTagImporter>(context);
}

// The tag importers by name. A tag without a row takes the root importer, which gives its
// element's formatting to the text inside and builds nothing.
const std::span<const CHtmlTagEntry> tagEntries{};

std::unique_ptr<CHtmlTagTable> g_tagTable;
} // namespace

CHTMLTagImporter::CHTMLTagImporter(const CTagImportContext& context) : m_context(context)
{
    if (!context.styleIndex || !context.page || !context.writer)
        KORV_INTERNAL_ERROR();
}

CHTMLTagImporter::~CHTMLTagImporter() = default;

void CHTMLTagImporter::OnEnter(Text::CCharFormat& charFormat, Text::CBlockFormat& blockFormat)
{
    Text::IStyle* own = nullptr;
    Text::IStyle* composite = m_context.styleIndex->EnterElement(m_context, charFormat, blockFormat, own);
    m_elementStyle = own;
    m_context.writer->charStyle = composite;
}

void CHTMLTagImporter::OnExit()
{
    m_context.writer->charStyle = m_context.styleIndex->ExitElement(m_context);
}

void CHTMLTagImporter::OnNoScope()
{
    Text::CCharFormat charFormat;
    Text::CBlockFormat blockFormat;
    OnEnter(charFormat, blockFormat);
    OnExit();
}

CHtmlTagTable::CHtmlTagTable(std::span<const CHtmlTagEntry> entries, TagImporterFactory unknown)
    : m_entries(entries.begin(), entries.end()), m_unknown(unknown)
{
    // Find searches with the same comparison, and the two must stay alike. The sort is not stable,
    // so of two entries with one name either may be found.
    std::sort(m_entries.begin(), m_entries.end(), [](const CHtmlTagEntry& a, const CHtmlTagEntry& b)
              { return Korv::CUnicodeString(a.name).CmpNoCase(b.name) < 0; });
}

TagImporterFactory CHtmlTagTable::Find(const Korv::CUnicodeString& name) const
{
    auto at = std::lower_bound(m_entries.begin(), m_entries.end(), name, [](const CHtmlTagEntry& e, const Korv::CUnicodeString& n)
                               { return Korv::CUnicodeString(e.name).CmpNoCase(n) < 0; });
    // lower_bound gives the first entry not below the name, which may be another tag: with DIV and
    // P in the table, H1 lands on P and so takes the unknown factory.
    if (at != m_entries.end() && name.CmpNoCase(at->name) == 0)
        return at->create;
    return m_unknown;
}

const CHtmlTagTable& GetHtmlTagTable()
{
    if (!g_tagTable)
        KORV_INTERNAL_ERROR();
    return *g_tagTable;
}

void InitHtmlTagTable()
{
    g_tagTable = std::make_unique<CHtmlTagTable>(tagEntries, &CreateRootImporter);
}

void TermHtmlTagTable()
{
    g_tagTable.reset();
}
} // namespace Html
