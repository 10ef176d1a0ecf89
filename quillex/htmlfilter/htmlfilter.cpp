/*
 * Four entry points move a text document to and from HTML, as a page at a path or as clipboard
 * HTML in an open file. Both imports end in CHTMLImporter; the clipboard one first cuts out the
 * HTML stretch and saves it to a temporary file, since the importer reads by name. Both exports
 * build a CHtmlDomTree, count its items for progress and then write it. The page goes to a
 * temporary path and is committed together with its pictures, while WriteClipboardHtml reserves a
 * blank header and returns to fill it once the offsets are known.
 */
#include "htmlfilter/htmlfilter.h"

#include "htmlfilter/htmldocumentinfo.h"
#include "htmlfilter/htmlexporttree.h"
#include "htmlfilter/htmlimporter.h"
#include "htmlfilter/htmlpicturefolder.h"

#include "general/imagetools.h"
#include "general/progresscallbacks.h"

#include <quillex/documentinfo.h>
#include <quillex/errors.h>
#include <quillex/progress.h>

#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <cstdio>
#include <utility>

namespace Quillex
{
namespace
{
// Without the dot, unlike the literals in CanReadFile, so the two forms can't be swapped.
constexpr const char16_t* htmlExtension = u"html";
constexpr const char16_t* htmExtension = u"htm";

// Called after the importer has returned, so an import that throws never gets here.
void AttachDocumentInfo(Text::ITextDocument* document)
{
    document->SetAttribute(documentInfoAttributeName, Korv::CPtr<Html::CHtmlDocumentInfo>(new Html::CHtmlDocumentInfo).Get());
}
} // namespace

Korv::CUnicodeString CHTMLFilter::GetName() const
{
    return htmlFilterName;
}

bool CHTMLFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    const Korv::CUnicodeString ext = Korv::FileSystem::GetExt(path);
    return ext.CompareNoCase(u".html") || ext.CompareNoCase(u".htm");
}

Korv::CUnicodeString CHTMLFilter::GetDisplayName() const
{
    return Korv::CMessage(u"MSG_QLX_FILTER_HTML_NAME").UnicodeStr();
}

Korv::CUnicodeString CHTMLFilter::GetDefaultExtension() const
{
    return htmlExtension;
}

void CHTMLFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(htmlExtension);
    extensions.Add(htmExtension);
}

void CHTMLFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                         Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Html::CHTMLImporter(path, document, false, progress).Import();
    AttachDocumentInfo(document);
}

void CHTMLFilter::ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                                 Korv::IObject*)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    // Raises on a bad header before the temporary file is made or the document is touched.
    const Korv::CUnicodeString html = Html::ReadClipboardHtml(*file);
    // Goes with the call, also when it fails.
    Korv::CTemporaryFileName temp(u"QuarnetOffice");
    {
        // UTF-8 with its mark, which the loader reads back as the same text.
        Korv::CFile out(temp.Name(), Korv::CFile::modeCreateWrite);
        static const unsigned char bom[3] = {0xEF, 0xBB, 0xBF};
        out.Write(bom, 3);
        const std::string bytes = html.ToUtf8();
        out.Write(bytes.data(), static_cast<int>(bytes.size()));
        // The importer opens the same file by name, so it has to be complete and closed first.
        out.Close();
    }
    Html::CHTMLImporter(temp.Name(), document, true, progress).Import();
    AttachDocumentInfo(document);
}

void CHTMLFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path, IProgressCallback* progress,
                         Korv::IObject*)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // Nothing is committed until the last line, so an exception on the way skips the commit.
    Korv::CTempExportFile output(path);
    // Metafiles played into the pictures ask the run's cancel, and cost a share of one budget.
    QlxUtils::CCancelScope cancel(progress);
    const Quillex::CMetafileBudget budget;
    // The pictures wait in a folder of their own until the page is complete.
    Html::CHtmlPictureFolder pictures(output.GetTargetPath());
    // The tree keeps a plain pointer to the folder, so the folder must be declared first and
    // outlive it.
    Html::CHtmlDomTree tree(document, &pictures);
    Html::CHtmlDomTreeBuilder(document, &tree).Build();
    QlxUtils::CProgressStage stage(&cancel);
    // The count is taken from the built tree, so it has to follow Build.
    stage.CountSteps(tree.GetSubtreeSize());
    {
        Korv::CFile file(output.GetTempPath(), Korv::CFile::modeCreateWrite);
        tree.WriteToFile(&file, progress ? &stage : nullptr);
        file.Close();
    }
    pictures.CommitWithPage(output);
}

void CHTMLFilter::ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file, IProgressCallback* progress,
                               Korv::IObject*)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    // Clipboard HTML has no folder beside it: pictures without kept markup are left out.
    Html::CHtmlDomTree tree(document, nullptr);
    Html::CHtmlDomTreeBuilder(document, &tree).Build();
    QlxUtils::CProgressStage stage(progress);
    stage.CountSteps(tree.GetSubtreeSize());
    IProgressCallback* steps = progress ? &stage : nullptr;
    Html::WriteClipboardHtml(tree, *file, steps);
}

Korv::CPtr<ITextFormatFilter> CreateHtmlFilter()
{
    return Korv::CPtr<ITextFormatFilter>(new CHTMLFilter);
}
} // namespace Quillex

