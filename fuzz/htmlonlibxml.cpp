// Runs arbitrary bytes through the libxml2 HTML import's stages: decoding, the guard and the
// parse, the plain-text import in the mode the first byte picks, the style collection with the
// page's sheets, every element's computed style and kept tag; then the full import and the export
// of what it made, as a page without picture files and as clipboard HTML.
// Hostile input may only end as a damaged file or a damaged UTF-16 text file; an internal error
// or any other exception is a finding.
#include "htmlonlibxml/htmlonlibxmlexporter.h"
#include "htmlonlibxml/htmlonlibxmlfilter.h"
#include "htmlonlibxml/htmlonlibxmlimporter.h"
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "htmlonlibxml/htmlonlibxmlstorages.h"
#include "htmlonlibxml/htmlonlibxmlstylecollection.h"
#include "library/startup.h"

#include "hostileinput.h"

#include <html/markupguard.h>

#include <text/document.h>

#include <korv/archive.h>
#include <korv/file.h>

#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace
{
const char fuzzHandle = 0;

void StartOnce()
{
    static std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-htmlonlibxml", &fuzzHandle);
    if (startup->Failed())
        std::abort();
}

// Enters and leaves every element as the import walk does, without recursion.
void ComputeStyles(const HtmlOnLibxml::CHtmlItem& root, HtmlOnLibxml::CHtmlOnLibxmlStyleCollection& styles)
{
    std::vector<std::pair<HtmlOnLibxml::CHtmlItem, bool>> stack{{root, false}};
    int number = 0;
    while (!stack.empty())
    {
        auto [item, leaving] = stack.back();
        stack.pop_back();
        if (leaving)
        {
            styles.PopElementStyle();
            continue;
        }
        ++number;
        if (item.GetType() != HtmlOnLibxml::itemElement)
            continue;
        Korv::CPtr<Text::IStyle> style = styles.PushElementStyle(item, {}, {});
        Korv::CPtr<HtmlOnLibxml::CHtmlOnLibxmlTagStorage> kept(
            new HtmlOnLibxml::CHtmlOnLibxmlTagStorage(item, u"", number));
        Korv::CPtr<HtmlOnLibxml::CHtmlOnLibxmlImageTagStorage> image(
            new HtmlOnLibxml::CHtmlOnLibxmlImageTagStorage(item, u"", number, u"/nonexistent/fuzz"));
        stack.push_back({item, true});
        std::vector<HtmlOnLibxml::CHtmlItem> children;
        HtmlOnLibxml::CHtmlItem child;
        for (bool more = item.GetFirstChild(child); more; more = item.GetNextChild(child, child))
            children.push_back(child);
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back({*it, false});
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    StartOnce();
    FuzzSupport::RunOnHostileInput({&HtmlEngine::ERR_QLX_FILE_CORRUPT, &Korv::ERR_BAD_TEXT_FILE}, [&] {
        Korv::CMemoryFile file;
        file.Attach(data, static_cast<int>(size));
        Korv::CPtr<Text::ITextDocument> document =
            Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
        document->CreateBody();
        const int mode = size > 0 ? data[0] % 3 + 1 : 2;
        HtmlOnLibxml::CHtmlOnLibxmlPlainTextImporter(document.Get(), &file, 0, nullptr).Import(mode);

        HtmlOnLibxml::CHtmlDocument page;
        HtmlOnLibxml::LoadHtmlPage(file, 0, page);
        HtmlOnLibxml::CHtmlOnLibxmlStyleCollection styles(page, document.Get(), true);
        ComputeStyles(page, styles);

        file.Seek(0, Korv::CBaseFile::begin);
        HtmlOnLibxml::CHtmlOnLibxmlImporter(document.Get(), &file, 0, nullptr).Import(nullptr);
        Korv::CMemoryFile out(1024);
        {
            Korv::CArchive ar(&out, Korv::CArchive::store, 4096);
            HtmlOnLibxml::CHtmlOnLibxmlExporter(document.Get(), ar, nullptr, false, nullptr).Run();
            ar.Close();
        }
        Korv::CMemoryFile clip(1024);
        Quillex::CHtmlOnLibxmlFilter().ExportToFile(document.Get(), &clip, nullptr, nullptr);
    });
    return 0;
}
