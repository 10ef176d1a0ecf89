/*
 * Reads, looks up and edits the relationships of one part or of the whole package. Each
 * Relationship element of the XML document has one record in m_records, in the same order, and
 * m_byId maps an Id to the record's index; every edit must keep the three in step. Records hold
 * internal targets as resolved paths, while the XML keeps the text as written. Edits only set
 * m_changed, and nothing is stored until Save is called.
 */
#include "oxml/relationships.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/filesystem.h>

#include <algorithm>
#include <climits>
#include <string>

namespace FS = Korv::FileSystem;

namespace OXml
{
CRelationships::CRelationships(const Korv::CUnicodeString& path, int level, const Korv::CUnicodeString& packageFolder)
{
    Korv::CUnicodeString name;
    if (level == partLevel)
    {
        m_sourceFolder = FS::GetDrivePath(path);
        name = FS::GetNameExt(path);
    }
    else if (level == packageLevel)
        m_sourceFolder = path;
    else
        KORV_INTERNAL_ERROR();
    m_packageFolder = packageFolder.IsEmpty() ? m_sourceFolder : packageFolder;
    // For the part xl/workbook.xml this is xl/_rels/workbook.xml.rels; at package level the name
    // is empty, which gives _rels/.rels.
    m_document = std::make_unique<COXmlFileDocument>(FS::MergePath(m_sourceFolder, u"_rels/" + name + u".rels"),
                                                     RelationshipsNamespaces, true);
    const CXMLElement root = m_document->GetRoot();
    if (root.IsEmpty())
    {
        // m_changed stays false, so a part without relationships gets no file unless one is added.
        m_document->CreateRoot(u"Relationships");
        return;
    }
    CheckFileData(root.GetName() == u"Relationships");
    for (CXMLElement child = root.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
        if (child.GetName() == u"Relationship")
            ReadRelationship(child);
}

void CRelationships::ReadRelationship(const CXMLElement& element)
{
    if (element.IsEmpty())
        KORV_INTERNAL_ERROR();
    CRelationship record;
    record.Id = element.GetRequiredValue(u"Id");
    record.Type = element.GetRequiredValue(u"Type");
    record.Target = element.GetRequiredValue(u"Target");
    // Any other TargetMode counts as internal.
    record.external = element.GetValueOrDefault(u"TargetMode", u"Internal") == u"External";
    if (!record.external)
        record.Target = ResolveInternalTarget(m_packageFolder, m_sourceFolder, record.Target);
    // The size before the push is the new record's index. An Id that occurs twice is refused here.
    CheckFileData(m_byId.emplace(record.Id, m_records.size()).second);
    m_records.push_back(std::move(record));
}

CRelationship CRelationships::GetRelationship(const Korv::CUnicodeString& id) const
{
    const auto found = m_byId.find(id);
    CheckFileData(found != m_byId.end());
    return m_records[found->second];
}

Korv::CUnicodeString CRelationships::GetTarget(const Korv::CUnicodeString& id, const Korv::CUnicodeString& type) const
{
    const CRelationship record = GetRelationship(id);
    // External relationships pass too, with their target as written; GetPartTarget refuses them.
    CheckFileData(record.Type == type);
    return record.Target;
}

Korv::CUnicodeString CRelationships::GetPartTarget(const Korv::CUnicodeString& id,
                                                   const Korv::CUnicodeString& type) const
{
    const CRelationship record = GetRelationship(id);
    CheckFileData(record.Type == type && !record.external);
    return record.Target;
}

Korv::CUnicodeString CRelationships::GetPartTarget(const Korv::CUnicodeString& id) const
{
    const CRelationship record = GetRelationship(id);
    CheckFileData(!record.external);
    return record.Target;
}

Korv::CUnicodeString CRelationships::FindTargetByType(const Korv::CUnicodeString& type) const
{
    // The first match in document order wins; with none the result is empty, not an error.
    for (const CRelationship& record : m_records)
        if (record.Type == type && !record.external && !record.Target.IsEmpty())
            return record.Target;
    return {};
}

Korv::CUnicodeString CRelationships::AddRelationship(const Korv::CUnicodeString& type,
                                                     const Korv::CUnicodeString& targetPath)
{
    return AddRecord(type, MakePartName(m_sourceFolder, targetPath, false), false);
}

Korv::CUnicodeString CRelationships::AddExternalRelationship(const Korv::CUnicodeString& type,
                                                             const Korv::CUnicodeString& target)
{
    return AddRecord(type, target, true);
}

Korv::CUnicodeString CRelationships::AddRecord(const Korv::CUnicodeString& type, const Korv::CUnicodeString& target,
                                               bool external)
{
    if (!m_document || m_document->GetRoot().IsEmpty())
        KORV_INTERNAL_ERROR();
    m_changed = true;
    Korv::CUnicodeString id;
    // Starts after the number of records and goes on while the Id is taken: with rId1 and rId3
    // present, n starts at 3 and rId4 is given.
    for (long long n = static_cast<long long>(m_records.size()) + 1;; ++n)
    {
        if (n >= INT_MAX)
            KORV_INTERNAL_ERROR();
        id = u"rId" + Korv::CUnicodeString::FromUtf8(std::to_string(n));
        if (!m_byId.contains(id))
            break;
    }
    CXMLElement element = m_document->GetRoot().AddChild(u"Relationship");
    element.SetAttribute(u"Id", id);
    element.SetAttribute(u"Type", type);
    element.SetAttribute(u"Target", target);
    if (external)
        element.SetAttribute(u"TargetMode", u"External");
    // Reading the element back gives the new record the same checks and the same resolved target
    // as a loaded one.
    ReadRelationship(element);
    return id;
}

int CRelationships::RemoveRelationships(const std::function<bool(const CRelationship&)>& drop)
{
    if (!m_document)
        KORV_INTERNAL_ERROR();
    // The records were read from the elements in order, one each.
    std::vector<CRelationship> kept;
    size_t index = 0;
    int removed = 0;
    CXMLElement child = m_document->GetRoot().IsEmpty() ? CXMLElement() : m_document->GetRoot().GetFirstChildElement();
    while (!child.IsEmpty())
    {
        // Fetched first, since the child may be gone from the tree by the end of the turn.
        CXMLElement next = child.GetNextSiblingElement();
        if (child.GetName() == u"Relationship")
        {
            if (index >= m_records.size())
                KORV_INTERNAL_ERROR();
            // Elements of other names do not advance the index, as the constructor made no record
            // for them. The reference stays valid because m_records is replaced only after the
            // loop, so drop must not change this object.
            const CRelationship& record = m_records[index++];
            if (drop(record))
            {
                child.Remove();
                ++removed;
            }
            else
                kept.push_back(record);
        }
        child = next;
    }
    if (removed == 0)
        return 0;
    m_records = std::move(kept);
    // The indexes shift: when the first of three records goes, the other two move from 1 and 2 to
    // 0 and 1.
    m_byId.clear();
    for (size_t i = 0; i < m_records.size(); ++i)
        m_byId.emplace(m_records[i].Id, i);
    m_changed = true;
    return removed;
}

void CRelationships::RemoveRelationshipsTo(const Korv::CUnicodeString& targetPath)
{
    // Brought to canonical form to compare with the resolved targets of the records. External
    // targets are plain text and are left alone.
    const Korv::CUnicodeString target = FS::CanonicalizePath(targetPath);
    RemoveRelationships([&](const CRelationship& record) { return !record.external && record.Target == target; });
}

void CRelationships::Save()
{
    if (!m_document)
        KORV_INTERNAL_ERROR();
    if (!m_changed)
        return;
    m_document->Save();
    // Cleared only after the document was saved, so a save that raises can be tried again.
    m_changed = false;
}
} // namespace OXml
