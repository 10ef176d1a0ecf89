// The entry object "Quillex.1", the filter interfaces every format module implements and the two
// ordered filter collections. Collections and filters are handed out as plain pointers that stay
// valid while the entry object lives.
#pragma once

#include <quillex/api.h>
#include <quillex/progress.h>

#include <korv/containers.h>
#include <korv/file.h>
#include <korv/object.h>

namespace Text
{
class ITextDocument;
}

namespace Quillex
{
class IMetadataInfo;

class QUILLEX_API IFormatFilter : public virtual Korv::IObject
{
public:
    // Only the monolingual document filter answers false.
    virtual bool IsForeignFormat() const { return true; }
    virtual Korv::CUnicodeString GetName() const = 0;
    virtual bool CanReadFile(const Korv::CUnicodeString& path) const = 0;
    virtual bool CanExportDocumentFrom(const Korv::CUnicodeString& importFilterName) const = 0;
    virtual Korv::CUnicodeString GetDisplayName() const = 0;
    virtual Korv::CUnicodeString GetDefaultExtension() const = 0;
    // Appends the extensions, without dots; the array is not emptied first.
    virtual void GetExtensions(Korv::CArray<Korv::CUnicodeString>& extensions) const = 0;
};

class QUILLEX_API ITextFormatFilter : public IFormatFilter
{
public:
    // progress and parameters may be null. A progress answer of false stops with the user exception.
    virtual void Import(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                        IProgressCallback* progress, Korv::IObject* parameters) = 0;
    virtual void Export(Text::ITextDocument* document, const Korv::CUnicodeString& path,
                        IProgressCallback* progress, Korv::IObject* parameters) = 0;
    // Whether Export writes one text file (RTF, HTML, plain text, a single-file XML form), which a
    // host may pass on as text; binary and package writers answer false.
    virtual bool WritesText() const { return false; }
};

// The second interface of the filters that convert clipboard content held in an open file.
class QUILLEX_API IClipboardFormatFilter : public virtual Korv::IObject
{
public:
    virtual void ImportFromFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                                IProgressCallback* progress, Korv::IObject* parameters) = 0;
    virtual void ExportToFile(Text::ITextDocument* document, Korv::CBaseFile* file,
                              IProgressCallback* progress, Korv::IObject* parameters) = 0;
};

class QUILLEX_API IMetadataFormatFilter : public IFormatFilter
{
public:
    virtual Korv::CPtr<IMetadataInfo> ReadMetadata(const Korv::CUnicodeString& path) = 0;
    // No metadata filter writes: an internal error in every one.
    virtual void WriteMetadata(const Korv::CUnicodeString& path, IMetadataInfo* info) = 0;
};

class QUILLEX_API ITextFormatFilterCollection : public virtual Korv::IObject
{
public:
    virtual int GetCount() const = 0;
    // An index outside 0 to GetCount() - 1 is an internal error.
    virtual ITextFormatFilter* GetFilter(int index) const = 0;
    // Exact, case-sensitive comparison with GetName; null when none.
    virtual ITextFormatFilter* FindFilter(const Korv::CUnicodeString& name) const = 0;
    // Puts "HtmlOnLibxmlFilter" or "HtmlFilter" in the place of the other one.
    virtual bool SelectHtmlFilter(const Korv::CUnicodeString& name) = 0;
};

class QUILLEX_API IMetadataFormatFilterCollection : public virtual Korv::IObject
{
public:
    virtual int GetCount() const = 0;
    virtual IMetadataFormatFilter* GetFilter(int index) const = 0;
    virtual IMetadataFormatFilter* FindFilter(const Korv::CUnicodeString& name) const = 0;
};

// The entry object, created by the registered name "Quillex.1".
class QUILLEX_API IQuillex : public virtual Korv::IObject
{
public:
    virtual ITextFormatFilterCollection* GetTextFormatFilters() const = 0;
    // The filter that reads the file, or null; raises the errors of files that cannot be read.
    virtual ITextFormatFilter* DetectFilter(const Korv::CUnicodeString& path) const = 0;
    virtual IMetadataFormatFilterCollection* GetMetadataFormatFilters() const = 0;
};
} // namespace Quillex
