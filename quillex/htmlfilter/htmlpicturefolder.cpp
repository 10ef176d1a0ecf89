#include "htmlfilter/htmlpicturefolder.h"

#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace Html
{
namespace
{
namespace FS = Korv::FileSystem;

[[noreturn]] void RaiseErrno(const Korv::CUnicodeString& path, int err)
{
    Korv::ThrowFileException(Korv::CFileException::KindFromErrno(err), path, err);
}

bool IsSameFile(const Korv::CUnicodeString& path, unsigned long long device, unsigned long long inode)
{
    struct stat info = {};
    return ::lstat(path.ToUtf8().c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

// Puts the staged file in over the empty file that holds its name: copied next to it under a
// temporary name first, then renamed over it, so that no half-written picture is ever seen. A
// holder that is gone or was replaced meanwhile is another's file, never overwritten.
void MoveInOverHolder(const Korv::CUnicodeString& from, const Korv::CUnicodeString& to, unsigned long long device,
                      unsigned long long inode)
{
    const Korv::CUnicodeString copy = Korv::TempFile::NewInDir(FS::GetDrivePath(to), u"~" + FS::GetNameExt(to), u"tmp");
    try
    {
        FS::Copy(from, copy);
        if (!IsSameFile(to, device, inode))
            RaiseErrno(to, EEXIST);
        if (::rename(copy.ToUtf8().c_str(), to.ToUtf8().c_str()) != 0)
            RaiseErrno(to, errno);
    }
    catch (...)
    {
        Korv::TempFile::Delete(copy);
        throw;
    }
    // Off the leftover list; the name is gone already.
    Korv::TempFile::Delete(copy);
}
} // namespace

CHtmlPictureFolder::CHtmlPictureFolder(const Korv::CUnicodeString& target, const Korv::CUnicodeString& folderName)
{
    if (!folderName.IsEmpty())
    {
        // Only a folder directly beside the page.
        if (folderName == u"." || folderName == u".." || folderName.Find(u'/') >= 0 || folderName.Find(u'\\') >= 0 ||
            folderName.Find(u'\0') >= 0)
            KORV_INTERNAL_ERROR();
        m_folderName = folderName;
    }
    else
    {
        // A page without an extension, or one that is all extension (".html"), would name the page
        // itself or its parent folder.
        const Korv::CUnicodeString name = FS::GetName(target);
        m_folderName = name.IsEmpty() || FS::GetExt(target).IsEmpty() ? FS::GetNameExt(target) + u".files" : name;
    }
    m_folder = FS::CombinePath(FS::GetDrivePath(target), m_folderName);
}

CHtmlPictureFolder::~CHtmlPictureFolder()
{
    if (!m_committed)
        ReleaseAll();
}

// Characters that would end or change a URL path segment become %XX of their UTF-8 bytes.
Korv::CUnicodeString CHtmlPictureFolder::EscapeUrlPath(const Korv::CUnicodeString& segment)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : segment.ToUtf8())
    {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            std::string_view("-._~!$&'()*+,;=@").find(static_cast<char>(c)) != std::string_view::npos)
            out += static_cast<char>(c);
        else
        {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return Korv::CUnicodeString::FromUtf8(out);
}

Korv::CUnicodeString CHtmlPictureFolder::NewName(const Korv::CUnicodeString& extension)
{
    if (::mkdir(m_folder.ToUtf8().c_str(), 0777) == 0)
        m_madeFolder = true;
    else if (errno != EEXIST)
        RaiseErrno(m_folder, errno);
    // Created exclusively: of conversions writing into one folder at once, one alone gets a name.
    for (;;)
    {
        const Korv::CUnicodeString name = u"image" + Korv::UnicodeStr(++m_counter) + extension;
        const Korv::CUnicodeString path = FS::CombinePath(m_folder, name);
        const int fd = ::open(path.ToUtf8().c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0)
        {
            if (errno == EEXIST)
                continue;
            RaiseErrno(path, errno);
        }
        struct stat info = {};
        const int statResult = ::fstat(fd, &info);
        const int statError = errno;
        ::close(fd);
        if (statResult != 0)
        {
            ::unlink(path.ToUtf8().c_str());
            RaiseErrno(path, statError);
        }
        m_held.push_back({name, static_cast<unsigned long long>(info.st_dev), static_cast<unsigned long long>(info.st_ino)});
        return name;
    }
}

void CHtmlPictureFolder::ReleaseName(const Korv::CUnicodeString& name) noexcept
{
    try
    {
        for (auto held = m_held.begin(); held != m_held.end(); ++held)
            if (held->name == name)
            {
                const Korv::CUnicodeString path = FS::CombinePath(m_folder, name);
                if (IsSameFile(path, held->device, held->inode))
                    ::unlink(path.ToUtf8().c_str());
                m_held.erase(held);
                return;
            }
    }
    catch (...)
    {
        // Memory ran out: the empty holder stays.
    }
}

void CHtmlPictureFolder::ReleaseAll() noexcept
{
    try
    {
        for (const CHeldName& held : m_held)
        {
            const Korv::CUnicodeString path = FS::CombinePath(m_folder, held.name);
            if (IsSameFile(path, held.device, held.inode))
                ::unlink(path.ToUtf8().c_str());
        }
        // Only a folder this export made, and only when nothing else came into it meanwhile.
        if (m_madeFolder)
            ::rmdir(m_folder.ToUtf8().c_str());
    }
    catch (...)
    {
        // Memory ran out: what is left stays.
    }
    m_held.clear();
    m_madeFolder = false;
}

Korv::CUnicodeString CHtmlPictureFolder::StagePath(const Korv::CUnicodeString& name)
{
    if (!m_stage)
        m_stage = std::make_unique<Korv::CTemporaryFolder>(u"htmlpictures");
    return FS::CombinePath(m_stage->Path(), name);
}

void CHtmlPictureFolder::DropStaged(const Korv::CUnicodeString& path) noexcept
{
    try
    {
        FS::RemoveIgnoreErrors(path);
    }
    catch (...)
    {
        // The stage goes with everything in it anyway.
    }
}

void CHtmlPictureFolder::Commit()
{
    if (m_names.empty())
        return;
    try
    {
        for (const Korv::CUnicodeString& name : m_names)
        {
            const auto held = std::find_if(m_held.begin(), m_held.end(), [&](const CHeldName& h) { return h.name == name; });
            if (held == m_held.end())
                KORV_INTERNAL_ERROR();
            const Korv::CUnicodeString to = FS::CombinePath(m_folder, name);
            MoveInOverHolder(FS::CombinePath(m_stage->Path(), name), to, held->device, held->inode);
            m_moved.push_back(to);
        }
    }
    catch (...)
    {
        Revert();
        throw;
    }
    m_committed = true;
}

void CHtmlPictureFolder::Revert() noexcept
{
    try
    {
        for (const Korv::CUnicodeString& path : m_moved)
            ::unlink(path.ToUtf8().c_str());
    }
    catch (...)
    {
        // Memory ran out: what is left stays.
    }
    m_moved.clear();
    m_committed = false;
    ReleaseAll();
}

void CHtmlPictureFolder::CommitWithPage(Korv::CTempExportFile& page)
{
    Commit();
    try
    {
        page.Commit();
    }
    catch (...)
    {
        Revert();
        throw;
    }
}
} // namespace Html
