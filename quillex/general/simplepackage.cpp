/*
 * Lists a zip package's file entries once on construction and unpacks single ones on request into
 * a temporary folder. A requested name is first normalized and then looked up in that list, and an
 * unlisted name ends there with an empty result, before anything is extracted. The folder belongs
 * to the object, so a returned path is good while the package lives.
 */
#include "general/simplepackage.h"

#include <quillex/errors.h>

#include <korv/filesystem.h>
#include <korv/tempfile.h>

namespace Quillex
{
// m_tempFolder is filled from m_temporary, so m_temporary has to stay declared before it.
CSimplePackage::CSimplePackage(const Korv::CUnicodeString& path)
    : CReadablePath(path), m_temporary(Korv::FileSystem::GetNameExt(path)), m_tempFolder(m_temporary.Path())
{
    m_archive.Open(GetPath(), Zlib::CZipArchive::openRead);
    Korv::CArray<Korv::CUnicodeString> names;
    m_archive.GetContents(names);
    // An entry without a name (damage the archive reader lets through) names no file, like a
    // folder entry.
    for (int i = 0; i < names.Count(); ++i)
        if (!names[i].IsEmpty() && !names[i].EndsWith(u"/"))
            m_entries.Add(names[i]);
}

CSimplePackage::~CSimplePackage() = default;

Korv::CUnicodeString CSimplePackage::NormalizeEntryName(const Korv::CUnicodeString& name) const
{
    Korv::CUnicodeString normal;
    switch (Korv::FileSystem::GetPathType(name))
    {
    case Korv::FileSystem::pathRelative: normal = name; break;
    case Korv::FileSystem::pathFull: normal = Korv::FileSystem::RelativePath(m_tempFolder, name); break;
    default: KORV_INTERNAL_ERROR();
    }
    // Runs after both branches, so "a\b.xml" and the full path of that file both end as "a/b.xml".
    normal.Replace(u"\\", u"/");
    return normal;
}

Korv::CUnicodeString CSimplePackage::ExtractEntry(const Korv::CUnicodeString& name)
{
    const Korv::CUnicodeString entry = NormalizeEntryName(name);
    if (m_entries.Find(entry) < 0)
        return {};
    const Korv::CUnicodeString target = Korv::FileSystem::MergePath(m_tempFolder, entry);
    // Only names that stay inside our own folder are unpacked.
    if (!Korv::FileSystem::IsInsideFolder(m_tempFolder, target) || target == Korv::FileSystem::CanonicalizePath(m_tempFolder))
        Korv::GenerateCheck(ERR_QLX_FILE_CORRUPT, GetPath(), entry);
    m_archive.Extract(entry, Korv::FileSystem::GetPath(target));
    return target;
}
} // namespace Quillex
