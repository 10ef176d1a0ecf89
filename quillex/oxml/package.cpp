#include "oxml/package.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/xmlpackage.h"

#include "general/fileprobes.h"
#include "general/simplepackage.h"

#include <korv/filesystem.h>
#include <korv/tempfile.h>
#include <packwell/entryname.h>
#include <packwell/ziparchive.h>
#include <quillex/errors.h>
#include <tempexportfile.h>

#include <fcntl.h>
#include <unistd.h>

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
                                                      const Korv::CUnicodeString& folder)
{
    Zlib::CZipArchive archive(path, Zlib::CZipArchive::openReadShared);
    std::vector<CPackage::CSourceEntry> entries;
    const int count = archive.GetEntryCount();
    for (int i = 0; i < count; ++i)
    {
        const Zlib::CZipEntryInfo info = archive.GetEntryInfo(i);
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
            entry.state = CPackage::CSourceEntry::folder;
            FS::MakeDir(entry.path, true);
            entries.push_back(entry);
            continue;
        }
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
        entries.push_back(entry);
    }
    archive.Close();
    return entries;
}

CPackage::CPackage(const Korv::CUnicodeString& path, int kind)
{
    if (kind != zipKind && kind != flatKind)
        KORV_INTERNAL_ERROR();
    m_temporaryFolder = std::make_unique<Korv::CTemporaryFolder>(FS::GetNameExt(path));
    try
    {
        m_folder = m_temporaryFolder->Path();
        Open(path, kind);
    }
    catch (...)
    {
        DeleteFolder();
        throw;
    }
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

void CPackage::Open(const Korv::CUnicodeString& path, int kind)
{
    if (kind == zipKind)
    {
        const Quillex::CReadablePath readable(path);
        m_sourceHandle = ::open(readable.GetPath().ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
        if (m_sourceHandle < 0)
            Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, errno);
        m_sourceEntries = ExtractZipPackage(HandlePath(m_sourceHandle), m_folder);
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

void CPackage::Save(const Korv::CUnicodeString& target, int kind)
{
    if (kind != zipKind && kind != flatKind)
        KORV_INTERNAL_ERROR();
    const Korv::CUnicodeString full = FS::MakeFullPath(target);
    FS::MakeDir(FS::GetDrivePath(full), true);
    CTempExportFile output(full);
    if (kind == zipKind)
        SaveZip(output.GetTempPath());
    else
    {
        // The flat form has no place for bytes that could not be unpacked.
        for (const CSourceEntry& entry : m_sourceEntries)
            CheckFileData(entry.state != CSourceEntry::failed || FS::AccessFile(entry.path));
        WriteFlatPackage(m_folder, output.GetTempPath(), GetContentTypes(), GetProgId());
    }
    output.Commit();
}

void CPackage::SaveZip(const Korv::CUnicodeString& target) const
{
    const Korv::CArray<Korv::CUnicodeString> files =
        FS::GetFilesInDirEx(m_folder, u"*", FS::filesFlag | FS::recursiveFlag);
    if (m_sourceHandle < 0)
    {
        Zlib::CZipArchive archive;
        archive.Create(target);
        archive.AddTree(m_folder, u"*", Zlib::CZipArchive::Root(),
                        Zlib::CZipArchive::treeFiles | Zlib::CZipArchive::treeRecursive);
        archive.Close();
        return;
    }
    // Untouched entries keep their compressed bytes; changed and new files are put, vanished
    // ones left out.
    Zlib::CZipArchive source(HandlePath(m_sourceHandle), Zlib::CZipArchive::openReadShared);
    Zlib::CZipChanges changes;
    std::set<Korv::CUnicodeString> covered;
    for (int i = 0; i < static_cast<int>(m_sourceEntries.size()); ++i)
    {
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
    Zlib::CZipArchive::CopyWithChanges(HandlePath(m_sourceHandle), target, changes);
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
} // namespace OXml

bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    try
    {
        Quillex::CSimplePackage package(path);
        bool rels = false;
        bool types = false;
        for (int i = 0; i < package.GetEntries().GetSize(); ++i)
        {
            const Korv::CUnicodeString name = package.NormalizeEntryName(package.GetEntries()[i]);
            rels = rels || name == u"_rels/.rels";
            types = types || name == u"[Content_Types].xml";
        }
        if (!rels || !types)
            return false;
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
