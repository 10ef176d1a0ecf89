/*
 * Opens, changes and saves an OpenDocument package: a zip whose parts are reached through a
 * package folder, with a manifest listing their media types. Opening goes from the zip source to
 * the "mimetype" entry and then the manifest; saving writes the manifest back as a part before the
 * parts are put into a new archive. COdfManifest keeps its entries sorted by full path, which its
 * lookups rely on. Read failures inside the package folder are reported as damaged file data,
 * those elsewhere as the file errors they are.
 */
#include "odf/odfpackage.h"

#include "general/fileprobes.h"
#include "odf/odfnamespaces.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlmarkuppreprocessor.h"
#include "oxml/package.h"
#include "oxml/packagefiles.h"

#include <quillex/errors.h>
#include <xmltools/xmlcommonimpl.h>

#include <packwell/ziparchive.h>

#include <korv/exception.h>
#include <korv/filesystem.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

namespace Odf
{
namespace
{
struct CDocumentKind
{
    const char16_t* extension;
    const char* mimeType;
};

// Indexed by the document type itself, so the rows must stay in the order of the type constants.
const CDocumentKind documentKinds[] = {
    {u"odt", "application/vnd.oasis.opendocument.text"},
    {u"odp", "application/vnd.oasis.opendocument.presentation"},
    {u"ods", "application/vnd.oasis.opendocument.spreadsheet"},
};

const CDocumentKind& Kind(int type)
{
    if (type < odfText || type > odfSpreadsheet)
        KORV_INTERNAL_ERROR();
    return documentKinds[type];
}

// "<!DOCTYPE name PUBLIC "id" "file.dtd">" with a bare file name and no internal subset: nothing
// in it can expand, and a reader that loads the DTD finds it beside the part, if anywhere.
bool IsInertDocumentType(const std::string& declaration)
{
    size_t at = 9; // after "<!DOCTYPE"
    // Demands at least one space and stops on the next character; false at the end of the text,
    // where no later step may use the position.
    auto skipSpaces = [&] {
        const size_t start = at;
        at = declaration.find_first_not_of(" \t\r\n", at);
        return at != std::string::npos && at > start;
    };
    // Takes a value in either kind of quote, closed by the same character, and leaves the position
    // just after it.
    auto literal = [&](std::string& value) {
        if (at >= declaration.size() || (declaration[at] != '"' && declaration[at] != '\''))
            return false;
        const size_t end = declaration.find(declaration[at], at + 1);
        if (end == std::string::npos)
            return false;
        value = declaration.substr(at + 1, end - at - 1);
        at = end + 1;
        return true;
    };
    // Traced on <!DOCTYPE math PUBLIC "a" "m.dtd">: the name starts at 10, PUBLIC at 15, the first
    // literal at 22 and the second at 26, which leaves the position at 33, on the closing bracket.
    if (!skipSpaces())
        return false;
    at = declaration.find_first_of(" \t\r\n", at); // the root's name
    std::string publicId, system;
    if (at == std::string::npos || !skipSpaces() || declaration.compare(at, 6, "PUBLIC") != 0)
        return false;
    at += 6;
    if (!skipSpaces() || !literal(publicId) || !skipSpaces() || !literal(system))
        return false;
    // An internal subset would put "[" here instead of ">". The system name must be a bare one:
    // "m.dtd" passes, while "dtd/m.dtd" and ".dtd" do not.
    at = declaration.find_first_not_of(" \t\r\n", at);
    return at != std::string::npos && declaration[at] == '>' && !system.empty() &&
           system.find_first_of(":/\\%&") == std::string::npos && system[0] != '.';
}

// An entry that the zip lists but cannot give is damage of the package, whenever it is read.
template <class F> void ReadingParts(const Korv::CUnicodeString& folder, F&& work)
{
    try
    {
        work();
    }
    catch (const Korv::CFileException& e)
    {
        // Only a failure on a file inside the package folder counts as bad data; for one outside
        // it, such as the archive being written, the original exception goes on.
        CheckFileData(!Korv::FileSystem::IsInsideFolder(folder, e.FileName()));
        throw;
    }
}

// Must order exactly as the comparisons in FindEntry and SetMediaType do, or the binary search
// misses entries.
bool ByFullPath(const CManifestEntry& a, const CManifestEntry& b)
{
    return a.FullPath.Std() < b.FullPath.Std();
}
} // namespace

Korv::CUnicodeString GetFileExtension(int type)
{
    return Kind(type).extension;
}

Korv::CString GetMimeType(int type)
{
    return Kind(type).mimeType;
}

Korv::CString ReadPackageMimeType(const Korv::CUnicodeString& path)
{
    try
    {
        if (!Quillex::IsZipFile(path))
            return {};
        // The stored mimetype is tried first, as it spares opening the whole package; without it,
        // the manifest's entry for "/" gives the type.
        const Korv::CString stored = Quillex::ReadOdfMimetype(path);
        if (!stored.IsEmpty())
            return stored;
        COdfPackage package(path);
        return Korv::CString(package.Manifest->GetMediaType(u"/").ToUtf8());
    }
    catch (const Korv::CMemoryException&)
    {
        // Handlers are tried in order, so these two come before the general one: running out of
        // memory or an internal error must not pass for a file of unknown type.
        throw;
    }
    catch (const Korv::CInternalError&)
    {
        throw;
    }
    catch (const Korv::CException&)
    {
        return {};
    }
}

COdfManifest::COdfManifest(const Korv::CUnicodeString& path) : Path(path)
{
    // A package without a manifest is accepted and simply has no entries.
    if (!OXml::PartFileExists(path))
        return;
    auto document = std::make_shared<OXml::COXmlFileDocument>(path, ManifestNamespaces, false);
    // Held past the constructor, because the entries keep EncryptionData elements found in this
    // document.
    m_source = document;
    const CXMLElement root = document->GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"manifest:manifest");
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        if (child.GetName() != u"manifest:file-entry")
            continue;
        CManifestEntry entry;
        entry.FullPath = child.GetRequiredValue(u"manifest:full-path");
        child.FindAttribute(u"manifest:media-type", entry.MediaType);
        entry.EncryptionData = child.FindChild(u"manifest:encryption-data");
        // The size is demanded of encrypted entries only, and Save writes it for those alone.
        if (!entry.EncryptionData.IsEmpty())
            entry.Size = child.GetRequiredIntAttribute(u"manifest:size");
        // A path listed twice is refused, so a lookup has one answer. The scan is linear because
        // the entries are not sorted until the loop ends.
        CheckFileData(std::none_of(Entries.begin(), Entries.end(),
                                   [&](const CManifestEntry& e) { return e.FullPath == entry.FullPath; }));
        Entries.Add(entry);
    }
    std::stable_sort(Entries.begin(), Entries.end(), ByFullPath);
}

