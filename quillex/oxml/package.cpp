/*
 * Opens, edits and saves a package whose parts live under a folder path handled by m_files, and
 * finds the main content type of a file before it is opened as a package. Each constructor sets up
 * m_files and m_folder first, then the content types and package relationships, which stay in
 * memory until something saves them. A save first takes out document type declarations, then
 * writes either a zip or the flat form. A zip with a source archive is written as changes against
 * it; without one, each part is added anew. File errors under m_folder are turned into a
 * damaged-file error where CheckPartFileError is called.
 */
#include "oxml/package.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/xmlpackage.h"

#include "general/fileprobes.h"
#include "general/progresscallbacks.h"

#include <korv/file.h>
#include <korv/filesystem.h>
#include <packwell/entryname.h>
#include <packwell/limits.h>
#include <packwell/ziparchive.h>
#include <quillex/errors.h>
#include <tempexportfile.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

namespace FS = Korv::FileSystem;

namespace OXml
{
namespace
{
// File errors that the parts of a package meet only through what the package holds; a full disk,
// an I/O error or too many open files say something true about the machine and stay.
bool IsPartFileDamage(const Korv::CUnicodeString& folder, const Korv::CFileException& e)
{
    using Kind = Korv::CFileException;
    // These kinds count as damage only when the file named lies inside the package's folder. The
    // same kind for the user's own source or target path, or with an empty folder, answers false
    // and stays an ordinary file error.
    switch (e.Kind())
    {
    case Kind::generic:
    case Kind::fileNotFound:
    case Kind::badPath:
    case Kind::accessDenied:
    case Kind::invalidFile:
    case Kind::badSeek:
    case Kind::endOfFile:
    case Kind::alreadyExists:
        return !folder.IsEmpty() && FS::IsInsideFolder(folder, e.FileName());
    default:
        return false;
    }
}

// The folder holding the file, without its closing slash.
Korv::CUnicodeString ParentFolder(const Korv::CUnicodeString& path)
{
    // The closing slash has to go because IsRelationshipsFile asks for the folder's own name:
    // "/p/_rels/a.rels" gives "/p/_rels", whose last name is "_rels".
    const Korv::CUnicodeString folder = FS::GetDrivePath(path);
    return folder.Right(1) == u"/" ? folder.Left(folder.Length() - 1) : folder;
}

// "X/_rels/name.rels" holds the relationships of "X/name".
bool IsRelationshipsFile(const Korv::CUnicodeString& path)
{
    // Both halves must hold: "word/_rels/document.xml.rels" qualifies, "word/document.xml.rels"
    // does not. The package's own "_rels/.rels" qualifies too, so a caller that treats it
    // differently must exclude it.
    return FS::GetNameExt(ParentFolder(path)) == u"_rels" && FS::GetNameExt(path).Right(5) == u".rels";
}
} // namespace

bool IsXmlPart(const Korv::CUnicodeString& path, const CContentTypes& types)
{
    // The extension is compared in lower case, so "A.XML" counts. The content type is asked for
    // only when the extension settles nothing; its last three letters cover both "application/xml"
    // and types ending in "+xml", compared with case.
    Korv::CUnicodeString extension = FS::GetExt(path);
    extension.MakeLower();
    if (extension == u".xml" || extension == u".rels" || extension == u".vml")
        return true;
    return types.GetPartContentType(path).Right(3) == u"xml";
}

// A descriptor over a copy of the bytes that lives in memory only, never on disk.
int MemoryDescriptor(const void* data, size_t size)
{
    // The caller owns the descriptor returned. Its offset stands behind the last byte written, not
    // at 0, and a size of 0 gives an empty file.
    const int fd = ::memfd_create("package", MFD_CLOEXEC);
    if (fd < 0)
        Korv::ThrowFileException(Korv::CFileException::KindFromErrno(errno), u"package", errno);
    const char* at = static_cast<const char*>(data);
    // A write may take fewer bytes than asked: with 10 left and 6 taken, the next round starts 6
    // further on with 4 left. An interrupted write is simply tried again.
    for (size_t left = size; left > 0;)
    {
        const ssize_t n = ::write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
        {
            // The error is kept before close, which may overwrite errno. A write that returns 0
            // sets no errno, so EIO stands in for it.
            const int err = n < 0 ? errno : EIO;
            ::close(fd);
            if (err == ENOMEM)
                Korv::ThrowMemoryException();
            Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), u"package", err);
        }
        at += n;
        left -= static_cast<size_t>(n);
    }
    return fd;
}

