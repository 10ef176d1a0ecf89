// A story part of a DOCX package (footnotes, endnotes, comments): its document, its relationships
// and an index from each item's w:id to the item, so that a reference costs one lookup.
#pragma once

#include "oxml/relationships.h"

#include <korv/hashmap.h>
#include <korv/string.h>

namespace OXml
{
class CDocxNotesPart
{
public:
    // The file must exist. A root other than rootName, or two items of one w:id, is
    // "ERR_QLX_FILE_CORRUPT"; an item without a numeric w:id is "ERR_XML_ERROR". The part's
    // relationship targets resolve inside the package folder (the part's own folder when empty).
    CDocxNotesPart(const Korv::CUnicodeString& path, const Korv::CUnicodeString& rootName,
                   const Korv::CUnicodeString& itemName, const Korv::CUnicodeString& packageFolder = {});
    CDocxNotesPart(const CDocxNotesPart&) = delete;
    CDocxNotesPart& operator=(const CDocxNotesPart&) = delete;

    // The item itself, in the part's own tree; the empty handle when no item has the id.
    CXMLElement GetItem(int id) const;
    // A new empty item at the end of the part, with an id above every id of the part.
    CXMLElement AddItem(int& id);

    COXmlFileDocument& GetDocument() { return m_document; }
    CRelationships& GetRelationships() { return m_relationships; }
    // Set by a writer that changed an item, so that the part is saved.
    void SetChanged() { m_changed = true; }
    bool IsChanged() const { return m_changed; }

private:
    COXmlFileDocument m_document;
    Korv::CUnicodeString m_itemName;
    int m_highestId = 0;
    Korv::CHashMap<int, CXMLElement> m_items;
    CRelationships m_relationships;
    bool m_changed = false;
};
} // namespace OXml
