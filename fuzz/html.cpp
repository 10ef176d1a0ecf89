// Imports arbitrary bytes as an HTML page through the whole HTML filter (code page, parse, markup
// import, frames, document information), exports the document again as a page with its pictures
// and as clipboard HTML, and reads the preview and the bytes as clipboard HTML. Refusing the input
// (a check or file error) is the only acceptable failure: an internal error or any other exception
// aborts, so the fuzzer reports it.
#include "docximport.h"
#include "htmlfilter/htmlfilter.h"
#include "htmlfilter/htmlpreview.h"

#include <korv/filesystem.h>
#include <korv/tempfile.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace FS = Korv::FileSystem;
    return FuzzSupport::ImportAndPreview(
        data, size,
        [](Text::ITextDocument* document, const Korv::CUnicodeString& input) {
            Quillex::CHTMLFilter filter;
            filter.Import(document, input, nullptr, nullptr);
            const Korv::CUnicodeString page = FS::CombinePath(FS::GetDrivePath(input), u"page.html");
            FuzzSupport::RefusalOnly([&] { filter.Export(document, page, nullptr, nullptr); });
            // Each run starts without the pictures of the last.
            if (const Korv::CUnicodeString pictures = FS::GetPathWithoutExt(page); FS::AccessDir(pictures))
                Korv::TempFile::DeleteDir(pictures);
            Korv::CMemoryFile clip;
            filter.ExportToFile(document, &clip, nullptr, nullptr);
        },
        [](const Korv::CUnicodeString& input) {
            Quillex::ReadHtmlPreview(input, FuzzSupport::previewLength, nullptr);
            Korv::CFile clip(input, Korv::CFile::modeRead);
            const auto pasted = Korv::CreateObject<Text::ITextDocument>(Text::textDocumentClassName);
            Quillex::CHTMLFilter().ImportFromFile(pasted.Get(), &clip, nullptr, nullptr);
        });
}
