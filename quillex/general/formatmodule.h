// What a format module offers the library: its start-up steps, the English texts of its messages,
// its text and metadata filters with their preview readers, and the package probes format detection asks of it. The library's
// composition root lists the modules and installs them at start-up; the framework reads them from
// here and names no format itself.
#pragma once

#include <quillex/filters.h>

#include <korv/exception.h>
#include <korv/module.h>

#include <span>

namespace Quillex
{
using TextFilterFactory = Korv::CPtr<ITextFormatFilter> (*)();
using MetadataFilterFactory = Korv::CPtr<IMetadataFormatFilter> (*)();
// A format's preview reader: (path, maxLength, parameters) -> the text.
using PreviewFunction = Korv::CUnicodeString (*)(const Korv::CUnicodeString& path, int maxLength,
                                                 Korv::IObject* parameters);
// The main content type of an Office Open XML package at a path, when it is one.
using PackageProbe = bool (*)(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);

struct CTextFilterEntry
{
    const char16_t* name; // the filter's name, which gives its fixed place in the collection
    TextFilterFactory create;
    PreviewFunction preview = nullptr; // none: the format has no preview reader
    bool previewTakesParameters = false;
};

struct CMetadataFilterEntry
{
    const char16_t* name;
    MetadataFilterFactory create;
};

struct CPackageProbes
{
    PackageProbe zipMainContentType = nullptr;
    PackageProbe flatMainContentType = nullptr;
};

struct CFormatModule
{
    const char* name;
    std::span<const Korv::CStaticInitializer> startup;
    std::span<const CTextFilterEntry> textFilters = {};
    std::span<const CMetadataFilterEntry> metadataFilters = {};
    const CPackageProbes* packageProbes = nullptr;
    std::span<const Korv::CMessageText> messages = {}; // added before any module's start-up step
};

// The modules of the library, in the order their start-up runs. Installed once, before any entry
// object is made; an empty span removes them.
void InstallFormatModules(std::span<const CFormatModule* const> modules);
std::span<const CFormatModule* const> GetFormatModules();

// What the installed modules offer under a name; null when no module has it.
const CTextFilterEntry* FindTextFilterEntry(const Korv::CUnicodeString& name);
const CMetadataFilterEntry* FindMetadataFilterEntry(const Korv::CUnicodeString& name);
// The package probes of the modules; the first module that has a probe answers.
bool ProbeZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
} // namespace Quillex
