#include "oxml/package.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/xmlpackage.h"

#include "general/fileprobes.h"
#include "general/progresscallbacks.h"
#include "general/simplepackage.h"

#include <korv/filesystem.h>
#include <korv/tempfile.h>
#include <packwell/entryname.h>
#include <packwell/limits.h>
#include <packwell/ziparchive.h>
#include <quillex/errors.h>
#include <tempexportfile.h>

#include <fcntl.h>
#include <algorithm>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>

namespace FS = Korv::FileSystem;

namespace OXml
{
namespace
{

// The open source archive by its descriptor, readable even after its file was removed.
Korv::CUnicodeString HandlePath(int handle)
{
    return Korv::CUnicodeString::FromUtf8("/proc/self/fd/" + std::to_string(handle));
}

// File errors that the files of a package folder meet only through what the package holds; a full
// disk, an I/O error or too many open files say something true about the machine and stay.
bool IsPartFileDamage(const Korv::CUnicodeString& folder, const Korv::CFileException& e)
{
    using Kind = Korv::CFileException;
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

bool SameBytes(Zlib::CZipArchive& source, const CPackage::CSourceEntry& entry, std::int64_t claimedSize)
{
    try
    {
        Korv::CFile file(entry.path, Korv::CFile::modeRead);
        if (file.GetLength() != claimedSize)
            return false;
        return file.ReadAll() == source.ExtractToMemory(entry.name);
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false; // written anew from the folder
    }
}
} // namespace

std::vector<CPackage::CSourceEntry> ExtractZipPackage(const Korv::CUnicodeString& path,
                                                      const Korv::CUnicodeString& folder,
                                                      IProgressCallback* progress)
{
    Zlib::CZipArchive archive(path, Zlib::CZipArchive::openReadShared);
    std::vector<CPackage::CSourceEntry> entries;
    CPartFileNames names;
    const int count = archive.GetEntryCount();
    // By the sizes the entries claim: they only weigh the steps, and a lie only skews the bar.
    QlxUtils::CProgressStage stage(progress);
    std::int64_t total = 0, done = 0;
    for (int i = 0; i < count; ++i)
        total += std::max<std::int64_t>(archive.GetEntryInfo(i).size, 0) / 1024 + 1;
    for (int i = 0; i < count; ++i)
    {
        const Zlib::CZipEntryInfo info = archive.GetEntryInfo(i);
        stage.Report(done, total);
        done += std::max<std::int64_t>(info.size, 0) / 1024 + 1;
        CPackage::CSourceEntry entry{info.name, FS::MergePath(folder, info.name), CPackage::CSourceEntry::extracted};
        if (info.isSymbolicLink || !Zlib::IsSafeEntryName(info.name) || !FS::IsInsideFolder(folder, entry.path) ||
            FS::CanonicalizePath(entry.path) == FS::CanonicalizePath(folder))
        {
            entry.state = CPackage::CSourceEntry::refused;
            entries.push_back(entry);
            continue;
        }
        if (info.isFolder)
        {
            // A folder that cannot be made (a file of its name) is no part; the entry stays.
            entry.state = CPackage::CSourceEntry::folder;
            try
            {
                FS::MakeDir(entry.path, true);
            }
            catch (const Korv::CFileException& e)
            {
                if (!IsPartFileDamage(folder, e))
                    throw;
            }
            entries.push_back(entry);
            continue;
        }
        names.Add(entry.path);
        try
        {
            archive.Extract(info.name, FS::GetDrivePath(entry.path));
        }
        catch (const Zlib::CZipArchiveException&)
        {
            // Damage or the limits: the part is missing for readers, the zip form's save keeps it.
            FS::RemoveIgnoreErrors(entry.path);
            entry.state = CPackage::CSourceEntry::failed;
        }
        catch (const Korv::CFileException& e)
        {
            // A name that cannot become a file (too long, or below another part's name, which no
            // part name may be): no part, left out as unsafe names are.
            if (!IsPartFileDamage(folder, e))
                throw;
            FS::RemoveIgnoreErrors(entry.path);
            entry.state = CPackage::CSourceEntry::refused;
        }
        entries.push_back(entry);
    }
    archive.Close();
    stage.Done();
    return entries;
}

CPackage::CPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
{
    if (kind != zipKind && kind != flatKind)
        KORV_INTERNAL_ERROR();
    m_temporaryFolder = std::make_unique<Korv::CTemporaryFolder>(FS::GetNameExt(path));
    try
    {
        m_folder = m_temporaryFolder->Path();
        Open(path, kind, progress);
    }
    catch (const Korv::CFileException& e)
    {
        const bool damage = IsPartFileDamage(m_folder, e);
        DeleteFolder();
        CheckFileData(!damage);
        throw;
    }
    catch (...)
    {
        DeleteFolder();
        throw;
    }
}

void CPackage::RemovePart(const Korv::CUnicodeString& path)
{
    FS::RemoveIgnoreErrors(path);
    GetPackageRelationships().RemoveRelationshipsTo(path);
    GetContentTypes().RemovePartContentType(path);
}

void CPackage::CheckPartFileError(const Korv::CFileException& e) const
{
    CheckFileData(!IsPartFileDamage(m_folder, e));
}

CPackage::CPackage()
{
    m_temporaryFolder = std::make_unique<Korv::CTemporaryFolder>(u"tmp");
    try
    {
        m_folder = m_temporaryFolder->Path();
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
        m_packageRelationships = std::make_unique<CRelationships>(m_folder, CRelationships::packageLevel);
    }
    catch (...)
    {
        DeleteFolder();
        throw;
    }
}

void CPackage::Open(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress)
{
    if (kind == zipKind)
    {
        const Quillex::CReadablePath readable(path);
        m_sourceHandle = ::open(readable.GetPath().ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
        if (m_sourceHandle < 0)
            Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, errno);
        m_sourceEntries = ExtractZipPackage(HandlePath(m_sourceHandle), m_folder, progress);
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
    }
    else
    {
        m_contentTypes = std::make_unique<CContentTypes>(m_folder);
        ExtractFlatPackage(new CXmlPackageExtractor(path, m_folder, *m_contentTypes));
    }
    m_packageRelationships = std::make_unique<CRelationships>(m_folder, CRelationships::packageLevel);
}

CPackage::~CPackage()
{
    DeleteFolder();
}

void CPackage::DeleteFolder() noexcept
{
    if (m_sourceHandle >= 0)
        ::close(m_sourceHandle);
    m_sourceHandle = -1;
    m_temporaryFolder.reset();
}

CContentTypes& CPackage::GetContentTypes() const
{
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
    if (kind == zipKind)
    {
        SaveZip(target, progress); // the zip writer puts it in the target's place itself
        return;
    }
    CTempExportFile output(target);
    // The flat form has no place for bytes that could not be unpacked.
    for (const CSourceEntry& entry : m_sourceEntries)
        CheckFileData(entry.state != CSourceEntry::failed || FS::AccessFile(entry.path));
    WriteFlatPackage(m_folder, output.GetTempPath(), GetContentTypes(), GetProgId());
    QlxUtils::CProgressStage(progress).Done();
    output.Commit();
}

void CPackage::SaveZip(const Korv::CUnicodeString& target, IProgressCallback* progress) const
{
    const Korv::CArray<Korv::CUnicodeString> files =
        FS::GetFilesInDirEx(m_folder, u"*", FS::filesFlag | FS::recursiveFlag);
    if (m_sourceHandle < 0)
    {
        QlxUtils::CProgressStage write(progress);
        Zlib::CZipArchive archive;
        archive.Create(target);
        archive.AddTree(m_folder, u"*", Zlib::CZipArchive::Root(),
                        Zlib::CZipArchive::treeFiles | Zlib::CZipArchive::treeRecursive);
        // Nothing is reported after Close: the target is in place by then, too late for a cancel.
        archive.Close([&write](int percent) { return write.ReportProgress(percent); });
        return;
    }
    // Comparing the unpacked parts with the source's takes a share, writing the rest.
    QlxUtils::CProgressStage compare(progress, 0, 30);
    QlxUtils::CProgressStage write(progress, 30, 100);
    // Untouched entries keep their compressed bytes; changed and new files are put, vanished
    // ones left out.
    Zlib::CZipArchive source(HandlePath(m_sourceHandle), Zlib::CZipArchive::openReadShared);
    Zlib::CZipChanges changes;
    std::set<Korv::CUnicodeString> covered;
    for (int i = 0; i < static_cast<int>(m_sourceEntries.size()); ++i)
    {
        compare.Report(i, static_cast<std::int64_t>(m_sourceEntries.size()));
        const CSourceEntry& entry = m_sourceEntries[static_cast<size_t>(i)];
        const Korv::CUnicodeString key = FS::CanonicalizePath(entry.path);
        switch (entry.state)
        {
        case CSourceEntry::refused:
            changes.Remove(entry.name);
            break;
        case CSourceEntry::folder:
            break;
        case CSourceEntry::failed:
            if (FS::AccessFile(entry.path))
                changes.PutFile(entry.name, entry.path);
            covered.insert(key);
            break;
        case CSourceEntry::extracted:
            if (covered.contains(key))
                changes.Remove(entry.name); // a repeated name: the folder has one file for both
            else if (!FS::AccessFile(entry.path))
                changes.Remove(entry.name);
            else if (!SameBytes(source, entry, source.GetEntryInfo(i).size))
                changes.PutFile(entry.name, entry.path);
            covered.insert(key);
            break;
        }
    }
    source.Close();
    for (int i = 0; i < files.GetSize(); ++i)
        if (!covered.contains(FS::CanonicalizePath(files[i])))
            changes.PutFile(MakePartName(m_folder, files[i], false), files[i]);
    compare.Done();
    Zlib::CZipArchive::CopyWithChanges(HandlePath(m_sourceHandle), target, changes, Zlib::CZipLimits(),
                                       [&write](int percent) { return write.ReportProgress(percent); });
}

Korv::CUnicodeString CPackage::CreatePart(CRelationships& relationships, const Korv::CUnicodeString& name,
                                          const Korv::CUnicodeString& relationshipType,
                                          const Korv::CUnicodeString& contentType)
{
    const Korv::CUnicodeString path = PlacePart(relationships, name);
    GetContentTypes().SetPartContentType(path, contentType);
    relationships.AddRelationship(relationshipType, path);
    return path;
}

Korv::CUnicodeString CPackage::PlacePart(const CRelationships& relationships, const Korv::CUnicodeString& name)
{
    if (FS::GetPathType(name) != FS::pathRelative)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString path = FS::MergePath(relationships.GetSourceFolder(), name);
    if (FS::AccessFile(path))
        Korv::ThrowFileException(static_cast<Korv::CFileException::TType>(15), path, EEXIST);
    return path;
}

Korv::CUnicodeString CPackage::FindFreePartName(const CRelationships& relationships, const Korv::CUnicodeString& name)
{
    if (FS::GetPathType(name) != FS::pathRelative)
        KORV_INTERNAL_ERROR();
    const int dot = name.ReverseFind(u'.');
    const int slash = name.ReverseFind(u'/');
    const int split = dot > slash ? dot : name.Length();
    // A package holds at most as many files as its archive has entries, so a free name comes soon.
    for (long long n = 0;; ++n)
    {
        const Korv::CUnicodeString candidate =
            n == 0 ? name : name.Left(split) + Korv::CUnicodeString::FromUtf8(std::to_string(n)) + name.Mid(split);
        if (!FS::AccessFile(FS::MergePath(relationships.GetSourceFolder(), candidate)))
            return candidate;
        if (n > Zlib::Limits::maxZipEntries)
            KORV_INTERNAL_ERROR();
    }
}
} // namespace OXml

bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    std::optional<Quillex::CSimplePackage> opened;
    try
    {
        opened.emplace(path);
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
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
    Quillex::CSimplePackage& package = *opened;
    int rels = 0;
    int types = 0;
    for (int i = 0; i < package.GetEntries().GetSize(); ++i)
    {
        const Korv::CUnicodeString name = package.NormalizeEntryName(package.GetEntries()[i]);
        rels += name == u"_rels/.rels";
        types += name == u"[Content_Types].xml";
    }
    // Two of either leave the package's main part in doubt: the package is damaged.
    CheckFileData(rels <= 1 && types <= 1);
    if (rels == 0 || types == 0)
        return false;
    try
    {
        package.ExtractEntry(u"_rels/.rels");
        const Korv::CUnicodeString target =
            OXml::CRelationships(package.GetTempFolder(), OXml::CRelationships::packageLevel)
                .FindTargetByType(OXml::OfficeDocumentRelationshipType);
        if (target.IsEmpty())
            return false;
        package.ExtractEntry(u"[Content_Types].xml");
        contentType = OXml::CContentTypes(package.GetTempFolder()).GetRequiredPartContentType(target);
        return true;
    }
    catch (const Korv::CMemoryException&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return false;
    }
}

bool GetFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    contentType = OXml::DetectFlatPackageMainContentType(path);
    return !contentType.IsEmpty();
}
