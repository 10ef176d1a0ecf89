// The content types of an unpacked package: "[Content_Types].xml" of its folder, in memory.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"

#include <korv/string.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace OXml
{
class CContentTypes
{
public:
    // Loads the folder's file, or starts with the xml and rels defaults when there is none.
    explicit CContentTypes(const Korv::CUnicodeString& folder);

    // The override of the part, else the default of its extension, else empty. Paths are full
    // paths of files inside the folder.
    Korv::CUnicodeString GetPartContentType(const Korv::CUnicodeString& path) const;
    // "ERR_QLX_FILE_CORRUPT" when the part has no content type.
    Korv::CUnicodeString GetRequiredPartContentType(const Korv::CUnicodeString& path) const;
    // Records an override unless the part's type resolves to this one already.
    void SetPartContentType(const Korv::CUnicodeString& path, const Korv::CUnicodeString& contentType);
    // Drops the part's override, if it has one.
    void RemovePartContentType(const Korv::CUnicodeString& path);
    void Save();
    void Read(const CXMLElement& types);

    const Korv::CUnicodeString& GetFolder() const { return m_folder; }

private:
    // Kept in insertion order, so that a save writes the same file for the same package.
    struct CTypeMap
    {
        std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> entries;
        std::unordered_map<Korv::CUnicodeString, size_t> index;
        const Korv::CUnicodeString* Find(const Korv::CUnicodeString& key) const;
        // False when the key is there already.
        bool Add(const Korv::CUnicodeString& key, const Korv::CUnicodeString& type);
        void Set(const Korv::CUnicodeString& key, const Korv::CUnicodeString& type);
        void Remove(const Korv::CUnicodeString& key);
    };

    Korv::CUnicodeString m_folder;
    std::unique_ptr<COXmlFileDocument> m_document;
    CTypeMap m_defaults;  // lower-case extension without the dot
    CTypeMap m_overrides; // part name as written
};
} // namespace OXml
