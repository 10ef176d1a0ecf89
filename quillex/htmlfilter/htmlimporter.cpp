/*
 * Reads an HTML file into a text document, either whole or only the fragment that clipboard HTML
 * marks with two comments. For clipboard content the markers are searched first and the ends then
 * moved outward, since the widening starts from the marker the search found. The resulting pair of
 * step numbers goes to CHtmlMarkupImporter, which does the walk; outside clipboard mode both stay
 * -1. Missing markers raise their error before the document is touched, while a user exception
 * during the walk resets the body and goes on to the caller.
 */
#include "htmlfilter/htmlimporter.h"

#include "htmlfilter/htmlmarkupimporter.h"

#include "general/progresscallbacks.h"
#include "general/texttoolsformats.h"

#include <htmlloader.h>

#include <text/body.h>
#include <text/document.h>

#include <korv/filesystem.h>

#include <algorithm>

using Korv::CUnicodeString;

namespace Html
{
namespace
{

bool IsOneOf(const CUnicodeString& name, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* n : names)
        if (name == n)
            return true;
    return false;
}
} // namespace

CClipboardFragment FindClipboardFragment(const HtmlEngine::CPage& page)
{
    CClipboardFragment fragment;
    for (const HtmlEngine::CElement& element : page.Elements())
    {
        if (!element.isComment)
            continue;
        // The text must match exactly, so a comment with blanks around the marker's word is passed
        // over. Once a marker has its index, later comments with the same text are ignored.
        if (fragment.startMarker < 0 && element.sourceText == u"<!--StartFragment-->")
            fragment.startMarker = element.sourceIndex;
        else if (fragment.endMarker < 0 && element.sourceText == u"<!--EndFragment-->")
            fragment.endMarker = element.sourceIndex;
        if (fragment.startMarker >= 0 && fragment.endMarker >= 0)
            break;
    }
    if (fragment.startMarker < 0 || fragment.endMarker < 0)
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    // Counted in steps with the end exclusive: if the start marker exits at step 11 and the end
    // marker enters at step 20, begin is 12, end is 20, and steps 12 to 19 remain.
    fragment.begin = page.Element(fragment.startMarker).exitEvent + 1;
    fragment.end = page.Element(fragment.endMarker).enterEvent;
    return fragment;
}

void WidenFragmentToContext(const HtmlEngine::CPage& page, CClipboardFragment& fragment)
{
    auto enclose = [&](const HtmlEngine::CElement& element)
    {
        fragment.begin = element.enterEvent;
        fragment.end = element.exitEvent + 1;
    };
    // Up from the element that contains the start, the marker aside.
    int at = page.GetScopeAt(page.Element(fragment.startMarker).enterEvent);
    // Climbs parent by parent. With TABLE, TR, TD and B around the marker, B is taken in and the
    // climb stops at TD, so the table stays out. A tag in none of the lists, such as TR, is passed
    // without a change.
    while (at >= 0)
    {
        const HtmlEngine::CElement& element = page.Element(at);
        const CUnicodeString& tag = element.tagName;
        if (IsOneOf(tag, {u"B", u"BIG", u"FONT", u"H1", u"H2", u"H3", u"H4", u"H5", u"H6", u"I", u"PRE", u"SMALL",
                          u"STRIKE", u"SUB", u"SUP", u"U"}))
            enclose(element);
        else if (IsOneOf(tag, {u"DD", u"DT", u"LI", u"TD"}))
            break;
        else if (IsOneOf(tag, {u"DIR", u"DL", u"MENU", u"OL", u"UL", u"TABLE"}))
        {
            enclose(element);
            break;
        }
        at = element.parent;
    }
}

CHTMLImporter::CHTMLImporter(const CUnicodeString& path, Text::ITextDocument* document, bool clipboard,
                             IProgressCallback* progress, const CHtmlTagTable* table)
    : m_path(path), m_document(document), m_clipboard(clipboard), m_progress(progress), m_table(table)
{
    if (!document)
        KORV_INTERNAL_ERROR();
}

void CHTMLImporter::Import()
{
    // The page's parse asks the scope as it goes, so a cancel does not wait for a long page.
    QlxUtils::CCancelScope cancel(m_progress);
    IProgressCallback* const progress = m_progress ? &cancel : nullptr;
    CHtmlHolderRef holder;
    const HtmlEngine::CPage* page = holder.LoadHtmlFile(m_path, [] { QlxUtils::CCancelScope::Poll(); });
    if (!page)
        KORV_INTERNAL_ERROR();
    CClipboardFragment fragment;
    if (m_clipboard)
    {
        fragment = FindClipboardFragment(*page);
        WidenFragmentToContext(*page, fragment);
    }
    const CUnicodeString canonical = Korv::FileSystem::CanonicalizePath(m_path);
    CFrameLoading frames{Korv::FileSystem::GetDrivePath(canonical), {canonical}};
    try
    {
        // Clipboard content loads no frame page.
        CHtmlMarkupImporter importer(page, m_document.Get(), m_path, progress, m_clipboard ? nullptr : &frames,
                                     m_table);
        if (m_clipboard)
        {
            // The search leaves the markers outside the stretch, but the widening can bring them
            // back in, so they are removed before the walk.
            importer.RemoveElement(fragment.startMarker);
            importer.RemoveElement(fragment.endMarker);
        }
        importer.Import(fragment.begin, fragment.end);
        if (m_clipboard)
        {
            // Each body carries the document's default formats under its own.
            Quillex::NormalizeDefaultFormats(m_document->GetBody());
            for (int i = 0; i < m_document->GetAuxBodyCount(); ++i)
                Quillex::NormalizeDefaultFormats(m_document->GetAuxBody(i));
        }
    }
    catch (const Korv::CUserException&)
    {
        // A cancelled import keeps nothing of what was read.
        m_document->CreateBody();
        throw;
    }
}
} // namespace Html
