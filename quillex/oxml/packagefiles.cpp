/*
 * Keeps the parts of a zip package reachable under made-up paths, so that callers use them as if
 * they were files. The free functions at the end look up the package that owns a path through
 * FindPackageFiles and turn to the disk when there is none. OpenSource gives each zip entry a
 * state and links the usable ones to m_parts by canonical path; a read inflates its entry on
 * demand, and a write replaces the bytes in memory. For a save, CollectChanges compares m_entries
 * with m_parts. The registry of folders is shared between threads under its lock.
 */
#include "oxml/packagefiles.h"

#include "oxml/oxmlcommon.h"

#include <quillex/progress.h>

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <packwell/entryname.h>
#include <xmltools/xmlcommonimpl.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <climits>
#include <mutex>
#include <set>
#include <unistd.h>

namespace FS = Korv::FileSystem;

namespace OXml
{
std::function<void(const Korv::CUnicodeString&)> CPackageFiles::inflationHook;

namespace
{
// The folders of the open packages. A package is used by one thread, but packages of several
// threads come and go together.
struct CRegistry
{
    std::mutex lock;
    // The pointers are not owned: a package enters itself in its constructor and leaves in its
    // destructor.
    std::map<Korv::CUnicodeString, CPackageFiles*> byFolder;
    // Only counts up, so the folder name of a closed package is not given out again.
    long long next = 0;
};

CRegistry& Registry()
{
    static CRegistry registry;
    return registry;
}

Korv::CUnicodeString DescriptorPath(int descriptor)
{
    return Korv::CUnicodeString::FromUtf8("/proc/self/fd/" + std::to_string(descriptor));
}

// The folders between the package's folder and the path, both left out.
std::vector<Korv::CUnicodeString> FoldersAbove(const Korv::CUnicodeString& root, const Korv::CUnicodeString& path)
{
    std::vector<Korv::CUnicodeString> out;
    // Walks up from the deepest folder. With the root "/proc/self/.package-1" (21 characters) and
    // the part xl/worksheets/sheet1.xml below it, this gives the folders xl/worksheets and xl,
    // then stops at the slash at index 21, which belongs to the root.
    for (int slash = path.ReverseFind(u'/'); slash > root.Length(); slash = path.Left(slash).ReverseFind(u'/'))
        out.push_back(path.Left(slash));
    return out;
}

[[noreturn]] void RaiseMissing(const Korv::CUnicodeString& path)
{
    Korv::ThrowFileException(Korv::CFileException::fileNotFound, path, ENOENT);
}
} // namespace

CPackageFiles::CPackageFiles()
{
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    // Below a folder that nothing can create, so no file on disk ever answers for a part.
    m_folder = Korv::CUnicodeString::FromUtf8("/proc/self/.package-" + std::to_string(++registry.next));
    registry.byFolder.emplace(m_folder, this);
}

CPackageFiles::~CPackageFiles()
{
    {
        CRegistry& registry = Registry();
        std::lock_guard<std::mutex> guard(registry.lock);
        // Leaves the registry before any member goes, so that no lookup can return a package that
        // is half destroyed.
        registry.byFolder.erase(m_folder);
    }
    // The archive was opened through the descriptor's path, so it goes before the descriptor is
    // closed.
    m_source.reset();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

Korv::CUnicodeString CPackageFiles::GetSourcePath() const
{
    if (m_descriptor < 0)
        KORV_INTERNAL_ERROR();
    return DescriptorPath(m_descriptor);
}

void CPackageFiles::OpenSource(int descriptor, IProgressCallback* progress)
{
    if (m_descriptor >= 0 || descriptor < 0)
        KORV_INTERNAL_ERROR();
    // Stored before the archive is opened: if opening raises, the destructor still closes the
    // descriptor.
    m_descriptor = descriptor;
    m_source = std::make_unique<Zlib::CZipArchive>(DescriptorPath(descriptor), Zlib::CZipArchive::openReadShared);
    const int count = m_source->GetEntryCount();
    QlxUtils::CProgressStage stage(progress);
    CPartFileNames names;
    m_entries.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        stage.Report(i, count);
        const Zlib::CZipEntryInfo info = m_source->GetEntryInfo(i);
        CEntry entry{info.name, FS::CanonicalizePath(FS::MergePath(m_folder, info.name)), CEntry::part};
        // The name is checked both as text and as the path it leads to. An entry that resolves to
        // the package's folder itself is no part either.
        if (info.isSymbolicLink || !Zlib::IsSafeEntryName(info.name) || !FS::IsInsideFolder(m_folder, entry.path) ||
            entry.path == m_folder)
            entry.state = CEntry::refused;
        else if (info.isFolder)
        {
            entry.state = CEntry::folder;
            m_folders.insert(entry.path);
        }
        else
        {
            // Comes before the check below, so an entry that is then refused still counts for
            // names that differ only in case.
            names.Add(entry.path);
            // A name below another part's, or one that a folder holds, can be no part: on disk it
            // could not be a file either.
            const std::vector<Korv::CUnicodeString> above = FoldersAbove(m_folder, entry.path);
            // If "a/b.xml" came first, "a" is in m_folders and an entry "a" is refused; if "a"
            // came first as a part, "a/b.xml" is refused because a folder above it is a part. The
            // earlier entry wins.
            const bool taken = m_folders.contains(entry.path) ||
                               std::any_of(above.begin(), above.end(),
                                           [&](const Korv::CUnicodeString& folder) { return m_parts.contains(folder); });
            if (taken)
                entry.state = CEntry::refused;
            else
            {
                m_folders.insert(above.begin(), above.end());
                m_parts[entry.path].entry = i;
            }
        }
        // Refused entries are stored too, so that an index in m_entries is also the entry's index
        // in m_source. GetSize and SameAsSource rely on that.
        m_entries.push_back(std::move(entry));
    }
    stage.Done();
}

const CPackageFiles::CPart* CPackageFiles::Find(const Korv::CUnicodeString& path) const
{
    const auto found = m_parts.find(FS::CanonicalizePath(path));
    if (found == m_parts.end())
        return nullptr;
    const CPart& part = found->second;
    // A failed entry hides its part until something is written over it; the part stays in m_parts,
    // so that CollectChanges does not take it for a removed one.
    if (!part.written && part.entry >= 0 && m_entries[static_cast<size_t>(part.entry)].state == CEntry::failed)
        return nullptr;
    return &part;
}

std::string CPackageFiles::InflateEntry(const Quillex::CFileStorage& zip, const Korv::CUnicodeString& entry)
{
    Zlib::CZipArchive archive;
    archive.OpenMemory(zip.bytes.Data(), static_cast<size_t>(zip.bytes.GetSize()), u"package");
    if (inflationHook)
        inflationHook(entry);
    return archive.ExtractToMemory(entry).Std();
}

Korv::CPtr<Quillex::CFileStorage> CPackageFiles::KeepSource()
{
    // Also covers a copy handed in through SetSourceCopy, which is returned without reading the
    // source.
    if (m_sourceCopy || m_descriptor < 0)
        return m_sourceCopy;
    Korv::CPtr<Quillex::CFileStorage> kept(new Quillex::CFileStorage);
    // Opening the path gives the file a position of its own, starting at 0, so the reads of
    // m_source are not disturbed.
    Korv::CFile source(GetSourcePath(), Korv::CFile::modeRead);
    const std::int64_t size = source.GetLength();
    // SetSize and ReadExact take an int, so the length must be checked before the casts below.
    CheckFileData(size < INT_MAX);
    kept->bytes.SetSize(static_cast<int>(size)); // one read, no growing in pieces
    source.ReadExact(kept->bytes.Data(), static_cast<int>(size));
    m_sourceCopy = kept;
    return kept;
}

bool CPackageFiles::Exists(const Korv::CUnicodeString& path) const
{
    return Find(path) != nullptr;
}

bool CPackageFiles::IsFolder(const Korv::CUnicodeString& path) const
{
    const Korv::CUnicodeString key = FS::CanonicalizePath(path);
    // Remove and Drop leave m_folders alone, so a folder of the source remains one after its last
    // part is gone, as on disk.
    if (m_folders.contains(key))
        return true;
    // Finds folders that only written parts have, since Write adds nothing to m_folders. The slash
    // is part of the key, so that for "xl" the part "xl.xml" does not count while "xl/new.xml"
    // does.
    const auto below = m_parts.lower_bound(key + u"/");
    return below != m_parts.end() && below->first.StartsWith(key + u"/");
}

std::int64_t CPackageFiles::GetSize(const Korv::CUnicodeString& path) const
{
    const CPart* part = Find(path);
    if (!part)
        RaiseMissing(path);
    if (part->written)
        return static_cast<std::int64_t>(part->bytes.size());
    // A part that was not written has an entry: only OpenSource and Write add to m_parts, and
    // Write sets the flag. A negative size in the archive counts as 0.
    return std::max<std::int64_t>(m_source->GetEntryInfo(part->entry).size, 0);
}

std::string CPackageFiles::Inflate(int entry, std::int64_t maxBytes)
{
    CEntry& source = m_entries[static_cast<size_t>(entry)];
    if (inflationHook)
        inflationHook(source.name);
    std::string bytes = std::move(m_source->ExtractToMemory(source.name, maxBytes).Std());
    // Reached only when the extraction did not raise. A read with a limit does not count as whole,
    // even if the entry is shorter than the limit, so CheckCopiedEntries inflates such an entry
    // again.
    source.readWhole |= maxBytes == INT64_MAX;
    return bytes;
}

std::string CPackageFiles::Read(const Korv::CUnicodeString& path)
{
    return ReadPrefix(path, INT64_MAX);
}

std::string CPackageFiles::ReadPrefix(const Korv::CUnicodeString& path, std::int64_t maxBytes)
{
    const CPart* part = Find(path);
    if (!part)
        RaiseMissing(path);
    // Written bytes come before the entry's, even when the entry has failed.
    if (part->written)
        return part->bytes.substr(0, static_cast<size_t>(std::min<std::int64_t>(
                                         maxBytes, static_cast<std::int64_t>(part->bytes.size()))));
    // Only archive errors mark the entry as failed. Any other exception, such as a lack of memory,
    // passes through and leaves the part readable for a later try.
    try
    {
        return Inflate(part->entry, maxBytes);
    }
    catch (const Zlib::CZipArchiveException&)
    {
        // Damage or the limits: the part is missing for readers, the zip form's save keeps it.
        m_entries[static_cast<size_t>(part->entry)].state = CEntry::failed;
        RaiseMissing(path);
    }
}

void CPackageFiles::Write(const Korv::CUnicodeString& path, std::string bytes)
{
    const Korv::CUnicodeString key = FS::CanonicalizePath(path);
    if (!FS::IsInsideFolder(m_folder, key) || key == m_folder)
        KORV_INTERNAL_ERROR();
    // An existing part keeps its entry index, so GetSourceEntryName still knows its name in the
    // source. A part made here has the index -1.
    CPart& part = m_parts[key];
    part.written = true;
    part.bytes = std::move(bytes);
}

void CPackageFiles::Remove(const Korv::CUnicodeString& path)
{
    // The entry itself keeps its state. CollectChanges then finds no part at its path and removes
    // it from the zip, or, if the path was written again, puts the new bytes in its place.
    m_parts.erase(FS::CanonicalizePath(path));
}

bool CPackageFiles::HasFailedParts() const
{
    return std::any_of(m_parts.begin(), m_parts.end(), [&](const auto& item) {
        const CPart& part = item.second;
        return !part.written && part.entry >= 0 && m_entries[static_cast<size_t>(part.entry)].state == CEntry::failed;
    });
}

void CPackageFiles::CheckCopiedEntries(IProgressCallback* progress)
{
    QlxUtils::CProgressStage stage(progress);
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        stage.Report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(m_entries.size()));
        CEntry& entry = m_entries[i];
        // Refused and dropped entries are not copied by a save, and folder entries have no content
        // to test.
        if ((entry.state != CEntry::part && entry.state != CEntry::failed) || entry.readWhole)
            continue;
        const auto found = m_parts.find(entry.path);
        if (found == m_parts.end() || found->second.written)
            continue; // left out of the save, or written anew
        // An entry that an earlier read found damaged fails at once, without a second try.
        CheckFileData(entry.state != CEntry::failed);
        try
        {
            Inflate(static_cast<int>(i)); // one entry's bytes at a time, dropped at once
        }
        catch (const Zlib::CZipArchiveException&)
        {
            // Set before the check raises, so that HasFailedParts and Find know of the damage
            // afterwards.
            entry.state = CEntry::failed;
            CheckFileData(false);
        }
    }
    stage.Done();
}

