/*
 * Reads HTML pages and clipboard HTML into a text document and writes a document back as either,
 * leaving parsing and markup to the importer and exporter classes. A page goes to the importer
 * straight from its file, while clipboard HTML is first recoded into a memory file so that the
 * same importer can take it. Both full imports end by attaching a document info, which later finds
 * aux bodies by the name prefix of their aux strings. Page export collects its output in a
 * temporary file and a waiting picture folder and commits them together; clipboard export writes
 * its header last, over a gap left at the start.
 */
#include "htmlonlibxml/htmlonlibxmlfilter.h"

#include "htmlonlibxml/htmlonlibxmlexporter.h"
#include "htmlonlibxml/htmlonlibxmlimporter.h"
#include "htmlonlibxml/htmlonlibxmlplaintextimporter.h"
#include "htmlonlibxml/htmlonlibxmltagimporter.h"

#include "general/imagetools.h"
#include "general/progresscallbacks.h"
#include "general/storagefunctions.h"

#include <htmlfilter/htmlfilter.h>
#include <htmlfilter/htmlpicturefolder.h>
#include <htmlfilter/htmlrangedexporters.h>

#include <quillex/documentinfo.h>

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>

#include <korv/archive.h>
#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <utility>

using Korv::CUnicodeString;

namespace HtmlOnLibxml
{
namespace
{
// Bytes left free at the start of clipboard HTML for its header. The page is written behind this
// gap before the header is, so WriteClipboardHeader has to fit it exactly: a longer header would
// overwrite the start marker.
constexpr int clipboardHeaderSize = 92;

// The prefix tells this import's aux strings from others that may hang on the same block or
// position.
bool IsOwnAuxStringName(const CUnicodeString& name)
{
    return name.StartsWith(auxStringPrefix);
}

// Callers pass the body found under a name they have just been given, so a null here means that
// the list of names and the lookup disagree.
void AppendBody(Text::IAuxBody* body, Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    bodies.Add(Korv::CPtr<Text::IAuxBody>(body));
}

// The picture folder the parameters ask for, as a folder beside the page: only its last name
// counts, so that no parameter steers files into another folder ("/tmp/pics" and "../pics" give
// "pics"). Nothing usable left, or the page's own name, gives the folder named after the page
// (empty).
CUnicodeString PictureFolderName(const CUnicodeString& requested, const CUnicodeString& page)
{
    std::u16string name = requested.Std();
    // Trailing separators go first, or the cut below would leave nothing: "out/pics/" becomes
    // "out/pics" and then "pics". A lone "/" ends as the empty name, which asks for the default
    // folder.
    while (!name.empty() && (name.back() == u'/' || name.back() == u'\\'))
        name.pop_back();
    const size_t separator = name.find_last_of(u"/\\");
    if (separator != std::u16string::npos)
        name.erase(0, separator + 1);
    // "." and ".." would mean the page's folder or its parent instead of a folder beside the page,
    // and a folder cannot stand beside a file of the same name.
    const bool control =
        std::any_of(name.begin(), name.end(), [](char16_t c) { return c < 0x20 || c == 0x7F; });
    if (control || name == u"." || name == u".." || name == Korv::FileSystem::GetNameExt(page).Std())
        return {};
    return CUnicodeString(name);
}

// Called once the importer has returned, so an import that throws attaches no info.
void AttachDocumentInfo(Text::ITextDocument* document)
{
    document->SetAttribute(Quillex::documentInfoAttributeName,
                           Korv::CPtr<CHtmlOnLibxmlDocumentInfo>(new CHtmlOnLibxmlDocumentInfo).Get());
}
} // namespace

void CHtmlOnLibxmlFilterParameters::SetPictureExport(bool writePictureFiles, const CUnicodeString& pictureFolder)
{
    m_writePictureFiles = writePictureFiles;
    m_pictureFolder = pictureFolder;
}

// The folder is handed out even when the result is false; the result alone says whether picture
// files are wanted.
bool CHtmlOnLibxmlFilterParameters::GetPictureExport(CUnicodeString& pictureFolder) const
{
    pictureFolder = m_pictureFolder;
    return m_writePictureFiles;
}

void CHtmlOnLibxmlDocumentInfo::GetBlockAuxBodies(Text::IBlock* block,
                                                  Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies) const
{
    if (!block)
        KORV_INTERNAL_ERROR();
    // Whatever the caller's array held is dropped, so a block without aux strings of this import
    // gives an empty array.
    bodies.RemoveAll();
    Korv::CArray<CUnicodeString> names;
    Quillex::GetAuxStringNamesIn(block, names);
    for (const CUnicodeString& name : names)
        if (IsOwnAuxStringName(name))
            AppendBody(Quillex::FindAuxStringIn(block, name), bodies);
}

void CHtmlOnLibxmlDocumentInfo::GetAnchoredAuxBodies(Text::ITextPosition* position,
                                                     Korv::CArray<Korv::CPtr<Text::IAuxBody>>& bodies,
                                                     Text::IAttributePattern*) const
{
    if (!position)
        KORV_INTERNAL_ERROR();
    bodies.RemoveAll();
    Korv::CArray<CUnicodeString> names;
    Quillex::GetAuxStringNames(position, names);
    // As for a block, but both the names and the bodies are looked up at the position.
    for (const CUnicodeString& name : names)
        if (IsOwnAuxStringName(name))
            AppendBody(Quillex::FindAuxString(position, name), bodies);
}

// The stream holds a version number and no other data from this class. Loading runs inside
// LoadOrBadArchive, so that a version that does not fit is dealt with there.
void CHtmlOnLibxmlDocumentInfo::Serialize(Korv::CArchive& ar)
{
    if (ar.IsStoring())
        ar.SerializeVersion(0);
    else
        Korv::LoadOrBadArchive(ar, [&] { ar.SerializeVersion(0); });
}

void RegisterHtmlOnLibxmlFilterClasses()
{
    Korv::RegisterClass<CHtmlOnLibxmlFilterParameters>(parametersClassName);
    Korv::RegisterClass<CHtmlOnLibxmlDocumentInfo>(documentInfoClassName);
}

// Undoes both registrations in reverse order, by C++ type instead of by class name.
void UnregisterHtmlOnLibxmlFilterClasses()
{
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlDocumentInfo));
    Korv::UnregisterCreateObjectFunction(typeid(CHtmlOnLibxmlFilterParameters));
}
} // namespace HtmlOnLibxml