COdfManifest::~COdfManifest() = default;

void COdfManifest::Save()
{
    // The old part goes first, so a manifest left without entries leaves no part behind.
    OXml::RemovePartFile(Path);
    if (Entries.IsEmpty())
        return;
    OXml::COXmlFileDocument document(Path, ManifestNamespaces, true);
    CXMLElement root = document.CreateRoot(u"manifest:manifest");
    for (const CManifestEntry& entry : Entries)
    {
        CXMLElement element = root.AddChild(u"manifest:file-entry");
        element.SetAttribute(u"manifest:full-path", entry.FullPath);
        element.SetAttribute(u"manifest:media-type", entry.MediaType);
        if (entry.EncryptionData.IsEmpty())
            continue;
        element.SetAttribute(u"manifest:size", Korv::UnicodeStr(entry.Size));
        element.AppendChild(entry.EncryptionData);
    }
    document.Save();
}

int COdfManifest::FindEntry(const Korv::CUnicodeString& fullPath) const
{
    // With "/", "content.xml" and "styles.xml", a search for the last looks at index 1, moves low
    // to 2 and returns 2. An empty list starts with high at -1 and gives -1 at once.
    int low = 0;
    int high = Entries.GetSize() - 1;
    while (low <= high)
    {
        const int middle = low + (high - low) / 2;
        const auto& key = Entries[middle].FullPath.Std();
        if (key == fullPath.Std())
            return middle;
        if (key < fullPath.Std())
            low = middle + 1;
        else
            high = middle - 1;
    }
    return -1;
}

Korv::CUnicodeString COdfManifest::GetMediaType(const Korv::CUnicodeString& fullPath) const
{
    const int index = FindEntry(fullPath);
    // An empty result means either no entry or an entry without a media type; FindEntry tells them
    // apart.
    return index < 0 ? Korv::CUnicodeString() : Entries[index].MediaType;
}

void COdfManifest::SetMediaType(const Korv::CUnicodeString& fullPath, const Korv::CUnicodeString& mediaType)
{
    if (const int index = FindEntry(fullPath); index >= 0)
    {
        Entries[index].MediaType = mediaType;
        return;
    }
    CManifestEntry entry;
    entry.FullPath = fullPath;
    entry.MediaType = mediaType;
    // Inserted at its sorted place rather than appended: "meta.xml" goes to index 2 between
    // "content.xml" and "styles.xml" when "/" comes first.
    int at = 0;
    while (at < Entries.GetSize() && Entries[at].FullPath.Std() < fullPath.Std())
        ++at;
    Entries.InsertAt(at, entry);
}