CPackage::CPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
{
    if (kind != zipKind && kind != flatKind)
        KORV_INTERNAL_ERROR();
    m_files = std::make_unique<CPackageFiles>();
    m_folder = m_files->GetFolder();
    try
    {
        Open(path, kind, progress);
    }
    catch (const Korv::CFileException& e)
    {
        // Throws the damaged-file error when the fault lies in a part; otherwise it returns, and
        // the bare throw passes on the original exception.
        CheckPartFileError(e);
        throw;
    }
}

CPackage::CPackage(const void* zipBytes, size_t size, IProgressCallback* progress)
{
    m_files = std::make_unique<CPackageFiles>();
    m_folder = m_files->GetFolder();
    try
    {
        // The source must be open before the next two lines, since both objects look for their
        // parts in m_folder.
        m_files->OpenSource(MemoryDescriptor(zipBytes, size), progress);
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
        m_packageRelationships = std::make_unique<CRelationships>(m_folder, CRelationships::packageLevel);
    }
    catch (const Korv::CFileException& e)
    {
        CheckPartFileError(e);
        throw;
    }
}

void CPackage::RemovePart(const Korv::CUnicodeString& path)
{
    RemovePartFile(path);
    // Only the package-level relationships are searched here. Both this change and the next are
    // made in the objects held in memory and reach their parts with SaveParts.
    GetPackageRelationships().RemoveRelationshipsTo(path);
    GetContentTypes().RemovePartContentType(path);
}

void CPackage::CheckPartFileError(const Korv::CFileException& e) const
{
    CheckFileData(!IsPartFileDamage(e));
}

bool CPackage::IsPartFileDamage(const Korv::CFileException& e) const
{
    // The qualifier is needed: without it the name finds this one-argument member, which hides the
    // function of the namespace.
    return OXml::IsPartFileDamage(m_folder, e);
}

CPackage::CPackage()
{
    m_files = std::make_unique<CPackageFiles>();
    m_folder = m_files->GetFolder();
    m_contentTypes = std::make_unique<CContentTypes>(m_folder);
    m_packageRelationships = std::make_unique<CRelationships>(m_folder, CRelationships::packageLevel);
}