namespace Quillex
{
CUnicodeString CHtmlOnLibxmlFilter::GetName() const
{
    return htmlOnLibxmlFilterName;
}

bool CHtmlOnLibxmlFilter::CanReadFile(const CUnicodeString& path) const
{
    const CUnicodeString ext = Korv::FileSystem::GetExt(path);
    return ext.CompareNoCase(u".html") || ext.CompareNoCase(u".htm");
}

CUnicodeString CHtmlOnLibxmlFilter::GetDisplayName() const
{
    return Korv::CMessage(u"MSG_QLX_FILTER_HTML_NAME").UnicodeStr();
}

CUnicodeString CHtmlOnLibxmlFilter::GetDefaultExtension() const
{
    return u"html";
}

void CHtmlOnLibxmlFilter::GetExtensions(Korv::CArray<CUnicodeString>& extensions) const
{
    extensions.Add(u"html");
    extensions.Add(u"htm");
}

void CHtmlOnLibxmlFilter::Import(Text::ITextDocument* document, const CUnicodeString& path, IProgressCallback* progress,
                                 Korv::IObject* parameters)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    Korv::CFile file(path, Korv::CFile::modeRead);
    // Null parameters and objects of another type both give null options here, which means a full
    // import.
    auto* options = dynamic_cast<IHtmlOnLibxmlFilterParameters*>(parameters);
    if (options && options->GetPlainTextMode() != 0)
    {
        // Plain paragraphs return early and so get no document info, unlike the full import below.
        HtmlOnLibxml::CHtmlOnLibxmlPlainTextImporter(document, &file, 0, progress).Import(options->GetPlainTextMode());
        return;
    }
    // Pictures are read only from the page's own folder.
    const CUnicodeString folder = Korv::FileSystem::GetDrivePath(Korv::FileSystem::CanonicalizePath(path));
    HtmlOnLibxml::CHtmlOnLibxmlImporter(document, &file, 0, progress, folder).Import(options);
    HtmlOnLibxml::AttachDocumentInfo(document);
}

