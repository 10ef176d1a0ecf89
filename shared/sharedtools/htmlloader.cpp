#include "htmlloader.h"

#include "sharedtools.h"

#include <korv/file.h>
#include <korv/filesystem.h>

const HtmlEngine::CPage* CHtmlHolder::LoadHtmlFile(const Korv::CUnicodeString& path)
{
    const int codePage = DetectFileCodePage(path);
    Korv::CUnicodeString text;
    {
        Korv::CFile file(path, Korv::CFile::modeReadShared);
        text = file.ReadText(codePage);
    }
    return LoadHtmlText(text, HtmlEngine::FileUrlFromPath(Korv::FileSystem::CanonicalizePath(path)));
}

const HtmlEngine::CPage* CHtmlHolder::LoadHtmlText(const Korv::CUnicodeString& html, const Korv::CUnicodeString& url)
{
    m_page.reset();
    m_page = HtmlEngine::CPage::Parse(html, url);
    return m_page.get();
}