void CPackage::Open(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
{
    if (kind == zipKind)
    {
        // A named object, so that it outlives the open call below. The error names the caller's
        // path rather than the one actually opened.
        const Quillex::CReadablePath readable(path);
        const int fd = ::open(readable.GetPath().ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, errno);
        m_files->OpenSource(fd, progress);
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
    }
    else
    {
        // The order is the reverse of the zip branch: the extractor is given this object by
        // reference while it reads the parts, so it has to exist first.
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
        ExtractFlatPackage(new CXmlPackageExtractor(path, m_folder, *m_contentTypes));
        // The extraction is given no callback, so the stage is reported as finished in one step.
        QlxUtils::CProgressStage(progress).Done();
    }
    // Comes last for both forms, because "_rels/.rels" can be found only once the source is open
    // or the parts are extracted.
    m_packageRelationships = std::make_unique<CRelationships>(m_folder, CRelationships::packageLevel);
}

CPackage::~CPackage() = default;

CContentTypes& CPackage::GetContentTypes() const
{
    // Null until construction has reached the content types, so a call from earlier code stops
    // here. Though the method is const, the caller gets an object it may change.
    if (!m_contentTypes)
        KORV_INTERNAL_ERROR();
    return *m_contentTypes;
}

CRelationships& CPackage::GetPackageRelationships() const
{
    if (!m_packageRelationships)
        KORV_INTERNAL_ERROR();
    return *m_packageRelationships;
}

void CPackage::SaveParts()
{
    GetContentTypes().Save();
    GetPackageRelationships().Save();
}

Korv::CUnicodeString CPackage::GetProgId() const
{
    return {};
}

void CPackage::Save(const Korv::CUnicodeString& target, int kind, IProgressCallback* progress)
{
    if (kind != zipKind && kind != flatKind)
        KORV_INTERNAL_ERROR();
    try
    {
        // Runs for both forms and changes the open package itself, not just the file written:
        // parts dropped here are gone for later reads as well.
        DropDocumentTypeParts();
    }
    catch (const Korv::CFileException& e)
    {
        CheckPartFileError(e);
        throw;
    }
    if (kind == zipKind)
    {
        SaveZip(target, progress); // the zip writer puts it in the target's place itself
        return;
    }
    CTempExportFile output(target);
    // The flat form has no place for bytes that could not be read.
    CheckFileData(!m_files->HasFailedParts());
    try
    {
        WriteFlatPackage(m_folder, output.GetTempPath(), GetContentTypes(), GetProgId(), progress);
    }
    catch (const Korv::CFileException& e)
    {
        CheckPartFileError(e);
        throw;
    }
    // Reached only when the whole file is written; an exception above skips it and the target
    // stays as it was.
    output.Commit();
}

// Works in two passes. The first sorts out the parts that hold a declaration and removes those
// that are neither content types nor relationships; the second takes out whatever still names a
// removed part. Paths are put in canonical form on both sides, since the set compares them as
// plain strings.
void CPackage::DropDocumentTypeParts()
{
    const Korv::CUnicodeString contentTypesPath = FS::CanonicalizePath(FS::MergePath(m_folder, u"[Content_Types].xml"));
    const Korv::CUnicodeString packageRelationshipsPath = FS::CanonicalizePath(FS::MergePath(m_folder, u"_rels/.rels"));
    std::set<Korv::CUnicodeString> dropped;
    std::vector<Korv::CUnicodeString> relationshipFiles;
    bool contentTypesDeclared = false;
    for (const Korv::CUnicodeString& part : m_files->List())
    {
        const Korv::CUnicodeString path = FS::CanonicalizePath(part);
        const bool relationships = IsRelationshipsFile(path);
        // Collected before the declaration test, because a relationships file without one may
        // still name a dropped part. The package's own is left out, as its records are held in
        // memory and handled at the end.
        if (relationships && path != packageRelationshipsPath)
            relationshipFiles.push_back(path);
        // The cheap test comes first, so parts that no reader takes for XML are not searched for a
        // declaration.
        if (!IsXmlPart(path, GetContentTypes()) || FindPartDocumentType(path).empty())
            continue;
        if (path == contentTypesPath)
            contentTypesDeclared = true; // held in memory, written anew below
        else if (relationships)
            COXmlFileDocument(path, RelationshipsNamespaces, false).Save(); // loading keeps no declaration
        else
        {
            m_files->Remove(path);
            dropped.insert(path);
        }
    }
    // With no part gone, no relationship or override needs mending; only a declaration in the
    // content types still calls for a new copy.
    if (dropped.empty())
    {
        if (contentTypesDeclared)
            GetContentTypes().Save();
        return;
    }
    // An external target names something outside the package, so it is never matched against the
    // dropped paths.
    auto named = [&](const CRelationship& record) {
        return !record.external && !record.Target.IsEmpty() && dropped.contains(FS::CanonicalizePath(record.Target));
    };
    for (const Korv::CUnicodeString& file : relationshipFiles)
    {
        // Finds the part the file belongs to: "/p/word/_rels/document.xml.rels" has the parent
        // "/p/word/_rels", which lies in "/p/word/", and the name less its five last characters is
        // "document.xml", giving "/p/word/document.xml".
        const Korv::CUnicodeString name = FS::GetNameExt(file);
        const Korv::CUnicodeString source =
            FS::MergePath(FS::GetDrivePath(ParentFolder(file)), name.Left(name.Length() - 5));
        if (dropped.contains(FS::CanonicalizePath(source)))
        {
            m_files->Remove(file); // the relationships of a part that went
            continue;
        }
        CRelationships relationships(source, CRelationships::partLevel, m_folder);
        // Saved only when a record went, so the other relationships files are not rewritten.
        if (relationships.RemoveRelationships(named) > 0)
            relationships.Save();
    }
    // The package's own are held in memory; a save writes them only when they changed.
    GetPackageRelationships().RemoveRelationships(named);
    GetPackageRelationships().Save();
    for (const Korv::CUnicodeString& path : dropped)
        GetContentTypes().RemovePartContentType(path);
    // Also covers a declaration found in the content types themselves, so contentTypesDeclared
    // needs no test on this path.
    GetContentTypes().Save();
}

void CPackage::AddParts(Zlib::CZipArchive& archive, QlxUtils::CProgressStage& write)
{
    const std::vector<Korv::CUnicodeString> parts = m_files->List();
    for (size_t i = 0; i < parts.size(); ++i)
    {
        // The total is twice the number of parts, so that adding them fills only the first half:
        // four parts report 0, 1, 2 and 3 of 8. Closing the archive reports the rest.
        write.Report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(parts.size()) * 2);
        archive.AddData(MakePartName(m_folder, parts[i], false), ReadPartFile(parts[i]));
    }
}