void CPackageFiles::Drop(const Korv::CUnicodeString& path)
{
    const Korv::CUnicodeString key = FS::CanonicalizePath(path);
    // Unlike Remove, this marks the entry, so that CollectChanges no longer ties the path to the
    // old place. Refused and folder entries keep their state.
    for (CEntry& entry : m_entries)
        if (entry.path == key && (entry.state == CEntry::part || entry.state == CEntry::failed))
            entry.state = CEntry::dropped;
    m_parts.erase(key);
}

std::vector<Korv::CUnicodeString> CPackageFiles::List() const
{
    std::vector<Korv::CUnicodeString> out;
    out.reserve(m_parts.size());
    for (const auto& [path, part] : m_parts)
        if (Find(path))
            out.push_back(path);
    return out;
}

Korv::CUnicodeString CPackageFiles::GetSourceEntryName(const Korv::CUnicodeString& path) const
{
    const CPart* part = Find(path);
    // A part that was removed and written again has lost its index and gives an empty name,
    // although a save puts it in the old entry's place.
    return part && part->entry >= 0 ? m_entries[static_cast<size_t>(part->entry)].name : Korv::CUnicodeString();
}

bool CPackageFiles::SameAsSource(int entry, const std::string& bytes)
{
    // Bytes of another length must differ, which saves inflating the entry.
    if (m_source->GetEntryInfo(entry).size != static_cast<std::int64_t>(bytes.size()))
        return false;
    try
    {
        return Inflate(entry) == bytes;
    }
    catch (const Korv::CMemoryException&)
    {
        // Lack of memory says nothing about the entry, so it must not end in the catch below and
        // pass for a difference.
        throw;
    }
    catch (const Korv::CException&)
    {
        return false; // written anew
    }
}

