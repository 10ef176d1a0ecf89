// The pictures of one exported page. They are written into a fresh private folder while the page
// is written and only moved beside the page when the page itself is committed: page.html gets
// them in page/ (or a folder of another name beside it), a folder made when it is missing and
// never emptied or deleted, under names no file there has. Each name is held from the start by an
// empty file created there exclusively, so that conversions running at once into one folder never
// pick the same name. A cancelled or failed export leaves neither folder nor picture behind.
#pragma once

#include <korv/string.h>
#include <korv/tempfile.h>

#include <memory>
#include <vector>

namespace Korv
{
class CBaseFile;
class CTempExportFile;
} // namespace Korv

namespace Html
{
class CHtmlPictureFolder
{
public:
    // target: the page's final path. folderName, when not empty, names the folder beside the page
    // instead: one plain name (no separator, not "." or ".."), or an internal error.
    explicit CHtmlPictureFolder(const Korv::CUnicodeString& target, const Korv::CUnicodeString& folderName = {});
    ~CHtmlPictureFolder();
    CHtmlPictureFolder(const CHtmlPictureFolder&) = delete;
    CHtmlPictureFolder& operator=(const CHtmlPictureFolder&) = delete;

    // A new picture file with the extension (".png"): writes it through write and answers the URL
    // the page refers to it by ("page/image1.png", the folder's name escaped for a URL). A failure
    // leaves no file of it.
    template <class F> Korv::CUnicodeString AddPicture(const Korv::CUnicodeString& extension, F&& write)
    {
        const Korv::CUnicodeString name = NewName(extension);
        Korv::CUnicodeString path;
        try
        {
            path = StagePath(name);
            write(path);
        }
        catch (...)
        {
            if (!path.IsEmpty())
                DropStaged(path);
            ReleaseName(name);
            throw;
        }
        m_names.push_back(name);
        return EscapeUrlPath(m_folderName) + u"/" + name;
    }

    bool IsEmpty() const { return m_names.empty(); }
    // Moves the pictures in over the names they hold (no other file is ever replaced). A failure
    // takes back what it moved and raises.
    void Commit();
    // Takes back what Commit moved in, when the page could not be committed after all.
    void Revert() noexcept;
    // The pictures, then the page; a page that cannot be committed takes its pictures back.
    void CommitWithPage(Korv::CTempExportFile& page);

private:
    struct CHeldName
    {
        Korv::CUnicodeString name;
        unsigned long long device = 0;
        unsigned long long inode = 0;
    };

    // The next free "imageN" name, held by an empty file made in the folder (made when missing).
    Korv::CUnicodeString NewName(const Korv::CUnicodeString& extension);
    void ReleaseName(const Korv::CUnicodeString& name) noexcept;
    // The held names without a picture moved over them, and the folder when this made it and it is
    // empty again.
    void ReleaseAll() noexcept;
    static Korv::CUnicodeString EscapeUrlPath(const Korv::CUnicodeString& segment);
    Korv::CUnicodeString StagePath(const Korv::CUnicodeString& name);
    void DropStaged(const Korv::CUnicodeString& path) noexcept;

    Korv::CUnicodeString m_folder;     // beside the page: its path less the extension
    Korv::CUnicodeString m_folderName; // the folder's last component, as the page names it
    std::unique_ptr<Korv::CTemporaryFolder> m_stage;
    std::vector<Korv::CUnicodeString> m_names; // staged pictures, in order
    std::vector<CHeldName> m_held;             // names held in the folder, staged or not
    std::vector<Korv::CUnicodeString> m_moved; // paths Commit filled
    bool m_madeFolder = false;
    bool m_committed = false;
    int m_counter = 0;
};
} // namespace Html
