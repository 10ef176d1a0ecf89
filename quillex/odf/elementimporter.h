// The element importers: one short-lived content handler per XML element of styles.xml and
// content.xml. A container hands each child to the importer the element-name table names for it,
// collects the children it keeps as XML, skips or passes through the others; an atom takes its
// element whole at its end tag.
#pragma once

#include "odf/importcontext.h"

#include <xmltools/xmlparser.h>

namespace Odf
{
class CElementImporter : public CXMLParserDefaultContentHandler
{
public:
    // Once, with a name and a context (internal error otherwise).
    virtual void Init(const Korv::CUnicodeString& name, COdfImportContext* context);
    virtual bool NeedsUniqueName() { return false; }
    const Korv::CUnicodeString& GetName() const;
    COdfImportContext& Context() const;

private:
    Korv::CUnicodeString m_name;
    COdfImportContext* m_context = nullptr;
};

class CAtomElementImporter : public CElementImporter
{
public:
    CAtomElementImporter();
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void ProcessCollectedElement(const CXMLElement& element) override;

protected:
    virtual void ImportElement(const CXMLElement& element) = 0;
    const Korv::CPtr<CAtomElementData>& ElementData() const { return m_data; }

private:
    Korv::CPtr<CAtomElementData> m_data;
};

class CContainerElementImporter : public CElementImporter
{
public:
    CContainerElementImporter();
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void EndElement(const Korv::CUnicodeString& name) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;

protected:
    virtual void OnElementStart() = 0;
    virtual void OnElementEnd() = 0;
    const Korv::CPtr<CContainerElementData>& ElementData() const { return m_data; }
    CXMLAttributes& KeptAttributes() const { return m_data->Attributes; }

    Korv::CArray<Korv::CUnicodeString> PreludeNames;
    Korv::CArray<Korv::CUnicodeString> EpilogueNames;
    // More prelude names, from a fixed list that every importer of a kind shares: an importer is
    // made for every element, and a list of its own would be made with it.
    void SharePreludeNames(const Korv::CArray<Korv::CUnicodeString>& names) { m_sharedPreludeNames = &names; }
    bool IsPreludeName(const Korv::CUnicodeString& name) const;
    Korv::CArray<CXMLElement> PreludeChildren;
    Korv::CArray<CXMLElement> EpilogueChildren;

private:
    Korv::CPtr<CContainerElementData> m_data;
    const Korv::CArray<Korv::CUnicodeString>* m_sharedPreludeNames = nullptr;
    bool m_started = false;
};

// Character data goes into the current paragraph.
class CElementWithTextImporter : public CContainerElementImporter
{
public:
    void Characters(const Korv::CUnicodeString& text) override;
};

class CIgnoreWithContent : public CElementImporter
{
public:
    void StartElement(const Korv::CUnicodeString&, CXMLAttributesBase&, IElementParsingControl& control) override
    {
        control.SetSkipElement(true);
    }
};

// The element leaves no trace; its children are read. Ruby base text is text of the paragraph.
class CIgnoreTagsProcessContent : public CContainerElementImporter
{
public:
    void Characters(const Korv::CUnicodeString& text) override;

protected:
    void OnElementStart() override {}
    void OnElementEnd() override {}
};

// The element becomes one object character (or a block holding one) carrying its element data.
class CObjectImporter : public CAtomElementImporter
{
public:
    bool NeedsUniqueName() override { return true; }

protected:
    void ImportElement(const CXMLElement& element) override;
};

// "office:scripts" is kept on the document as XML; it never runs.
class CScriptsImporter : public CAtomElementImporter
{
protected:
    void ImportElement(const CXMLElement& element) override;
};

// The importer of an element, initialised; null when the table has none for the name.
Korv::CPtr<CElementImporter> CreateElementImporter(const Korv::CUnicodeString& name, COdfImportContext* context);
// The element-name table, built at load and freed at unload.
void BuildElementNameMap();
void DestroyElementNameMap();
int GetElementNameTableSize();
bool IsInList(const Korv::CArray<Korv::CUnicodeString>& names, const Korv::CUnicodeString& name);
} // namespace Odf