void CPackageFiles::CollectChanges(Zlib::CZipChanges& changes, IProgressCallback* progress)
{
    QlxUtils::CProgressStage stage(progress);
    // The paths whose parts the first loop has dealt with; the second loop handles the others as
    // new parts. With source entries a, b and c, where a is rewritten with equal bytes, b is
    // removed, c is dropped and written again, and d is new, the result is: nothing for a, Remove
    // for b, Remove and PutAtEnd for c, Put for d.
    std::set<Korv::CUnicodeString> covered;
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        stage.Report(static_cast<std::int64_t>(i), static_cast<std::int64_t>(m_entries.size()));
        const CEntry& entry = m_entries[i];
        if (entry.state == CEntry::refused)
        {
            changes.Remove(entry.name);
            continue;
        }
        if (entry.state == CEntry::folder)
            continue;
        if (entry.state == CEntry::dropped)
        {
            changes.Remove(entry.name); // a part written there since is a new one, put at the end
            continue;
        }
        // The part of the entry's path, also when it was removed and written again: it keeps the
        // entry's place.
        const auto found = m_parts.find(entry.path);
        const CPart* part = found != m_parts.end() ? &found->second : nullptr;
        // A part that was not written needs no change, also when its entry has failed: its
        // compressed bytes are copied. Written bytes over a failed entry are put without a
        // comparison, as that entry cannot be inflated.
        if (!part)
            changes.Remove(entry.name);
        else if (part->written && (entry.state == CEntry::failed || !SameAsSource(static_cast<int>(i), part->bytes)))
            changes.Put(entry.name, Korv::CString(part->bytes));
        covered.insert(entry.path);
    }
    // Collected apart from covered, because a path dropped and written again must still reach the
    // loop below.
    std::set<Korv::CUnicodeString> dropped;
    for (const CEntry& entry : m_entries)
        if (entry.state == CEntry::dropped)
            dropped.insert(entry.path);
    for (const auto& [path, part] : m_parts)
    {
        if (covered.contains(path))
            continue;
        if (dropped.contains(path))
            changes.PutAtEnd(MakePartName(m_folder, path, false), Korv::CString(part.bytes));
        else
            changes.Put(MakePartName(m_folder, path, false), Korv::CString(part.bytes));
    }
    stage.Done();
}

