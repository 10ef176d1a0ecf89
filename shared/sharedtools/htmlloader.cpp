/*
 * Turns an HTML file or decoded text into a page that the holder owns; loading a file ends in the
 * same step as loading text.
 */
#include "htmlloader.h"

#include "sharedtools.h"

#include <korv/file.h>
#include <korv/filesystem.h>

const HtmlEngine::CPage* CHtmlHolder::LoadHtmlFile(const Korv::CUnicodeString& path, const std::function<void()>& poll)
{
    const int codePage = DetectFileCodePage(path);
    Korv::CUnicodeString text;
    {
        // The block closes the file before the parse starts.
        Korv::CFile file(path, Korv::CFile::modeReadShared);
        text = file.ReadText(codePage);
    }
    return LoadHtmlText(text, HtmlEngine::FileUrlFromPath(Korv::FileSystem::CanonicalizePath(path)), poll);
}

const HtmlEngine::CPage* CHtmlHolder::LoadHtmlText(const Korv::CUnicodeString& html, const Korv::CUnicodeString& url,
                                                  const std::function<void()>& poll)
{
    // The old page goes first, so pointers to it end here and a parse that throws leaves no
    // document.
    m_page.reset();
    m_page = HtmlEngine::CPage::Parse(html, url, poll);
    return m_page.get();
}
