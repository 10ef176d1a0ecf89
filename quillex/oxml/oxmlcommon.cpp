#include "oxml/oxmlcommon.h"

#include <korv/filesystem.h>
#include <korv/exception.h>
#include <text/document.h>
#include <quillex/errors.h>

namespace FS = Korv::FileSystem;

void CheckFileData(bool condition)
{
    if (!condition)
        Korv::GenerateCheck(Quillex::ERR_QLX_FILE_CORRUPT, {}, {}, {});
}

Korv::CUnicodeString CanonicalizePath(const Korv::CUnicodeString& path)
{
    return FS::CanonicalizePath(path);
}

namespace OXml
{
Korv::CUnicodeString MakeXmlDataAttributeName(const Korv::CUnicodeString& elementName)
{
    return u"ZVK.Qlx.OXml." + elementName + u".XmlData";
}

Korv::CUnicodeString MakePartName(const Korv::CUnicodeString& folder, const Korv::CUnicodeString& path,
                                  bool leadingSlash)
{
    if (FS::GetPathType(folder) != FS::pathFull || FS::GetPathType(path) != FS::pathFull)
        KORV_INTERNAL_ERROR();
    Korv::CUnicodeString relative = FS::RelativePath(folder, path);
    if (FS::GetPathType(relative) != FS::pathRelative || relative == u"." || relative == u".." ||
        relative.StartsWith(u"../"))
        KORV_INTERNAL_ERROR();
    relative.Replace(u'\\', u'/');
    return leadingSlash ? u"/" + relative : relative;
}

Korv::CUnicodeString ResolveInternalTarget(const Korv::CUnicodeString& packageFolder,
                                           const Korv::CUnicodeString& sourceFolder,
                                           const Korv::CUnicodeString& target)
{
    const Korv::CUnicodeString root = FS::CanonicalizePath(packageFolder);
    // CanonicalizePath resolves ".." lexically and never above "/", so the joined path cannot
    // climb out of the file system; the folder check below keeps it inside the package.
    const Korv::CUnicodeString joined = target.StartsWith(u"/") ? root + target : sourceFolder + u"/" + target;
    const Korv::CUnicodeString resolved = FS::CanonicalizePath(joined);
    if (target.Find(u'\0') >= 0 || !resolved.StartsWith(root + u"/") || resolved.Length() <= root.Length() + 1)
        return {};
    return resolved;
}

void CPartFileNames::Add(const Korv::CUnicodeString& path)
{
    Korv::CUnicodeString folded = FS::CanonicalizePath(path);
    folded.MakeLower();
    CheckFileData(m_folded.insert(folded).second);
}
void RunPackageImport(const Korv::CUnicodeString& path, Text::ITextDocument& document,
                      const std::function<void()>& import)
{
    try
    {
        import();
    }
    catch (const Korv::CUserException&)
    {
        document.CreateBody();
        document.DeleteAllAuxBodies();
        throw;
    }
    catch (const Korv::CFileException& e)
    {
        if (e.Kind() != Korv::CFileException::fileNotFound || e.FileName() == path)
            throw;
        CheckFileData(false);
    }
}
} // namespace OXml
