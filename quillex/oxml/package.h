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

namespace OXml
{
class CPackage
{
public:
    static constexpr int zipKind = 0;
    static constexpr int flatKind = 1;

    // Unpacks the file into a new temporary folder; a failure deletes the folder again.
    CPackage(const Korv::CUnicodeString& path, int kind);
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

    // Writes the folder as a package file; the target's folder is made when missing and the
    // target changes only once the whole file is written. Callers call SaveParts first.
    void Save(const Korv::CUnicodeString& target, int kind);
    // The full path of a new part named relative to the source part's folder; registers its
    // content type and a relationship from the source. The caller writes the file.
    Korv::CUnicodeString CreatePart(CRelationships& relationships, const Korv::CUnicodeString& name,
                                    const Korv::CUnicodeString& relationshipType,
                                    const Korv::CUnicodeString& contentType);
    // The full path a new part of the name would take; a file error when the name is taken.
    static Korv::CUnicodeString PlacePart(const CRelationships& relationships, const Korv::CUnicodeString& name);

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
    void Open(const Korv::CUnicodeString& path, int kind);
    void SaveZip(const Korv::CUnicodeString& target) const;
    void DeleteFolder() noexcept;

    std::unique_ptr<Korv::CTemporaryFolder> m_temporaryFolder; // m_folder, removed with the package
    int m_sourceHandle = -1; // the zip form's source archive, open until destruction
    std::vector<CSourceEntry> m_sourceEntries;
};

// Unpacks every entry of the zip file into the folder; what cannot be unpacked is left out and
// reported in the answer.
std::vector<CPackage::CSourceEntry> ExtractZipPackage(const Korv::CUnicodeString& path,
                                                      const Korv::CUnicodeString& folder);
} // namespace OXml

// The main part's content type of a zip package or a flat package; false when none is found.
// Neither throws for a bad file.
bool GetZipPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
bool GetFlatPackageMainContentType(const Korv::CUnicodeString& path, Korv::CUnicodeString& contentType);
