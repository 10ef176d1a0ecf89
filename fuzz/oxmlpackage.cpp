// Opens arbitrary bytes as an Office Open XML package, zip form for bytes starting "PK" and flat
// form otherwise, reads its package relationships and content types, and saves it again in both
// forms. Refusing the input (a check or file error) is the only acceptable failure: an internal
// error or any other exception aborts, so the fuzzer reports it.
#include "library/startup.h"
#include "hostileinput.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/package.h"

#include <korv/exception.h>
#include <korv/file.h>
#include <korv/filesystem.h>
#include <korv/tempfile.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
const char startupHandle = 0;

struct CFuzzEnvironment
{
    std::unique_ptr<Korv::CLibraryStartup> startup = Quillex::StartLibrary("fuzz-oxmlpackage", &startupHandle);
    Korv::CUnicodeString folder = Korv::TempFile::NewDir(u"fuzz-oxmlpackage");
};

void Try(void (*step)(const Korv::CUnicodeString&, const Korv::CUnicodeString&), const Korv::CUnicodeString& input,
         const Korv::CUnicodeString& folder)
{
    try
    {
        step(input, folder);
    }
    catch (const Korv::CCheckException&)
    {
    }
    catch (const Korv::CFileException&)
    {
    }
}

void OpenAndSave(const Korv::CUnicodeString& input, const Korv::CUnicodeString& folder)
{
    Korv::CFile probe(input, Korv::CFile::modeRead);
    char magic[2] = {};
    const bool zip = probe.Read(magic, 2) == 2 && magic[0] == 'P' && magic[1] == 'K';
    probe.Close();
    OXml::CPackage package(input, zip ? OXml::CPackage::zipKind : OXml::CPackage::flatKind);
    package.GetPackageRelationships().FindTargetByType(OXml::OfficeDocumentRelationshipType);
    package.SaveParts();
    package.Save(Korv::FileSystem::CombinePath(folder, u"out.zip"), OXml::CPackage::zipKind);
    package.Save(Korv::FileSystem::CombinePath(folder, u"out.xml"), OXml::CPackage::flatKind);
}

void Probe(const Korv::CUnicodeString& input, const Korv::CUnicodeString&)
{
    Korv::CUnicodeString type;
    GetZipPackageMainContentType(input, type);
    GetFlatPackageMainContentType(input, type);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static CFuzzEnvironment environment;
    if (environment.startup->Failed())
        std::abort();
    const Korv::CUnicodeString input = FuzzSupport::WriteInputFile(environment.folder, data, size);
    try
    {
        Try(&OpenAndSave, input, environment.folder);
        Try(&Probe, input, environment.folder);
    }
    catch (...)
    {
        std::abort();
    }
    return 0;
}