CPackageFiles* FindPackageFiles(const Korv::CUnicodeString& path)
{
    // The lock covers the lookup only. The returned pointer is used without it, which holds as
    // long as a package's paths stay with the thread that uses the package.
    CRegistry& registry = Registry();
    std::lock_guard<std::mutex> guard(registry.lock);
    if (registry.byFolder.empty())
        return nullptr;
    const Korv::CUnicodeString canonical = FS::CanonicalizePath(path);
    // The folder sorts at or before every path inside it, and no package folder holds another.
    auto found = registry.byFolder.upper_bound(canonical);
    if (found == registry.byFolder.begin())
        return nullptr;
    // Needs "/" to sort before the digits: a path below ".package-1" then comes before
    // ".package-10", so the step back lands on ".package-1" and not on a longer number.
    --found;
    return FS::IsInsideFolder(found->first, canonical) ? found->second : nullptr;
}

bool PartFileExists(const Korv::CUnicodeString& path)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        return files->Exists(path) || files->IsFolder(path);
    return FS::AccessFile(path);
}

bool PartFolderExists(const Korv::CUnicodeString& path)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        return files->IsFolder(path);
    return FS::AccessDir(path);
}

std::int64_t GetPartFileSize(const Korv::CUnicodeString& path)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        return files->GetSize(path);
    return Korv::CFile::GetFileSize(path);
}