void CHtmlOnLibxmlFilter::ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                                         IProgressCallback* progress, Korv::IObject* parameters)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    const CUnicodeString html = Html::ReadClipboardHtml(*file);
    // The text is already decoded, so it is written out again as UTF-16 with the low byte first,
    // behind the matching byte order mark. "A" (0x0041) becomes 41 00 and the euro sign (0x20AC)
    // becomes AC 20. Code page 1200 below names the same encoding, so the importer does not depend
    // on any charset the markup declares.
    std::string bytes{'\xFF', '\xFE'};
    bytes.reserve(2 + html.Std().size() * 2);
    for (char16_t unit : html.Std())
    {
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    Korv::CMemoryFile content(bytes.data(), static_cast<int>(bytes.size()));
    // Clipboard HTML has no folder of its own: no picture files are read.
    HtmlOnLibxml::CHtmlOnLibxmlImporter(document, &content, 1200, progress)
        .Import(dynamic_cast<IHtmlOnLibxmlFilterParameters*>(parameters));
    HtmlOnLibxml::AttachDocumentInfo(document);
}

void CHtmlOnLibxmlFilter::Export(Text::ITextDocument* document, const CUnicodeString& path, IProgressCallback* progress,
                                 Korv::IObject* parameters)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    // Without filter parameters the pictures are written, into the folder named after the page.
    bool writePictureFiles = true;
    CUnicodeString pictureFolder;
    if (auto* options = dynamic_cast<IHtmlOnLibxmlFilterParameters*>(parameters))
        writePictureFiles = options->GetPictureExport(pictureFolder);
    // The page is built under a temporary path, so an export that throws does not reach the commit
    // at the end.
    Korv::CTempExportFile output(path);
    // Metafiles played into the pictures ask the run's cancel, and cost a share of one budget.
    QlxUtils::CCancelScope cancel(progress);
    const Quillex::CMetafileBudget budget;
    // The pictures wait in a folder of their own until the page is complete.
    Html::CHtmlPictureFolder pictures(output.GetTargetPath(),
                                      HtmlOnLibxml::PictureFolderName(pictureFolder, output.GetTargetPath()));
    {
        // The inner block ends the life of the archive and the file before the commit, which needs
        // the page complete and no longer open.
        Korv::CFile file(output.GetTempPath(), Korv::CFile::modeCreateWrite);
        Korv::CArchive ar(&file, Korv::CArchive::store, 4096);
        HtmlOnLibxml::CHtmlOnLibxmlExporter(document, ar, progress ? &cancel : nullptr, writePictureFiles,
                                            writePictureFiles ? &pictures : nullptr)
            .Run();
        // The archive buffers its output, so it is closed while the file under it is still open;
        // the other order would lose the last bytes.
        ar.Close();
        file.Close();
    }
    pictures.CommitWithPage(output);
}

void CHtmlOnLibxmlFilter::ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                                       IProgressCallback* progress, Korv::IObject*)
{
    if (!document || !file)
        KORV_INTERNAL_ERROR();
    Korv::CArchive ar(file, Korv::CArchive::store, 4096);
    // The header is written later at position 0 and its offsets count from there, so the file has
    // to be at its start.
    if (ar.GetPosition() != 0)
        KORV_INTERNAL_ERROR();
    const std::string placeholder(HtmlOnLibxml::clipboardHeaderSize, ' ');
    ar.Write(placeholder.data(), HtmlOnLibxml::clipboardHeaderSize);
    // The offsets are taken as the output passes them. With one byte per character the HTML starts
    // at 92 and the fragment at 114, after the 22 bytes of the marker line. An export of 500 bytes
    // then ends the fragment at 614, and the 20 bytes of the end line bring the HTML's end to 634.
    const std::int64_t startHtml = ar.GetPosition();
    Html::WriteHtml(ar, u"<!--StartFragment-->\r\n");
    const std::int64_t startFragment = ar.GetPosition();
    // Clipboard HTML has no folder beside it: pictures get an empty src.
    HtmlOnLibxml::CHtmlOnLibxmlExporter(document, ar, progress, false, nullptr).Run();
    const std::int64_t endFragment = ar.GetPosition();
    Html::WriteHtml(ar, u"<!--EndFragment-->\r\n");
    const std::int64_t endHtml = ar.GetPosition();
    // The header can only be written now that all four offsets are known. It replaces the blanks
    // and leaves what follows them in place.
    ar.Seek(0);
    Html::WriteClipboardHeader(ar, startHtml, endHtml, startFragment, endFragment);
    // Only the archive is closed; the file belongs to the caller.
    ar.Close();
}

Korv::CPtr<ITextFormatFilter> CreateHtmlOnLibxmlFilter()
{
    return Korv::CPtr<ITextFormatFilter>(new CHtmlOnLibxmlFilter);
}
} // namespace Quillex
