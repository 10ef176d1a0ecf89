#include "htmlfilter/htmlpicturefolder.h"

#include <korv/exception.h>
#include <korv/exportfile.h>
#include <korv/file.h>
#include <korv/filesystem.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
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

// Puts the staged file in under a name that must not exist yet: copied next to it under a
// temporary name first, then renamed without replacing, so that neither a half-written picture
// nor a file of that name already there (one that came meanwhile) is ever seen or lost.
void MoveInAsNewFile(const Korv::CUnicodeString& from, const Korv::CUnicodeString& to)
{
    const Korv::CUnicodeString copy = Korv::TempFile::NewInDir(FS::GetDrivePath(to), u"~" + FS::GetNameExt(to), u"tmp");
    try
    {
        FS::Copy(from, copy);
        if (::renameat2(AT_FDCWD, copy.ToUtf8().c_str(), AT_FDCWD, to.ToUtf8().c_str(), RENAME_NOREPLACE) != 0)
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

CHtmlPictureFolder::~CHtmlPictureFolder() = default;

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
    for (;;)
    {
        const Korv::CUnicodeString name = u"image" + Korv::UnicodeStr(++m_counter) + extension;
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
    if (m_names.empty())
        return;
    try
    {
        if (!FS::AccessDir(m_folder))
        {
            FS::MakeDir(m_folder, false);
            m_madeFolder = true;
        }
        for (const Korv::CUnicodeString& name : m_names)
        {
            const Korv::CUnicodeString to = FS::CombinePath(m_folder, name);
            MoveInAsNewFile(FS::CombinePath(m_stage->Path(), name), to);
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
