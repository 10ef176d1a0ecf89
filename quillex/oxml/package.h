// An Office Open XML package unpacked into a private folder, saved again in zip or flat form.
//
// Format modules read and write ordinary part files in the folder. The zip form keeps its source
// archive open for its whole life, so that a save copies every untouched entry's compressed bytes
// (entries that could not be unpacked included) even when the source file went away meanwhile.
#pragma once

#include "oxml/contenttypes.h"
#include "oxml/relationships.h"

#include <korv/string.h>
#include <korv/tempfile.h>

#include <memory>
#include <vector>

class IProgressCallback;

namespace OXml
{
class CPackage
{
public:
    static constexpr int zipKind = 0;
    static constexpr int flatKind = 1;

    // Unpacks the file into a new temporary folder, reporting entry by entry; a failure or a cancel
    // deletes the folder again.
    CPackage(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress = nullptr);
    // A new empty package.
    CPackage();
    // Deletes the folder; nothing is saved.
    virtual ~CPackage();
    CPackage(const CPackage&) = delete;
    CPackage& operator=(const CPackage&) = delete;

    // Writes the content types, and the package relationships when they changed.
    virtual void SaveParts();
    // The program named in the flat form's "mso-application" instruction; none here.
    virtual Korv::CUnicodeString GetProgId() const;

    // Writes the folder as a package file, reporting while the zip form is written. The target is an
    // export target (korv/exportfile.h): it changes only once the whole file is written, and not at
    // all after a failure or a cancel. Callers call SaveParts first.
    void Save(const Korv::CUnicodeString& target, int kind, IProgressCallback* progress = nullptr);
    // The full path of a new part named relative to the source part's folder; registers its
    // content type and a relationship from the source. The caller writes the file.
    Korv::CUnicodeString CreatePart(CRelationships& relationships, const Korv::CUnicodeString& name,
                                    const Korv::CUnicodeString& relationshipType,
                                    const Korv::CUnicodeString& contentType);
    // The full path a new part of the name would take; a file error when the name is taken.
    static Korv::CUnicodeString PlacePart(const CRelationships& relationships, const Korv::CUnicodeString& name);
    // The first name of name, then name with 1, 2, … before its extension, that no file of the
    // folder takes: a part that nothing relates keeps its name.
    static Korv::CUnicodeString FindFreePartName(const CRelationships& relationships, const Korv::CUnicodeString& name);

    // Takes a part out: its file, the package relationships that name it and its content-type
    // override.
    void RemovePart(const Korv::CUnicodeString& path);
    // Raises "ERR_QLX_FILE_CORRUPT" for a file error that the package's content caused on a file of
    // its folder (a part that is a folder, a part not there, a name taken twice), so that no message
    // names the private folder; returns for any other error, which the caller throws on.
    void CheckPartFileError(const Korv::CFileException& e) const;

    const Korv::CUnicodeString& GetFolder() const { return m_folder; }
    CContentTypes& GetContentTypes() const;
    CRelationships& GetPackageRelationships() const;

    // An entry of the source archive and what became of it.
    struct CSourceEntry
    {
        enum TState
        {
            extracted,
            failed,  // damaged or over the limits: carried through by the zip form
            refused, // an unsafe name or a link: left out
            folder,  // kept as it is
        };
        Korv::CUnicodeString name;
        Korv::CUnicodeString path; // the file in the folder
        TState state = extracted;
    };

protected:
    Korv::CUnicodeString m_folder;
    std::unique_ptr<CContentTypes> m_contentTypes;
    std::unique_ptr<CRelationships> m_packageRelationships;

private:
    void Open(const Korv::CUnicodeString& path, int kind, IProgressCallback* progress);
    void SaveZip(const Korv::CUnicodeString& target, IProgressCallback* progress) const;
    void DeleteFolder() noexcept;

    std::unique_ptr<Korv::CTemporaryFolder> m_temporaryFolder; // m_folder, removed with the package
    int m_sourceHandle = -1; // the zip form's source archive, open until destruction
    std::vector<CSourceEntry> m_sourceEntries;
};

// Unpacks every entry of the zip file into the folder; what cannot be unpacked is left out and
// reported in the answer.
std::vector<CPackage::CSourceEntry> ExtractZipPackage(const Korv::CUnicodeString& path,
                                                      const Korv::CUnicodeString& folder,
                                                      IProgressCallback* progress = nullptr);
} // namespace OXml

// The main part's content type of a zip package or a flat package; false when none is found.
// Neither throws for a file of another kind; a zip archive over the entry limit, or one that holds
// "_rels/.rels" or "[Content_Types].xml" twice, raises "ERR_QLX_FILE_CORRUPT", since no reader
// could take it as it is.
bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool GetFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
