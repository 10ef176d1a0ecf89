// A package opened and its readable parts copied into a temporary folder on disk, for tests that
// look at parts with the file system or with other programs (xmllint, find).
#pragma once

#include "oxml/package.h"

#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>
#include <xmltools/xmlcommonimpl.h>

namespace OXmlTests
{
class CUnpackedPackage
{
public:
    CUnpackedPackage(const Korv::CUnicodeString& path, int kind)
        : m_package(path, kind), m_temporary(u"unpacked"), m_folder(m_temporary.Path())
    {
        for (const Korv::CUnicodeString& part : m_package.GetPartFiles().List())
        {
            Korv::CString bytes;
            try
            {
                bytes = OXml::ReadPartFile(part);
            }
            catch (const Korv::CFileException&)
            {
                continue; // damaged: no file, as a reader finds none
            }
            const Korv::CUnicodeString file =
                Korv::FileSystem::MergePath(m_folder, Korv::FileSystem::RelativePath(m_package.GetFolder(), part));
            MakeFolderOfPath(file);
            Korv::CFile out(file, Korv::CFile::modeCreateWrite);
            out.Write(bytes.Str(), bytes.Length());
            out.Close();
        }
    }
    // The folder of the copies.
    const Korv::CUnicodeString& GetFolder() const { return m_folder; }
    OXml::CPackage& GetPackage() { return m_package; }

private:
    OXml::CPackage m_package;
    Korv::CTemporaryFolder m_temporary;
    Korv::CUnicodeString m_folder;
};
} // namespace OXmlTests
