// The pictures of one exported page. They are written into a fresh private folder while the page
// is written and only moved beside the page when the page itself is committed: page.html gets
// them in page/ (or a folder of another name beside it), a folder made when it is missing and
// never emptied or deleted, under names no file there has. A cancelled or failed export leaves
// neither folder nor picture behind.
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
        Korv::CUnicodeString path = StagePath(name);
        try
        {
            write(path);
        }
        catch (...)
        {
            DropStaged(path);
            throw;
        }
        m_names.push_back(name);
        return EscapeUrlPath(m_folderName) + u"/" + name;
    }

    bool IsEmpty() const { return m_names.empty(); }
    // Moves the pictures in: the folder is made when missing, every file is created new (an existing
    // one is never replaced). A failure takes back what it moved and raises.
    void Commit();
    // Takes back what Commit moved in, when the page could not be committed after all.
    void Revert() noexcept;
    // The pictures, then the page; a page that cannot be committed takes its pictures back.
    void CommitWithPage(Korv::CTempExportFile& page);

private:
    Korv::CUnicodeString NewName(const Korv::CUnicodeString& extension);
    static Korv::CUnicodeString EscapeUrlPath(const Korv::CUnicodeString& segment);
    Korv::CUnicodeString StagePath(const Korv::CUnicodeString& name);
    void DropStaged(const Korv::CUnicodeString& path) noexcept;

    Korv::CUnicodeString m_folder;     // beside the page: its path less the extension
    Korv::CUnicodeString m_folderName; // the folder's last component, as the page names it
    std::unique_ptr<Korv::CTemporaryFolder> m_stage;
    std::vector<Korv::CUnicodeString> m_names; // staged pictures, in order
    std::vector<Korv::CUnicodeString> m_moved; // paths Commit created
    bool m_madeFolder = false;
    int m_counter = 0;
};
} // namespace Html
