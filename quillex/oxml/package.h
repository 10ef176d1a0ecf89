// An Office Open XML package whose parts are read in place from its source and saved again in zip
// or flat form.
//
// The parts keep their paths below the package's folder (oxml/packagefiles.h), but nothing is
// unpacked: the zip form holds its source archive open for its whole life and inflates an entry
// only when something reads its part, and a save copies every untouched entry's compressed bytes
// (entries that could not be read included), even when the source file went away meanwhile.
#pragma once

#include "oxml/contenttypes.h"
#include "oxml/relationships.h"

#include "oxml/packagefiles.h"

#include <korv/string.h>

#include <memory>
#include <vector>

class IProgressCallback;

namespace QlxUtils
{
class CProgressStage;
}

namespace OXml
{
// A descriptor over a copy of the bytes that lives in memory only, never on disk, for
// CPackageFiles::OpenSource.
int MemoryDescriptor(const void* data, size_t size);

// Whether a reader takes the part for XML: by its extension (.xml, .rels, .vml) or a content type
// ending in "xml".
bool IsXmlPart(const Korv::CUnicodeString& path, const CContentTypes& types);

class CPackage
{
public:
    static constexpr int zipKind = 0;
    static constexpr int flatKind = 1;

    // Opens the file, reporting entry by entry: the zip form lists the archive, the flat form reads
    // its parts into memory.
    CPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress = nullptr);
    // A zip package read from bytes in memory (a copy is taken).
    CPackage(const void* zipBytes, size_t size, IProgressCallback* progress = nullptr);
    // A new empty package.
    CPackage();
    // Closes the source; nothing is saved.
    virtual ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Writes the content types, and the package relationships when they changed.
    virtual void SaveParts();
    // The program named in the flat form's "mso-application" instruction; none here.
    virtual Korv::CUnicodeString GetProgId() const;

    // Writes the parts as a package file, reporting while it is written and stopping on a cancel.
    // The target is an export target (korv/exportfile.h): it changes only once the whole file is
    // written, and not at all after a failure or a cancel. Callers call SaveParts first.
    void Save(const Korv::CUnicodeString& target, int kind, IProgressCallback* progress = nullptr);
    // The parts of a package without a source archive (the single-file form, a new package) as a
    // zip package held in memory, written through no file, for a writer to reopen. Callers call
    // SaveParts first.
    Korv::CPtr<Quillex::CFileStorage> SaveZipInMemory(IProgressCallback* progress = nullptr);
    // The full path of a new part named relative to the source part's folder; registers its
    // content type and a relationship from the source. The caller writes the file.
    Korv::CUnicodeString CreatePart(CRelationships& relationships, const Korv::CUnicodeString& name,
                                    const Korv::CUnicodeString& relationshipType,
                                    const Korv::CUnicodeString& contentType);
    // The full path a new part of the name would take; a file error when the name is taken.
    static Korv::CUnicodeString PlacePart(const CRelationships& relationships, const Korv::CUnicodeString& name);
    // The first name of name, then name with 1, 2, … before its extension, that no part of the
    // package takes: a part that nothing relates keeps its name.
    static Korv::CUnicodeString FindFreePartName(const CRelationships& relationships, const Korv::CUnicodeString& name);

    // Takes a part out: its file, the package relationships that name it and its content-type
    // override.
    void RemovePart(const Korv::CUnicodeString& path);
    // Raises "ERR_QLX_FILE_CORRUPT" for a file error that the package's content caused on one of its
    // parts (a part not there, a name taken twice), so that no message names the package's folder;
    // returns for any other error, which the caller throws on.
    void CheckPartFileError(const Korv::CFileException& e) const;
    // Whether the error is one that the package's content caused on one of its parts.
    bool IsPartFileDamage(const Korv::CFileException& e) const;

    const Korv::CUnicodeString& GetFolder() const { return m_folder; }
    CPackageFiles& GetPartFiles() const { return *m_files; }
    CContentTypes& GetContentTypes() const;
    CRelationships& GetPackageRelationships() const;

protected:
    Korv::CUnicodeString m_folder;
    std::unique_ptr<CContentTypes> m_contentTypes;
    std::unique_ptr<CRelationships> m_packageRelationships;

private:
    void Open(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress);
    void SaveZip(const Korv::CUnicodeString& target, IProgressCallback* progress);
    // No written package carries a document type declaration, whose entities could expand or name
    // files for the next reader: an XML part holding one goes, with the relationships and the
    // content-type override that name it; a relationships part is written again without it.
    void DropDocumentTypeParts();
    // Adds every part, reporting over the first half of write's share.
    void AddParts(Zlib::CZipArchive& archive, QlxUtils::CProgressStage& write);

    std::unique_ptr<CPackageFiles> m_files; // holds m_folder
};
} // namespace OXml

// The main part's content type of a zip package or a flat package; false when none is found.
// Neither throws for a file of another kind; a zip archive over the entry limit, or one that holds
// "_rels/.rels" or "[Content_Types].xml" twice, raises "ERR_QLX_FILE_CORRUPT", since no reader
// could take it as it is.
bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool GetFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
