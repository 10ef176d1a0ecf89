/*
 * Serves one start tag's attributes from either of two forms. Until a change, reads go to
 * m_entries, which point at the parser's cached names and convert a value anew on each read. The
 * first change makes Changed copy the entries into m_copy, which answers everything until Clear.
 */
#include "xmlparserattributes.h"

#include <korv/base.h>

void CParserAttributes::Clear()
{
    m_entries.clear();
    if (m_changed)
    {
        m_copy.RemoveAll();
        m_changed = false;
    }
}

const CParserAttributes::CEntry& CParserAttributes::At(int index) const
{
    KORV_ASSERT(index >= 0 && index < static_cast<int>(m_entries.size()));
    return m_entries[static_cast<size_t>(index)];
}

Korv::CUnicodeString CParserAttributes::ValueOf(const CEntry& entry) const
{
    return entry.raw ? XmlPlatform::CRawStartTag::ValueText(entry.value)
                     : Korv::CUnicodeString::FromUtf8(entry.value);
}

// The reference is to m_copy, which the next Clear empties if it was in use.
CXMLAttributes& CParserAttributes::Changed()
{
    if (!m_changed)
    {
        m_copy.RemoveAll();
        for (const CEntry& entry : m_entries)
            m_copy.AddAttribute(entry.name->uri, entry.name->localName, ValueOf(entry));
        // Set only after the whole copy is made: if a conversion throws, reads still use the
        // entries, and the next attempt starts by emptying the partial copy.
        m_changed = true;
    }
    return m_copy;
}

int CParserAttributes::GetCount() const
{
    return m_changed ? m_copy.GetCount() : static_cast<int>(m_entries.size());
}

Korv::CUnicodeString CParserAttributes::GetName(int index) const
{
    return m_changed ? m_copy.GetName(index) : At(index).name->qualifiedName;
}

Korv::CUnicodeString CParserAttributes::GetNamespaceUri(int index) const
{
    return m_changed ? m_copy.GetNamespaceUri(index) : At(index).name->uri;
}

Korv::CUnicodeString CParserAttributes::GetLocalName(int index) const
{
    return m_changed ? m_copy.GetLocalName(index) : At(index).name->localName;
}

Korv::CUnicodeString CParserAttributes::GetValue(int index) const
{
    return m_changed ? m_copy.GetValue(index) : ValueOf(At(index));
}

// The prefix is looked up in the map, not in the document's declarations, and one the map lacks is
// an internal error. A name without a prefix matches only attributes in no namespace. When nothing
// is found in the entries, value is left untouched.
bool CParserAttributes::FindAttribute(const Korv::CUnicodeString& qualifiedName,
                                      Korv::CUnicodeString& value) const
{
    if (m_changed)
        return m_copy.FindAttribute(qualifiedName, value);
    // As CXMLAttributes looks: by namespace name and local name.
    std::u16string_view uri, local;
    m_map.SplitAttributeName(qualifiedName, uri, local);
    for (const CEntry& entry : m_entries)
        if (entry.name->localName.Std() == local && entry.name->uri.Std() == uri)
        {
            value = ValueOf(entry);
            return true;
        }
    return false;
}

void CParserAttributes::RemoveAttribute(const Korv::CUnicodeString& qualifiedName)
{
    Changed().RemoveAttribute(qualifiedName);
}

void CParserAttributes::RemoveAttributeAt(int index)
{
    Changed().RemoveAttributeAt(index);
}

void CParserAttributes::SetAttribute(const Korv::CUnicodeString& qualifiedName,
                                     const Korv::CUnicodeString& value)
{
    Changed().SetAttribute(qualifiedName, value);
}
