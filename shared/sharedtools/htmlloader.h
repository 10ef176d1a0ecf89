// The host of one loaded HTML page: the file's text in its detected code page, parsed by the
// HTML engine stand-in. Nothing the page names is fetched and no script runs.
#pragma once

#include <html/htmlpage.h>

#include <korv/string.h>

#include <functional>
#include <memory>

class CHtmlHolder
{
public:
    CHtmlHolder() = default;
    CHtmlHolder(const CHtmlHolder&) = delete;
    CHtmlHolder& operator=(const CHtmlHolder&) = delete;

    // Reads the file in its code page (DetectFileCodePage: mark, a declaration the bytes bear out,
    // statistics with the HTML flag) and loads it; the page's URL is the file's own file: URL.
    // Replaces a page loaded before. The poll goes to the parse (see HtmlEngine::CPage::Parse).
    const HtmlEngine::CPage* LoadHtmlFile(const Korv::CUnicodeString& path, const std::function<void()>& poll = {});
    // Loads text that is already decoded, with the URL its pictures resolve against.
    const HtmlEngine::CPage* LoadHtmlText(const Korv::CUnicodeString& html, const Korv::CUnicodeString& url = {},
                                          const std::function<void()>& poll = {});
    // Null before anything is loaded.
    const HtmlEngine::CPage* GetDocument() const { return m_page.get(); }

private:
    std::unique_ptr<HtmlEngine::CPage> m_page;
};

// The owning reference to one holder; releasing it releases the page, then the holder.
class CHtmlHolderRef
{
public:
    CHtmlHolderRef() : m_holder(std::make_unique<CHtmlHolder>()) {}
    const HtmlEngine::CPage* LoadHtmlFile(const Korv::CUnicodeString& path, const std::function<void()>& poll = {})
    {
        return m_holder->LoadHtmlFile(path, poll);
    }
    CHtmlHolder* operator->() const { return m_holder.get(); }

private:
    std::unique_ptr<CHtmlHolder> m_holder;
};
