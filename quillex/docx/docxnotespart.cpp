/*
 * Loads one story part, indexes its items by w:id, and then serves lookups and appends new items.
 * The index and the highest id are built once on construction and kept current by AddItem.
 */
#include "docx/docxnotespart.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <algorithm>
#include <climits>

namespace OXml
{
CDocxNotesPart::CDocxNotesPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& rootName,
                               const Korv::CUnicodeString& itemName, const Korv::CUnicodeString& packageFolder)
    : m_document(path, WordprocessingMLNamespaces, false), m_itemName(itemName),
      m_relationships(path, CRelationships::partLevel, packageFolder)
{
    const CXMLElement root = m_document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == rootName);
    for (CXMLElement item = root.GetFirstChildElement(); !item.IsEmpty(); item = item.GetNextSiblingElement())
    {
        // Elements of another name are left in the tree but take no part in the index or in the
        // highest id.
        if (item.GetName() != itemName)
            continue;
        const int id = item.GetRequiredIntAttribute(u"w:id");
        CheckFileData(!m_items.Contains(id));
        m_items.SetAt(id, item);
        // Starts from 0, so a part with only ids -1 and 0 gives its first new item id 1.
        m_highestId = std::max(m_highestId, id);
    }
}

CXMLElement CDocxNotesPart::GetItem(int id) const
{
    CXMLElement item;
    // On a miss the handle stays empty, which is the answer for an unknown id.
    m_items.Lookup(id, item);
    return item;
}
CXMLElement CDocxNotesPart::AddItem(int& id)
{
    // The part's own ids may leave no room.
    CheckFileData(m_highestId < INT_MAX);
    id = ++m_highestId;
    CXMLElement item = m_document.GetRoot().AddChild(m_itemName);
    item.SetAttribute(u"w:id", Korv::UnicodeStr(id));
    // Indexed at once, so GetItem finds the new item without reloading the part.
    m_items.SetAt(id, item);
    m_changed = true;
    return item;
}
} // namespace OXml
