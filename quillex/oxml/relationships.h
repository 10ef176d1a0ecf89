// The relationships of one source: a part file of an unpacked package, or the package itself.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"

#include <korv/string.h>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace OXml
{
struct CRelationship
{
    Korv::CUnicodeString Id;
    Korv::CUnicodeString Type;
    // Internal: the full path of the target file, empty when the target lies outside the package
    // folder (such a target names no file). External: the text as written.
    Korv::CUnicodeString Target;
    bool external = false;
};

class CRelationships
{
public:
    static constexpr int partLevel = 0;
    static constexpr int packageLevel = 1;

    // Level 0: path is a part file, its ".rels" is beside it in "_rels". Level 1: path is the
    // package folder, its ".rels" is "_rels/.rels". Internal targets are resolved inside the
    // package folder (for level 1 the path itself when none is given).
    CRelationships(const Korv::CUnicodeString& path, int level, const Korv::CUnicodeString& packageFolder = {});

    // "ERR_QLX_FILE_CORRUPT" when no record has the id.
    CRelationship GetRelationship(const Korv::CUnicodeString& id) const;
    // "ERR_QLX_FILE_CORRUPT" when no record has the id or its type differs.
    Korv::CUnicodeString GetTarget(const Korv::CUnicodeString& id, const Korv::CUnicodeString& type) const;
    // The file of a part the source needs: as GetTarget, and an external target, which names no
    // part of the package, is "ERR_QLX_FILE_CORRUPT" too. Empty when the target lies outside the
    // package folder. Without a type, a record of any type will do.
    Korv::CUnicodeString GetPartTarget(const Korv::CUnicodeString& id, const Korv::CUnicodeString& type) const;
    Korv::CUnicodeString GetPartTarget(const Korv::CUnicodeString& id) const;
    // The target of the first internal record of the type that names a file, or empty: the
    // answer is always a part file, never an external target.
    Korv::CUnicodeString FindTargetByType(const Korv::CUnicodeString& type) const;
    Korv::CUnicodeString AddRelationship(const Korv::CUnicodeString& type, const Korv::CUnicodeString& targetPath);
    Korv::CUnicodeString AddExternalRelationship(const Korv::CUnicodeString& type, const Korv::CUnicodeString& target);
    // Removes the records the test picks, with their elements; answers how many went. The file is
    // written at the next save.
    int RemoveRelationships(const std::function<bool(const CRelationship&)>& drop);
    // Drops every internal relationship whose target is the file.
    void RemoveRelationshipsTo(const Korv::CUnicodeString& targetPath);
    // Writes the ".rels" file when a relationship was added or removed since loading or the last save.
    void Save();

    const Korv::CUnicodeString& GetSourceFolder() const { return m_sourceFolder; }
    const Korv::CUnicodeString& GetPackageFolder() const { return m_packageFolder; }
    const std::vector<CRelationship>& GetRecords() const { return m_records; }

private:
    void ReadRelationship(const CXMLElement& element);
    Korv::CUnicodeString AddRecord(const Korv::CUnicodeString& type, const Korv::CUnicodeString& target, bool external);

    bool m_changed = false;
    Korv::CUnicodeString m_sourceFolder;
    Korv::CUnicodeString m_packageFolder;
    std::unique_ptr<COXmlFileDocument> m_document;
    std::vector<CRelationship> m_records;
    std::unordered_map<Korv::CUnicodeString, size_t> m_byId;
};
} // namespace OXml
