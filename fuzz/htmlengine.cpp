// Runs arbitrary bytes through the HTML import's own stages: code-page detection and decoding,
// the guard and the parse, the walk's outer HTML and picture sources, and the markup import
// with the style index into a fresh document (no frames are loaded).
// Hostile input may only end as a damaged file; an internal error or any other exception is a
// finding.
#include "htmlfilter/htmlmarkupimporter.h"
#include "library/startup.h"

#include <html/markupguard.h>
#include <htmlloader.h>
#include <sharedtools.h>

#include <text/document.h>

#include <korv/file.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
const char fuzzHandle = 0;

void StartOnce()
{
    static std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-htmlengine", &fuzzHandle);
    if (startup->Failed())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    try
    {
        Korv::CMemoryFile file;
        file.Attach(data, static_cast<int>(size));
        const int codePage = DetectFileCodePage(file);
        Korv::CString bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
        CHtmlHolder holder;
        const HtmlEngine::CPage* page =
            holder.LoadHtmlText(bytes.CreateUnicodeString(codePage), u"file:///fuzz/page.html");
        for (const HtmlEngine::CElement& element : page->Elements())
        {
            if (!element.hasScope || element.depth < 3)
                page->GetOuterHtml(element.sourceIndex);
            if (element.tagName == u"IMG")
                page->GetImageHref(element.sourceIndex);
        }
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        Html::CHtmlMarkupImporter importer(page, document.Get(), u"/fuzz/page.html", nullptr);
        importer.Import();
    }
    catch (const Korv::CCheckException& e)
    {
        if (!e.Is(HtmlEngine::ERR_QLX_FILE_CORRUPT))
        {
            std::fprintf(stderr, "unexpected check error: %s\n", e.Describe().c_str());
            std::abort();
        }
    }
    catch (const Korv::CException& e)
    {
        std::fprintf(stderr, "finding: %s\n", e.Describe().c_str());
        std::abort();
    }
    return 0;
}
