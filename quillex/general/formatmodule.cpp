/*
 * Keeps one process-wide list of format modules and answers lookups by walking it in the order of
 * installation. InstallFormatModules fills the list and has to run before the other functions,
 * which find nothing while it is empty. Lookups by name and the package probes stop at the first
 * module that answers, while the listing functions gather the entries of every module.
 */
#include "general/formatmodule.h"

#include <vector>

namespace Quillex
{
namespace
{
std::vector<const CFormatModule*>& InstalledModules()
{
    static std::vector<const CFormatModule*> modules;
    return modules;
}

// The pointer to member picks which of a module's lists is searched. When two modules offer the
// same name, the one installed earlier wins. The result points into the module's own table.
template <class Entry>
const Entry* FindEntry(const Korv::CUnicodeString& name, std::span<const Entry> CFormatModule::* list)
{
    for (const CFormatModule* module : InstalledModules())
        for (const Entry& entry : module->*list)
            if (name == entry.name)
                return &entry;
    return nullptr;
}

template <class Entry> std::vector<const Entry*> AllEntries(std::span<const Entry> CFormatModule::* list)
{
    std::vector<const Entry*> entries;
    for (const CFormatModule* module : InstalledModules())
        for (const Entry& entry : module->*list)
            entries.push_back(&entry);
    return entries;
}

// The first module that has the probe decides, even when its answer is false; later modules are
// not asked.
bool Probe(PackageProbe CPackageProbes::* probe, const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    for (const CFormatModule* module : InstalledModules())
        if (module->packageProbes && module->packageProbes->*probe)
            return (module->packageProbes->*probe)(path, contentType);
    return false;
}
} // namespace

void InstallFormatModules(std::span<const CFormatModule* const> modules)
{
    // Replaces the earlier list and copies only the pointers, so the modules must outlive their
    // installation.
    InstalledModules().assign(modules.begin(), modules.end());
}

std::span<const CFormatModule* const> GetFormatModules()
{
    // The span views the list itself; a later installation can leave it dangling.
    return InstalledModules();
}

const CTextFilterEntry* FindTextFilterEntry(const Korv::CUnicodeString& name)
{
    return FindEntry(name, &CFormatModule::textFilters);
}

const CMetadataFilterEntry* FindMetadataFilterEntry(const Korv::CUnicodeString& name)
{
    return FindEntry(name, &CFormatModule::metadataFilters);
}

std::vector<const CTextFilterEntry*> GetTextFilterEntries()
{
    return AllEntries(&CFormatModule::textFilters);
}

std::vector<const CMetadataFilterEntry*> GetMetadataFilterEntries()
{
    return AllEntries(&CFormatModule::metadataFilters);
}

bool ProbeZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    return Probe(&CPackageProbes::zipMainContentType, path, contentType);
}

bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType)
{
    return Probe(&CPackageProbes::flatMainContentType, path, contentType);
}
} // namespace Quillex