Korv::CPtr<Quillex::CFileStorage> CPackage::SaveZipInMemory(IProgressCallback* progress)
{
    if (m_files->HasSource())
        KORV_INTERNAL_ERROR(); // a zip source keeps its own bytes (CPackageFiles::KeepSource)
    QlxUtils::CProgressStage write(progress);
    Zlib::CZipArchive archive;
    archive.CreateInMemory(u"package");
    Korv::CPtr<Quillex::CFileStorage> kept(new Quillex::CFileStorage);
    AddParts(archive, write);
    // Maps the closing step onto the second half: 40 percent becomes 70, and 100 stays 100. The
    // callback's result is handed back so that a cancel can stop the writing.
    kept->bytes = archive.CloseToMemory([&write](int percent) { return write.ReportProgress(50 + percent / 2); });
    write.Done();
    return kept;
}

void CPackage::SaveZip(const Korv::CUnicodeString& target, IProgressCallback* progress)
{
    // Without a source there are no compressed bytes to keep, so every part is read and compressed
    // again.
    if (!m_files->HasSource())
    {
        QlxUtils::CProgressStage write(progress);
        Zlib::CZipArchive archive;
        archive.Create(target);
        AddParts(archive, write);
        // Nothing is reported after Close: the target is in place by then, too late for a cancel.
        archive.Close([&write](int percent) { return write.ReportProgress(50 + percent / 2); });
        return;
    }
    // Comparing the written parts with the source's takes a share, writing the rest. Untouched
    // entries keep their compressed bytes; changed and new parts are put, removed ones left out.
    QlxUtils::CProgressStage compare(progress, 0, 10);
    // The two stages meet at 10, so the bar does not jump back: half of the writing stands at 55
    // overall.
    QlxUtils::CProgressStage write(progress, 10, 100);
    Zlib::CZipChanges changes;
    // Must run before the copy, which takes from the list what to put and what to leave out.
    m_files->CollectChanges(changes, &compare);
    Zlib::CZipArchive::CopyWithChanges(m_files->GetSourcePath(), target, changes, Zlib::CZipLimits(),
                                       [&write](int percent) { return write.ReportProgress(percent); });
}

Korv::CUnicodeString CPackage::CreatePart(CRelationships& relationships, const Korv::CUnicodeString& name,
                                          const Korv::CUnicodeString& relationshipType,
                                          const Korv::CUnicodeString& contentType)
{
    // Comes first because it throws when the name is taken; nothing has been registered by then.
    // The name counts as taken only once the file exists, so the caller should write it before
    // creating another part of that name.
    const Korv::CUnicodeString path = PlacePart(relationships, name);
    GetContentTypes().SetPartContentType(path, contentType);
    relationships.AddRelationship(relationshipType, path);
    return path;
}

Korv::CUnicodeString CPackage::PlacePart(const CRelationships& relationships, const Korv::CUnicodeString& name)
{
    // The name comes from the calling code, so one that is not relative is a programming error,
    // while a name already taken is reported as a file error.
    if (FS::GetPathType(name) != FS::pathRelative)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString path = FS::MergePath(relationships.GetSourceFolder(), name);
    if (PartFileExists(path))
        Korv::ThrowFileException(static_cast<Korv::CFileException::TType>(15), path, EEXIST);
    return path;
}

// Returns the name still relative to the source part's folder, as CreatePart expects it. Nothing
// is reserved: until the file is written, a second call gives the same answer.
Korv::CUnicodeString CPackage::FindFreePartName(const CRelationships& relationships, const Korv::CUnicodeString& name)
{
    if (FS::GetPathType(name) != FS::pathRelative)
        KORV_INTERNAL_ERROR();
    const int dot = name.ReverseFind(u'.');
    const int slash = name.ReverseFind(u'/');
    // A dot counts only behind the last slash: "media/image.png" splits at 11 and gives
    // "media/image1.png", while "a.b/item" has no extension and gives "a.b/item1".
    const int split = dot > slash ? dot : name.Length();
    // A package holds at most as many files as its archive has entries, so a free name comes soon.
    for (long long n = 0;; ++n)
    {
        const Korv::CUnicodeString candidate =
            n == 0 ? name : name.Left(split) + Korv::CUnicodeString::FromUtf8(std::to_string(n)) + name.Mid(split);
        if (!PartFileExists(FS::MergePath(relationships.GetSourceFolder(), candidate)))
            return candidate;
        // Ends the loop should every candidate be taken; it is tested only after a failed try.
        if (n > Zlib::Limits::maxZipEntries)
            KORV_INTERNAL_ERROR();
    }
}
} // namespace OXml

