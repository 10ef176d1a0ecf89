/*
 * Reads and writes documents in the native format: a plain header of magic and version, then the
 * document's archive as a zlib stream. Export and Import wrap the file for progress and pass it to
 * the two free functions, which stack an archive on a zlib file on the given file and close them
 * from the inside out. Import also takes the headerless form, which CanReadFile does not
 * recognise. Export writes to a temporary file that replaces the target only at Commit.
 */
#include "mltd/mltdfilter.h"

#include "general/fileprobes.h"
#include "general/progresscallbacks.h"

#include <quillex/errors.h>
#include <tempexportfile.h>

#include <packwell/zlibfile.h>
#include <text/document.h>

#include <korv/archive.h>

namespace Quillex
{
namespace
{
constexpr const char16_t* extension = u"mltd";
constexpr int bufferSize = 4096;
const Korv::CMessage displayName{u"MSG_QLX_FILTER_MLTD_NAME"};

// Called first in Import and Export, so a null document raises an internal error before any file
// is opened or created.
Text::ITextDocument& Require(Text::ITextDocument* document)
{
    if (!document)
        KORV_INTERNAL_ERROR();
    return *document;
}

void LoadArchive(Text::ITextDocument& document, Korv::CBaseFile& file)
{
    Korv::CArchive archive(&file, Korv::CArchive::load, bufferSize);
    document.Serialize(archive);
    archive.Close();
}
} // namespace

void WriteMonolingualDocument(Text::ITextDocument& document, Korv::CBaseFile& file)
{
    // The header goes to the file itself, ahead of the zlib stream, so CanReadFile can test the
    // magic without inflating anything.
    file.WriteDWord(mltdMagic);
    file.WriteDWord(mltdVersion);
    Zlib::CZlibFile deflated(&file, Zlib::CZlibFile::write, bufferSize);
    {
        // The archive buffers its output, so it must be closed, and gone, before the zlib stream
        // under it is ended; otherwise its last bytes would miss the stream.
        Korv::CArchive archive(&deflated, Korv::CArchive::store, bufferSize);
        document.Serialize(archive);
        archive.Close();
    }
    deflated.Close();
}

void ReadMonolingualDocument(Text::ITextDocument& document, Korv::CBaseFile& file)
{
    // No magic means the earlier form. The four bytes just read belong to its archive, hence the
    // return to offset 0.
    if (file.ReadDWord() != mltdMagic)
    {
        file.Seek(0, Korv::CBaseFile::begin);
        LoadArchive(document, file);
        return;
    }
    // The value is unsigned, so FF FF FF FF counts as a newer version and not as -1.
    if (file.ReadDWord() > mltdVersion)
        Korv::GenerateCheck(ERR_QLX_UNSUPPORTED_DOCUMENT_VERSION, file.GetFileName());
    Zlib::CZlibFile inflated(&file, Zlib::CZlibFile::read, bufferSize);
    LoadArchive(document, inflated);
    inflated.Close();
}

Korv::CUnicodeString CMonolingualDocumentFilter::GetName() const
{
    return monolingualDocumentFilterName;
}

bool CMonolingualDocumentFilter::CanReadFile(const Korv::CUnicodeString& path) const
{
    // The extension is tested first, so a file with another name is not even opened.
    if (!CanReadFileByExtension(path, this))
        return false;
    try
    {
        Korv::CFile file(path, Korv::CFile::modeRead);
        return file.ReadDWord() == mltdMagic;
    }
    catch (const Korv::CFileException&)
    {
        return false;
    }
}

Korv::CUnicodeString CMonolingualDocumentFilter::GetDisplayName() const
{
    return displayName.UnicodeStr();
}

Korv::CUnicodeString CMonolingualDocumentFilter::GetDefaultExtension() const
{
    return extension;
}

void CMonolingualDocumentFilter::GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const
{
    extensions.Add(extension);
}

void CMonolingualDocumentFilter::Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                                        IProgressCallback* progress, Korv::IObject*)
{
    Text::ITextDocument& target = Require(document);
    QlxUtils::CProgressStage stage(progress);
    Korv::CFile file(path, Korv::CFile::modeRead);
    QlxUtils::CProgressFile reported(file, stage);
    ReadMonolingualDocument(target, reported);
    file.Close();
    stage.Done();
}

void CMonolingualDocumentFilter::Export(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                                        IProgressCallback* progress, Korv::IObject*)
{
    Text::ITextDocument& source = Require(document);
    QlxUtils::CProgressStage stage(progress);
    CTempExportFile temp(path);
    {
        Korv::CFile file(temp.GetTempPath(), Korv::CFile::modeCreateNew);
        QlxUtils::CProgressFile reported(file, stage);
        WriteMonolingualDocument(source, reported);
        // Closed before Commit, so a failure while finishing the file still leaves the target
        // alone.
        file.Close();
    }
    stage.Done(); // the last word on cancel: after it the file is committed
    temp.Commit();
}

Korv::CPtr<ITextFormatFilter> CreateMonolingualDocumentFilter()
{
    return Korv::MakeObject<CMonolingualDocumentFilter>();
}
} // namespace Quillex
