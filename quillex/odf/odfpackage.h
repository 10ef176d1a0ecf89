// OpenDocument packages: the three document kinds with their extensions and media types, the cheap
// probe of a file's kind, and the package with its manifest. The package's entries are read in
// place from the zip (inflated when read) and what is written stays in memory until it is saved;
// nothing is unpacked to disk.
#pragma once

#include <xmltools/xmldocument.h>
#include <xmltools/xmlelement.h>

#include <korv/array.h>
#include <korv/object.h>
#include <korv/string.h>

#include <memory>

namespace OXml
{
class CPackageFiles;
}

namespace Quillex
{
class CFileStorage;
}

namespace Odf
{
// 0 text ("odt"), 1 presentation ("odp"), 2 spreadsheet ("ods").
enum TOdfDocumentType
{
    odfText = 0,
    odfPresentation = 1,
    odfSpreadsheet = 2,
};

// Another type is an internal error.
Korv::CUnicodeString GetFileExtension(int type);
Korv::CString GetMimeType(int type);
// The media type of the OpenDocument package at the path: its stored "mimetype" entry, else the
// manifest's entry for "/"; empty for anything else. Never raises for a bad file.
Korv::CString ReadPackageMimeType(const Korv::CUnicodeString& path);

struct CManifestEntry
{
    Korv::CUnicodeString FullPath;
    Korv::CUnicodeString MediaType;
    int Size = 0;                // read only for encrypted entries
    CXMLElement EncryptionData; // empty: not encrypted
};

class COdfManifest
{
public:
    // Loads the manifest at the path, a package part or a file; a missing one is empty. A root other
    // than "manifest:manifest" or a repeated full path is "ERR_QLX_FILE_CORRUPT"; a missing
    // full path, or a missing or non-numeric size of an encrypted entry, "ERR_XML_ERROR".
    explicit COdfManifest(const Korv::CUnicodeString& path);
    ~COdfManifest();

    // Writes the entries back, sorted by full path; without entries the manifest goes away.
    void Save();
    int FindEntry(const Korv::CUnicodeString& fullPath) const;
    Korv::CUnicodeString GetMediaType(const Korv::CUnicodeString& fullPath) const;
    void SetMediaType(const Korv::CUnicodeString& fullPath, const Korv::CUnicodeString& mediaType);
    bool IsEncrypted(const Korv::CUnicodeString& fullPath) const;

    Korv::CUnicodeString Path;
    Korv::CArray<CManifestEntry> Entries; // sorted by FullPath in code-unit order

private:
    // Keeps the parsed document whose encryption-data elements the entries hold.
    std::shared_ptr<CXMLBaseDocument> m_source;
};

class COdfPackage
{
public:
    // Opens the package at the path; zip damage is "ERR_QLX_FILE_CORRUPT", a missing file its
    // file error.
    explicit COdfPackage(const Korv::CUnicodeString& path);
    // The same over zip bytes held in memory (the package an import kept).
    COdfPackage(const void* zipBytes, size_t size);
    // A new, empty package.
    COdfPackage();
    ~COdfPackage();
    COdfPackage(const COdfPackage&) = delete;
    COdfPackage& operator=(const COdfPackage&) = delete;

    // Writes a zip at the path: "mimetype" first and stored when there is a media type, then the
    // rewritten manifest and every other entry. The target appears only once it is complete. A
    // source entry that cannot be read (damaged, over the zip limits) is "ERR_QLX_FILE_CORRUPT".
    void Save(const Korv::CUnicodeString& path);
    // The path of a package entry; read it with the part-file functions of oxml/packagefiles.h.
    Korv::CUnicodeString GetFilePath(const Korv::CUnicodeString& name) const;
    bool HasFile(const Korv::CUnicodeString& name) const;
    Korv::CString ReadFile(const Korv::CUnicodeString& name) const;
    void RemoveFile(const Korv::CUnicodeString& name);
    // The source zip's bytes as they are, for the document to keep (oxml/packagefiles.h); null for
    // a new package.
    Korv::CPtr<Quillex::CFileStorage> KeepSource();
    // Removes every XML entry whose prolog holds a document type declaration, with its manifest
    // entry: a kept part is copied unread, and its entities must not travel on. The declaration
    // that LibreOffice gives its Basic and dialog parts (a public identifier and a DTD named in
    // the package's own folder, nothing declared inline) declares nothing and stays.
    void DropPartsWithDocumentType();

    Korv::CUnicodeString Folder; // stands for the package; no such folder exists on disk
    Korv::CString MimeType;
    std::unique_ptr<COdfManifest> Manifest;

private:
    void OpenSource(int descriptor);
    void DropDocumentTypeParts();

    std::unique_ptr<OXml::CPackageFiles> m_files;
};
} // namespace Odf
