// The attribute list that the parser hands to its handlers for one start tag.
//
// It keeps the names the parse has converted already and the values as the reader has them, and
// converts a value only when a handler reads it. A handler that changes the list gets a converted
// copy to change.
#pragma once

#include "xmlnamecache.h"

#include <xmltools/xmlattributes.h>

#include <string_view>
#include <vector>

class CParserAttributes : public CXMLAttributesBase
{
public:
    explicit CParserAttributes(const CXMLNamespacesMap& map) : m_map(map), m_copy(&map) {}

    // The value stays the reader's until Clear. A raw value is in the reader's attribute form,
    // otherwise it is plain UTF-8.
    void Add(const CParsedName& name, std::string_view value, bool raw)
    {
        m_entries.push_back({&name, value, raw});
    }
    void Clear();

    int GetCount() const override;
    Korv::CUnicodeString GetName(int index) const override;
    Korv::CUnicodeString GetNamespaceUri(int index) const override;
    Korv::CUnicodeString GetLocalName(int index) const override;
    Korv::CUnicodeString GetValue(int index) const override;
    void RemoveAttribute(const Korv::CUnicodeString& qualifiedName) override;
    void RemoveAttributeAt(int index) override;
    bool FindAttribute(const Korv::CUnicodeString& qualifiedName, Korv::CUnicodeString& value) const override;
    void SetAttribute(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& value) override;
    using CXMLAttributesBase::SetAttribute;

private:
    struct CEntry
    {
        const CParsedName* name;
        std::string_view value;
        bool raw;
    };

    const CEntry& At(int index) const;
    Korv::CUnicodeString ValueOf(const CEntry& entry) const;
    // From here on the list is the converted copy.
    CXMLAttributes& Changed();

    const CXMLNamespacesMap& m_map;
    std::vector<CEntry> m_entries;
    bool m_changed = false;
    CXMLAttributes m_copy;
};
