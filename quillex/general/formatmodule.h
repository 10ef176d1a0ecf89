// What a format module offers the library: its start-up steps, the English texts of its messages,
// its text and metadata filters with their places in the collections and their preview readers,
// and what format detection asks of it (package probes and the rows that tell a container's
// format). The library's composition root lists the modules and installs them at start-up; the
// framework reads them from here and names no format itself.
#pragma once

#include <quillex/filters.h>

#include <korv/exception.h>
#include <korv/module.h>

#include <algorithm>
#include <span>
#include <vector>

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
    const char16_t* name;
    TextFilterFactory create;
    PreviewFunction preview = nullptr; // none: the format has no preview reader
    bool previewTakesParameters = false;
    // Its place in the collection as built; the filters of the installed modules stand in the
    // order of their places. None: not in the collection as built.
    int place = -1;
    // Format detection comes to a filter in one of three ways: only through its container's
    // detection rows; through its own file test, last, in the order of the fallback places; or
    // (neither) through its own file test, after the containers and before the fallbacks.
    bool contentDetected = false;
    int fallbackPlace = -1;
    // The filter whose place SelectHtmlFilter gives this one (and gives back).
    const char16_t* replaces = nullptr;
};

struct CMetadataFilterEntry
{
    const char16_t* name;
    MetadataFilterFactory create;
    int place = -1; // as for text filters
};

// A compound-file stream that names the format of the file, or makes it refused. The streams of
// all modules are tested in the order of their places; the first that exists decides.
struct CCompoundStreamRow
{
    int place;
    const char16_t* stream;
    const char16_t* filterName = nullptr;
    const Korv::CError* refusal = nullptr; // raised in place of a filter name
};

// The main content type of an Office Open XML package, zip or single-file, and its filter.
struct CContentTypeRow
{
    bool singleFile;
    const char16_t* contentType;
    const char16_t* filterName;
    const Korv::CError* refusal = nullptr; // raised in place of a filter name
};

// The media type of an OpenDocument package and its filter.
struct COdfMimeTypeRow
{
    const char* mimeType;
    const char16_t* filterName;
};

// The namespace of an XML document's first element that no filter reads, and its refusal.
struct CRefusedNamespaceRow
{
    const char16_t* uri;
    const Korv::CError* refusal;
};

struct CDetectionRows
{
    std::span<const CCompoundStreamRow> compoundStreams = {};
    std::span<const CContentTypeRow> contentTypes = {};
    std::span<const COdfMimeTypeRow> odfMimeTypes = {};
    // Namespaces of XML documents that no filter reads, each refused by its own error.
    std::span<const CRefusedNamespaceRow> refusedXmlNamespaces = {};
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
    const CDetectionRows* detection = nullptr;
};

// The modules of the library, in the order their start-up runs. Installed once, before any entry
// object is made; an empty span removes them.
void InstallFormatModules(std::span<const CFormatModule* const> modules);
std::span<const CFormatModule* const> GetFormatModules();

// What the installed modules offer under a name; null when no module has it.
const CTextFilterEntry* FindTextFilterEntry(const Korv::CUnicodeString& name);
const CMetadataFilterEntry* FindMetadataFilterEntry(const Korv::CUnicodeString& name);
std::vector<const CTextFilterEntry*> GetTextFilterEntries();
std::vector<const CMetadataFilterEntry*> GetMetadataFilterEntries();

// The rows of one kind of every installed module, in module order.
template <class Row> std::vector<const Row*> GetDetectionRows(std::span<const Row> CDetectionRows::* list)
{
    std::vector<const Row*> rows;
    for (const CFormatModule* module : GetFormatModules())
        if (module->detection)
            for (const Row& row : module->detection->*list)
                rows.push_back(&row);
    return rows;
}

// Entries or rows by their places, those without a place left out.
template <class Row> std::vector<const Row*> ByPlace(std::vector<const Row*> rows, int Row::* place)
{
    std::erase_if(rows, [place](const Row* row) { return row->*place < 0; });
    std::stable_sort(rows.begin(), rows.end(),
                     [place](const Row* a, const Row* b) { return a->*place < b->*place; });
    return rows;
}
// The package probes of the modules; the first module that has a probe answers.
bool ProbeZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool ProbeFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
} // namespace Quillex