bool COdfManifest::IsEncrypted(const Korv::CUnicodeString& fullPath) const
{
    const int index = FindEntry(fullPath);
    return index >= 0 && !Entries[index].EncryptionData.IsEmpty();
}

COdfPackage::COdfPackage(const Korv::CUnicodeString& path) : m_files(std::make_unique<OXml::CPackageFiles>())
{
    Folder = m_files->GetFolder();
    const int fd = ::open(path.ToUtf8().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, errno);
    OpenSource(fd);
}

COdfPackage::COdfPackage(const void* zipBytes, size_t size) : m_files(std::make_unique<OXml::CPackageFiles>())
{
    Folder = m_files->GetFolder();
    OpenSource(OXml::MemoryDescriptor(zipBytes, size));
}

void COdfPackage::OpenSource(int fd)
{
    // The source must be open before parts can be asked for. MimeType is left alone when there is
    // no such entry.
    ReadingParts(Folder, [&] {
        m_files->OpenSource(fd, nullptr);
        if (HasFile(mimetypeEntryName))
            MimeType = ReadFile(mimetypeEntryName);
        Manifest = std::make_unique<COdfManifest>(GetFilePath(manifestEntryName));
    });
}

COdfPackage::COdfPackage() : m_files(std::make_unique<OXml::CPackageFiles>())
{
    // No source is opened and no MimeType set here; Save writes a mimetype entry only if the
    // caller has filled it in.
    Folder = m_files->GetFolder();
    Manifest = std::make_unique<COdfManifest>(GetFilePath(manifestEntryName));
}

COdfPackage::~COdfPackage() = default;

Korv::CUnicodeString COdfPackage::GetFilePath(const Korv::CUnicodeString& name) const
{
    return Korv::FileSystem::CombinePath(Folder, name);
}

bool COdfPackage::HasFile(const Korv::CUnicodeString& name) const
{
    return m_files->Exists(GetFilePath(name));
}

Korv::CString COdfPackage::ReadFile(const Korv::CUnicodeString& name) const
{
    return Korv::CString(m_files->Read(GetFilePath(name)));
}

void COdfPackage::RemoveFile(const Korv::CUnicodeString& name)
{
    m_files->Remove(GetFilePath(name));
}

Korv::CPtr<Quillex::CFileStorage> COdfPackage::KeepSource()
{
    return m_files->KeepSource();
}

void COdfPackage::DropPartsWithDocumentType()
{
    ReadingParts(Folder, [&] { DropDocumentTypeParts(); });
}

void COdfPackage::DropDocumentTypeParts()
{
    const Korv::CUnicodeString manifestPath = GetFilePath(manifestEntryName);
    for (const Korv::CUnicodeString& part : m_files->List())
    {
        if (part == manifestPath)
            continue; // read and written anew by the package itself
        const Korv::CUnicodeString name = OXml::MakePartName(Folder, part, false);
        Korv::CUnicodeString extension = Korv::FileSystem::GetExt(name);
        extension.MakeLower();
        // Either the extension, in any case, or the media type's ending marks XML, so a part with
        // an unusual name but the type "text/xml" is examined too.
        const bool xml = extension == u".xml" || extension == u".rdf" || Manifest->GetMediaType(name).Right(3) == u"xml";
        if (!xml)
            continue;
        if (const std::string declaration = OXml::FindPartDocumentType(part);
            declaration.empty() || IsInertDocumentType(declaration))
            continue;
        // The part and its manifest entry go together, or the saved manifest would list a part
        // that the archive lacks.
        m_files->Remove(part);
        if (const int index = Manifest->FindEntry(name); index >= 0)
            Manifest->Entries.RemoveAt(index);
    }
}

void COdfPackage::Save(const Korv::CUnicodeString& path)
{
    if (!Manifest)
        KORV_INTERNAL_ERROR();
    // Written before the parts are listed below, so that the archive receives the current
    // manifest.
    Manifest->Save();
    Zlib::CZipArchive archive;
    archive.Create(path);
    // OpenDocument wants this entry first and uncompressed, so that the type can be read from the
    // start of the file.
    if (!MimeType.IsEmpty())
        archive.AddData(mimetypeEntryName, MimeType, Zlib::CZipArchive::stored);
    const Korv::CUnicodeString mimetypePath = GetFilePath(mimetypeEntryName);
    ReadingParts(Folder, [&] {
        // The mimetype part is skipped even when MimeType is empty: the member, not the part,
        // decides what is written.
        for (const Korv::CUnicodeString& part : m_files->List())
            if (part != mimetypePath)
                archive.AddData(OXml::MakePartName(Folder, part, false), Korv::CString(m_files->Read(part)));
    });
    archive.Close();
}
} // namespace Odf
