/*
 * Gives an export's pictures a temporary stage first and copies them into the page's picture
 * folder only at the end. NewName picks a name that is free in the final folder, StagePath tells
 * where to write that file meanwhile, and Commit copies the files listed in m_names. Revert takes
 * back what Commit has made so far, and Commit calls it itself before it passes a failure on.
 */
#include "html/htmlpicturefolder.h"

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <cerrno>
#include <fcntl.h>
#include <string>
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

// Copies the staged file into a file that must not exist yet; a link or file of that name
// already there fails with EEXIST and is left alone.
void CopyIntoNewFile(const Korv::CUnicodeString& from, const Korv::CUnicodeString& to)
{
    const std::string native = to.ToUtf8();
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        RaiseErrno(to, errno);
    try
    {
        Korv::CFile in(from, Korv::CFile::modeRead);
        char buffer[65536];
        // A write may take fewer bytes than asked for. With 65536 bytes read and 40000 written,
        // done is 40000 and the next call writes the other 25536.
        for (int n; (n = in.Read(buffer, sizeof buffer)) > 0;)
            for (int done = 0; done < n;)
            {
                const ssize_t w = ::write(fd, buffer + done, static_cast<size_t>(n - done));
                if (w < 0)
                {
                    // Interrupted before anything was written: done has not moved, so the same
                    // bytes are tried again.
                    if (errno == EINTR)
                        continue;
                    RaiseErrno(to, errno);
                }
                done += static_cast<int>(w);
            }
        if (::close(fd) != 0)
        {
            const int err = errno;
            ::unlink(native.c_str());
            RaiseErrno(to, err);
        }
    }
    catch (...)
    {
        ::close(fd);
        ::unlink(native.c_str());
        throw;
    }
}
} // namespace

// The folder is the target without its extension: "/out/page.html" gives the folder "/out/page"
// and the folder name "page".
CHtmlPictureFolder::CHtmlPictureFolder(const Korv::CUnicodeString& target)
    : m_folder(FS::GetPathWithoutExt(target)), m_folderName(FS::GetNameExt(FS::GetPathWithoutExt(target)))
{
}

CHtmlPictureFolder::~CHtmlPictureFolder() = default;

Korv::CUnicodeString CHtmlPictureFolder::NewName(const Korv::CUnicodeString& extension)
{
    for (;;)
    {
        const Korv::CUnicodeString name = u"image" + Korv::UnicodeStr(++m_counter) + extension;
        // Only the final folder is checked. Names still on the stage cannot repeat because the
        // counter moves on with every try.
        if (!FS::AccessFile(FS::CombinePath(m_folder, name)))
            return name;
    }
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
    // Without pictures no folder is made. With some, the stage must exist already, since it is
    // used below without a check.
    if (m_names.empty())
        return;
    try
    {
        if (!FS::AccessDir(m_folder))
        {
            FS::MakeDir(m_folder, false);
            // Set only after MakeDir has succeeded, so Revert does not remove a folder that was
            // there before.
            m_madeFolder = true;
        }
        for (const Korv::CUnicodeString& name : m_names)
        {
            const Korv::CUnicodeString to = FS::CombinePath(m_folder, name);
            CopyIntoNewFile(FS::CombinePath(m_stage->Path(), name), to);
            m_moved.push_back(to);
        }
    }
    catch (...)
    {
        Revert();
        throw;
    }
}

void CHtmlPictureFolder::Revert() noexcept
{
    try
    {
        for (const Korv::CUnicodeString& path : m_moved)
            ::unlink(path.ToUtf8().c_str());
        // Only a folder this export made, and only when nothing else came into it meanwhile.
        if (m_madeFolder)
            ::rmdir(m_folder.ToUtf8().c_str());
    }
    catch (...)
    {
        // Memory ran out: what is left stays.
    }
    m_moved.clear();
    m_madeFolder = false;
}
} // namespace Html