namespace
{
// Looked up only to tell a Strict package from a file that is no package; its target is not read.
constexpr const char16_t* strictOfficeDocumentRelationshipType =
    u"http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument";
}

bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    // Optional, so that the archive can be opened inside the try block and still be used after it.
    std::optional<Zlib::CZipArchive> opened;
    try
    {
        opened.emplace(Quillex::CReadablePath(path).GetPath(), Zlib::CZipArchive::openRead);
    }
    catch (const Zlib::CZipArchiveException& e)
    {
        // A zip archive over the entry limit is refused whatever it holds, which is more than "no
        // package". One that cannot be listed at all may still be another kind of zip (readers
        // that need no directory look at it next).
        if (e.Param(2) == Zlib::tooManyEntriesReason)
            throw;
        return false;
    }
    catch (const Korv::CMemoryException&)
    {
        // Caught ahead of the general handler, so that running out of memory is not answered as
        // "no package".
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
    Zlib::CZipArchive& archive = *opened;
    const Korv::CUnicodeString relsName = u"_rels/.rels", typesName = u"[Content_Types].xml";
    int rels = 0, types = 0;
    bool relsEntry = false, typesEntry = false;
    Korv::CArray<Korv::CUnicodeString> names;
    archive.GetContents(names);
    for (int i = 0; i < names.GetSize(); ++i)
    {
        if (names[i].EndsWith(u"/"))
            continue;
        Korv::CUnicodeString name = names[i];
        // The exact names are noted before backslashes are replaced, the counts taken after. An
        // archive with both "_rels/.rels" and "_rels\.rels" therefore counts two and is refused as
        // damaged.
        relsEntry |= name == relsName;
        typesEntry |= name == typesName;
        name.Replace(u"\\", u"/");
        rels += name == relsName;
        types += name == typesName;
    }
    // Two of either leave the package's main part in doubt: the package is damaged.
    CheckFileData(rels <= 1 && types <= 1);
    // The exact entry is required because the part is extracted by that name below; an archive
    // holding only "_rels\.rels" has a count of one but answers false.
    if (rels == 0 || types == 0 || !relsEntry)
        return false;
    bool strict = false;
    try
    {
        // The two parts are read into a package of their own, never onto the disk.
        OXml::CPackageFiles files;
        // Written before the relationships object is made, which looks for the part in this
        // folder.
        files.Write(FS::MergePath(files.GetFolder(), relsName), archive.ExtractToMemory(relsName).Std());
        const OXml::CRelationships relationships(files.GetFolder(), OXml::CRelationships::packageLevel);
        const Korv::CUnicodeString target = relationships.FindTargetByType(OXml::OfficeDocumentRelationshipType);
        if (target.IsEmpty())
        {
            // A Strict package names its main part by the Strict relationship type.
            strict = !relationships.FindTargetByType(strictOfficeDocumentRelationshipType).IsEmpty();
        }
        else
        {
            if (typesEntry)
                files.Write(FS::MergePath(files.GetFolder(), typesName), archive.ExtractToMemory(typesName).Std());
            // The only place contentType is set, so every answer of false leaves the caller's
            // string untouched.
            contentType = OXml::CContentTypes(files.GetFolder()).GetRequiredPartContentType(target);
            return true;
        }
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        // A part that cannot be read, or a main part without a content type, means "no package"
        // here and not an error.
        return false;
    }
    // Raised outside the try block, whose general handler would turn it into a plain false.
    if (strict)
        Korv::GenerateCheck(Quillex::ERR_QLX_STRICT_OOXML_UNSUPPORTED);
    return false;
}

bool GetFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    // Assigned in either case: unlike the zip function, this one leaves the string empty when
    // nothing is found.
    contentType = OXml::DetectFlatPackageMainContentType(path);
    return !contentType.IsEmpty();
}
