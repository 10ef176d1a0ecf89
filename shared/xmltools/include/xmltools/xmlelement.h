// A light, copyable handle to one element of a DOM document, with the namespaces map that gives
// its names their qualified form. Paths are '/'-separated qualified names.
#pragma once

#include <korv/containers.h>
#include <xmlplatform/dom.h>
#include <xmltools/xmlattributes.h>

class CXMLElement : public CXMLAttributesBase
{
public:
    // The empty handle.
    CXMLElement() = default;
    // A null element gives the empty handle; a real one needs the map of its document.
    CXMLElement(const XmlPlatform::CDomElement& element, const CXMLNamespacesMap* map);

    bool IsEmpty() const { return m_element.IsNull(); }
    const XmlPlatform::CDomElement& GetDomElement() const { return m_element; }
    const CXMLNamespacesMap* GetNamespacesMap() const { return m_map; }
    friend bool operator==(const CXMLElement& a, const CXMLElement& b) { return a.m_element == b.m_element; }

    // Names
    Korv::CUnicodeString GetName() const;
    Korv::CUnicodeString GetLocalName() const;
    Korv::CUnicodeString GetNamespaceUri() const;

    // Navigation; the empty handle when there is no such element.
    CXMLElement GetParent() const;
    CXMLElement GetPreviousSiblingElement() const;
    CXMLElement GetNextSiblingElement() const;
    CXMLElement GetFirstChildElement() const;
    CXMLElement GetLastChildElement() const;

    // Insertion; an element of another document is copied in. Each answers the inserted element.
    CXMLElement InsertFirstChild(const CXMLElement& element);
    CXMLElement AppendChild(const CXMLElement& element);
    CXMLElement InsertAfter(const CXMLElement& element);
    CXMLElement CreateElement(const Korv::CUnicodeString& qualifiedName) const;
    CXMLElement CreateFirstChild(const Korv::CUnicodeString& qualifiedName);
    CXMLElement AddChild(const Korv::CUnicodeString& qualifiedName);
    CXMLElement CreateAfter(const Korv::CUnicodeString& qualifiedName);

    // Selection by path
    CXMLElement FindChild(const Korv::CUnicodeString& path) const;
    CXMLElement GetChild(const Korv::CUnicodeString& path) const; // ERR_XML_ERROR when none
    void FindChildren(const Korv::CUnicodeString& path, Korv::CArray<CXMLElement>& result) const;
    void FindDescendants(const Korv::CUnicodeString& path, Korv::CArray<CXMLElement>& result) const;
    void RemoveChild(const Korv::CUnicodeString& path);
    void RemoveChildren(const Korv::CUnicodeString& path);
    void RemoveAllChildren();
    void Remove();

    bool FindChildAttribute(const Korv::CUnicodeString& path, const Korv::CUnicodeString& attribute,
                            Korv::CUnicodeString& value) const;
    bool FindChildIntAttribute(const Korv::CUnicodeString& path, const Korv::CUnicodeString& attribute,
                               int& value) const;
    Korv::CUnicodeString GetChildRequiredAttribute(const Korv::CUnicodeString& path,
                                                   const Korv::CUnicodeString& attribute) const;

    // Content
    Korv::CUnicodeString GetText() const;
    // Characters that XML cannot carry are left out.
    void SetText(const Korv::CUnicodeString& text);
    Korv::CUnicodeString GetXml() const;
    CXMLAttributes GetAttributes() const;

    // The path as XPath: with a default namespace, every unprefixed step gets the prefix "def".
    Korv::CUnicodeString MakeXPath(const Korv::CUnicodeString& path) const;

    int GetCount() const override;
    Korv::CUnicodeString GetName(int index) const override;
    Korv::CUnicodeString GetNamespaceUri(int index) const override;
    Korv::CUnicodeString GetLocalName(int index) const override;
    Korv::CUnicodeString GetValue(int index) const override;
    void RemoveAttribute(const Korv::CUnicodeString& qualifiedName) override;
    void RemoveAttributeAt(int index) override;
    bool FindAttribute(const Korv::CUnicodeString& qualifiedName, Korv::CUnicodeString& value) const override;
    // Characters that XML cannot carry are left out of the value.
    void SetAttribute(const Korv::CUnicodeString& qualifiedName, const Korv::CUnicodeString& value) override;
    using CXMLAttributesBase::SetAttribute;

private:
    const XmlPlatform::CDomElement& Element() const; // internal error on the empty handle
    CXMLElement Wrap(const XmlPlatform::CDomElement& element) const { return CXMLElement(element, m_map); }
    XmlPlatform::CAttribute AttributeAt(int index) const;
    int IndexOf(const Korv::CUnicodeString& qualifiedName) const;

    XmlPlatform::CDomElement m_element;
    const CXMLNamespacesMap* m_map = nullptr;
};