Korv::CString ReadPartFile(const Korv::CUnicodeString& path)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        return Korv::CString(files->Read(path));
    Korv::CFile file(path, Korv::CFile::modeRead);
    return file.ReadAll();
}

Korv::CString ReadPartFilePrefix(const Korv::CUnicodeString& path, std::int64_t maxBytes)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        return Korv::CString(files->ReadPrefix(path, maxBytes));
    Korv::CFile file(path, Korv::CFile::modeRead);
    // From disk at most 1 MiB (1 << 20) is read, whatever maxBytes asks for; a part in a package
    // has no such cap. A negative limit reads nothing.
    std::string bytes(static_cast<size_t>(std::clamp<std::int64_t>(maxBytes, 0, 1 << 20)), '\0');
    // Cuts the buffer to what was read; a negative result counts as no bytes.
    bytes.resize(static_cast<size_t>(std::max(file.Read(bytes.data(), static_cast<int>(bytes.size())), 0)));
    return Korv::CString(std::move(bytes));
}

namespace
{
// The declaration of the prolog in the part's first bytes as FindPartDocumentType gives it. A first
// look (not last) at fewer bytes than the window answers none whenever the whole window could say
// otherwise.
std::optional<std::string> FindDocumentTypeIn(const std::string& bytes, size_t window, bool last)
{
    // A part of exactly the window's length also counts as cut, since the bytes cannot tell. At
    // the first look this costs only a second read.
    const bool cut = bytes.size() == window;
    size_t start = 0;
    if (bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF')))
        start = 2;
    std::string text;
    // Dropping the zero bytes turns UTF-16 markup of either byte order into plain ASCII, so one
    // search serves all encodings handled here.
    for (size_t i = start; i < bytes.size(); ++i)
        if (bytes[i] != '\0')
            text += bytes[i];
    const std::optional<std::string> tooLong = last ? std::optional<std::string>("<!DOCTYPE") : std::nullopt;
    size_t at = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (true)
    {
        at = text.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos)
            return cut ? tooLong : std::string();
        if (!last && cut && text.size() - at < 9)
            return std::nullopt; // a markup start cut short
        // Even a declaration found in the first look is left to the second, since the caller is to
        // get the text up to the end of the larger window.
        if (text.compare(at, 9, "<!DOCTYPE") == 0)
            return !last && cut ? std::nullopt : std::optional<std::string>(text.substr(at));
        // Only processing instructions, the XML declaration among them, and comments are stepped
        // over. Anything else is taken for the root's start and ends the search.
        const char* end = text.compare(at, 2, "<?") == 0 ? "?>" : text.compare(at, 4, "<!--") == 0 ? "-->" : nullptr;
        if (!end)
            return std::string();
        at = text.find(end, at);
        if (at == std::string::npos)
            return cut ? tooLong : std::string();
        // For an XML declaration of 21 characters and a newline, at goes from 0 to 19 (its end
        // mark), to 21 here, and to 22 at the next turn.
        at += std::char_traits<char>::length(end);
    }
}
} // namespace

std::string FindPartDocumentType(const Korv::CUnicodeString& path)
{
    // Only the prolog is read: the declaration cannot stand after the root's start. UTF-16 text
    // is looked at through its low bytes. Most prologs end within their first bytes, so the whole
    // window is inflated only for a longer one.
    constexpr size_t first = 4096, window = 65536;
    if (std::optional<std::string> found =
            FindDocumentTypeIn(ReadPartFilePrefix(path, first).Std(), first, false))
        return *found;
    // Can be dereferenced unchecked: with last set, every return of FindDocumentTypeIn holds a
    // value.
    return *FindDocumentTypeIn(ReadPartFilePrefix(path, window).Std(), window, true);
}

void WritePartFile(const Korv::CUnicodeString& path, Korv::CString bytes)
{
    if (CPackageFiles* files = FindPackageFiles(path))
    {
        files->Write(path, std::move(bytes.Std()));
        return;
    }
    MakeFolderOfPath(path);
    Korv::CFile file(path, Korv::CFile::modeCreateWrite);
    file.Write(bytes.Str(), bytes.Length());
    file.Close();
}

void RemovePartFile(const Korv::CUnicodeString& path)
{
    if (CPackageFiles* files = FindPackageFiles(path))
        files->Remove(path);
    else
        FS::RemoveIgnoreErrors(path);
}
} // namespace OXml