namespace Html
{
namespace
{
// Each line is its key, ten digits and CR LF: 22 + 20 + 26 + 24 = 92.
constexpr int clipboardHeaderSize = 92;

// Text that is no number raises the format error; -1 passes, because ReadClipboardHtml gives it a
// meaning.
int ReadOffset(const Korv::CString& data, const char* key)
{
    int value = 0;
    if (!ReadClipboardHeaderValue(data, key).Value(value))
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    return value;
}
} // namespace

void WriteClipboardHtml(CHtmlDomTree& tree, Korv::CBaseFile& file, IProgressCallback* progress)
{
    Korv::CArchive ar(&file, Korv::CArchive::store, 4096);
    const std::int64_t header = ar.GetPosition();
    const std::string placeholder(clipboardHeaderSize, ' ');
    // Holding the place now keeps every later position final: with the file at its start, the page
    // begins at 92.
    ar.Write(placeholder.data(), clipboardHeaderSize);
    const std::int64_t startHtml = ar.GetPosition();
    Quillex::CDomItem* body = tree.GetLastChild();
    // The items before the body are written whole. In an empty tree both ends are null, so the
    // loop is skipped and the check below raises.
    for (Quillex::CDomItem* item = tree.GetFirstChild(); item != body; item = item->GetNext())
        item->Write(ar, progress);
    if (!body)
        KORV_INTERNAL_ERROR();
    // The body is written in three steps, not by Write, so that the markers fall inside its tags.
    body->WriteStart(ar);
    WriteHtml(ar, u"<!--StartFragment-->\r\n");
    const std::int64_t startFragment = ar.GetPosition();
    body->WriteChildren(ar, progress);
    // Nothing opened inside the fragment may close outside it.
    tree.CloseAllRanges(ar);
    // Taken after the ranges are closed, so their end tags count as fragment, and before the end
    // marker, which does not.
    const std::int64_t endFragment = ar.GetPosition();
    WriteHtml(ar, u"<!--EndFragment-->\r\n");
    body->WriteEnd(ar);
    const std::int64_t endHtml = ar.GetPosition();
    ar.Seek(header);
    WriteClipboardHeader(ar, startHtml, endHtml, startFragment, endFragment);
    ar.Close();
}

void WriteClipboardHeader(Korv::CArchive& ar, std::int64_t startHtml, std::int64_t endHtml, std::int64_t startFragment,
                          std::int64_t endFragment)
{
    const std::int64_t header = ar.GetPosition();
    const std::pair<const char*, std::int64_t> lines[] = {
        {"StartHTML:", startHtml}, {"EndHTML:", endHtml}, {"StartFragment:", startFragment}, {"EndFragment:", endFragment}};
    for (const auto& [key, value] : lines)
    {
        char text[40];
        // Ten digits hold the largest 32-bit value, 4294967295, so the line length never varies:
        // 92 becomes 0000000092.
        const int n = std::snprintf(text, sizeof text, "%s%010u\r\n", key, static_cast<unsigned>(value & 0xFFFFFFFF));
        ar.Write(text, n);
    }
    if (ar.GetPosition() - header != clipboardHeaderSize)
        KORV_INTERNAL_ERROR();
}

Korv::CString ReadClipboardHeaderValue(const Korv::CString& data, const Korv::CString& key)
{
    const int at = data.Find(key);
    if (at < 0)
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    const int start = at + key.Length();
    int end = start;
    while (end < data.Length() && data.Str()[end] != '\r' && data.Str()[end] != '\n')
        ++end;
    // A value must be ended by CR or LF; one that runs to the end of the data counts as cut off.
    if (end == data.Length())
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    return data.Mid(start, end - start);
}

Korv::CUnicodeString ReadClipboardHtml(Korv::CBaseFile& file)
{
    const std::int64_t length = file.GetLength() - file.GetPosition();
    // The read length and the offsets are ints, so a longer stretch can't be addressed.
    if (length < 0 || length > INT32_MAX)
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    std::string bytes(static_cast<size_t>(length), '\0');
    // A short read trims the buffer to the bytes that came.
    bytes.resize(static_cast<size_t>(file.Read(bytes.data(), static_cast<int>(length))));
    // The offsets count bytes from the position the file had on entry, so the stretch is cut from
    // the bytes and only then decoded from UTF-8.
    const Korv::CString data(std::move(bytes));
    int start = ReadOffset(data, "StartHTML:");
    int end = ReadOffset(data, "EndHTML:");
    // StartHTML of -1 means that no page offsets are given, and EndHTML must then be -1 too.
    if (start == -1)
    {
        if (end != -1)
            Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
        start = ReadOffset(data, "StartFragment:");
        end = ReadOffset(data, "EndFragment:");
    }
    // Zero is refused because the header itself stands at the start; equal offsets are accepted
    // and give an empty string.
    if (start <= 0 || end < start)
        Korv::GenerateCheck(ERR_QLX_HTML_INCORRECT_CLIPBOARD_FORMAT);
    // Offsets past the data take what there is.
    return data.Mid(start, end - start).CreateUnicodeString(Korv::CP_UTF8);
}
} // namespace Html
