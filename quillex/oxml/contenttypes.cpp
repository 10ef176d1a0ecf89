/*
 * Keeps the content types of a package's parts, read from [Content_Types].xml in the package
 * folder or started afresh when there is none. Types live in two ordered maps, defaults by file
 * extension and overrides by part name, and a lookup tries the override first. Changes stay in
 * memory until Save rebuilds the document from both maps.
 */
#include "oxml/contenttypes.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/filesystem.h>

namespace FS = Korv::FileSystem;

namespace OXml
{
// The index gives the position in the entry list. The returned pointer leads into that list, so it
// must not be kept across a change to the map.
const Korv::CUnicodeString* CContentTypes::CTypeMap::Find(const Korv::CUnicodeString& key) const
{
    const auto found = index.find(key);
    return found == index.end() ? nullptr : &entries[found->second].second;
}

bool CContentTypes::CTypeMap::Add(const Korv::CUnicodeString& key, const Korv::CUnicodeString& type)
{
    // The position is taken before the entry is appended, so it is the one the entry will get. A
    // known key returns false and keeps its old type.
    if (!index.emplace(key, entries.size()).second)
        return false;
    entries.emplace_back(key, type);
    return true;
}

void CContentTypes::CTypeMap::Set(const Korv::CUnicodeString& key, const Korv::CUnicodeString& type)
{
    // Add fails only when the key exists, so the index lookup cannot insert anything. The entry
    // keeps its place in the order.
    if (!Add(key, type))
        entries[index[key]].second = type;
}

void CContentTypes::CTypeMap::Remove(const Korv::CUnicodeString& key)
{
    const auto found = index.find(key);
    if (found == index.end())
        return;
    entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(found->second));
    // Erasing moves all later entries down by one, so their stored positions are wrong: after
    // removing the second of three, the third is at 1 and no longer 2.
    index.clear();
    for (size_t i = 0; i < entries.size(); ++i)
        index.emplace(entries[i].first, i);
}

CContentTypes::CContentTypes(const Korv::CUnicodeString& folder)
    : m_folder(folder),
      m_document(std::make_unique<COXmlFileDocument>(FS::MergePath(folder, u"[Content_Types].xml"),
                                                     ContentTypesNamespaces, true))
{
    const CXMLElement root = m_document->GetRoot();
    // An existing document is taken as it is, without adding the two defaults below.
    if (!root.IsEmpty())
    {
        CheckFileData(root.GetName() == u"Types");
        Read(root);
        return;
    }
    m_document->CreateRoot(u"Types");
    m_defaults.Add(u"xml", u"application/xml");
    m_defaults.Add(u"rels", u"application/vnd.openxmlformats-package.relationships+xml");
}

void CContentTypes::Read(const CXMLElement& types)
{
    if (types.IsEmpty())
        KORV_INTERNAL_ERROR();
    for (CXMLElement child = types.GetFirstChildElement(); !child.IsEmpty(); child = child.GetNextSiblingElement())
    {
        const Korv::CUnicodeString name = child.GetName();
        if (name == u"Default")
        {
            Korv::CUnicodeString extension = child.GetRequiredValue(u"Extension");
            // Extensions are compared in lower case, here and in the lookup. "PNG" and "png"
            // therefore count as duplicates, which the check below rejects.
            extension.MakeLower();
            const Korv::CUnicodeString type = child.GetRequiredValue(u"ContentType");
            CheckFileData(m_defaults.Add(extension, type));
        }
        else if (name == u"Override")
        {
            const Korv::CUnicodeString part = child.GetRequiredValue(u"PartName");
            const Korv::CUnicodeString type = child.GetRequiredValue(u"ContentType");
            CheckFileData(m_overrides.Add(part, type));
        }
    }
}

Korv::CUnicodeString CContentTypes::GetPartContentType(const Korv::CUnicodeString& path) const
{
    if (const Korv::CUnicodeString* type = m_overrides.Find(MakePartName(m_folder, path, true)))
        return *type;
    Korv::CUnicodeString extension = FS::GetExt(path);
    // The keys have no dot, so ".png" is cut to "png".
    extension = extension.Mid(extension.ReverseFind(u'.') + 1);
    extension.MakeLower();
    if (extension.IsEmpty())
        return {};
    const Korv::CUnicodeString* type = m_defaults.Find(extension);
    return type ? *type : Korv::CUnicodeString();
}

Korv::CUnicodeString CContentTypes::GetRequiredPartContentType(const Korv::CUnicodeString& path) const
{
    Korv::CUnicodeString type = GetPartContentType(path);
    // An empty type means that neither an override nor a default matches, which is treated as an
    // error in the file.
    CheckFileData(!type.IsEmpty());
    return type;
}

void CContentTypes::SetPartContentType(const Korv::CUnicodeString& path, const Korv::CUnicodeString& contentType)
{
    // No override is needed if the part already has this type. An .xml part of type
    // application/xml, for example, is covered by its default.
    if (GetPartContentType(path) == contentType)
        return;
    // A second type for the same part replaces the first.
    m_overrides.Set(MakePartName(m_folder, path, true), contentType);
}

void CContentTypes::RemovePartContentType(const Korv::CUnicodeString& path)
{
    // Afterwards the part falls back to the default of its extension, if there is one. Without an
    // override nothing changes.
    m_overrides.Remove(MakePartName(m_folder, path, true));
}

void CContentTypes::Save()
{
    CXMLElement root = m_document->GetRoot();
    // The old elements are removed first, or each save would add all entries again. The maps then
    // write theirs in the order of insertion, defaults before overrides.
    root.RemoveAllChildren();
    for (const auto& [extension, type] : m_defaults.entries)
    {
        CXMLElement element = root.AddChild(u"Default");
        element.SetAttribute(u"Extension", extension);
        element.SetAttribute(u"ContentType", type);
    }
    for (const auto& [part, type] : m_overrides.entries)
    {
        CXMLElement element = root.AddChild(u"Override");
        element.SetAttribute(u"PartName", part);
        element.SetAttribute(u"ContentType", type);
    }
    m_document->Save();
}
} // namespace OXml
