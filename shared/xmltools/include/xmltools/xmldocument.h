// DOM documents bound to a namespaces map: one that lives in memory, and one loaded from and
// saved to a file.
#pragma once

#include <korv/object.h>
#include <xmlplatform/dom.h>
#include <xmltools/xmlelement.h>

// A DOM document whose path selections know the map's prefixes, and "def" for its default
// namespace. Without a map, selections know no prefixes.
Korv::CPtr<XmlPlatform::CDomDocument> CreateXmlDomDocument(const CXMLNamespacesMap* map);

class CXMLBaseDocument
{
public:
    explicit CXMLBaseDocument(const CXMLNamespacesMap* map);
    virtual ~CXMLBaseDocument();
    CXMLBaseDocument(const CXMLBaseDocument&) = delete;
    CXMLBaseDocument& operator=(const CXMLBaseDocument&) = delete;

    // The empty handle when the document has no document element.
    CXMLElement GetRoot() const;
    // A new document element in place of any earlier one.
    CXMLElement CreateRoot(const Korv::CUnicodeString& qualifiedName);
    void CreateRoot(const Korv::CUnicodeString& qualifiedName, CXMLElement& root);
    // Replaces the content by the parsed text; ERR_XML_ERROR when it is not a well-formed document.
    CXMLElement LoadXml(const Korv::CUnicodeString& text);

    const CXMLNamespacesMap* GetNamespacesMap() const { return m_map; }
    XmlPlatform::CDomDocument& GetDom() const { return *m_dom; }

protected:
    Korv::CPtr<XmlPlatform::CDomDocument> m_dom;
    const CXMLNamespacesMap* m_map;
};

class CXMLMemoryDocument : public CXMLBaseDocument
{
public:
    explicit CXMLMemoryDocument(const CXMLNamespacesMap* map);
};

class CXMLFileDocument : public CXMLBaseDocument
{
public:
    // A file that is not there raises the file-not-found exception, or with allowMissing leaves
    // the document empty; an existing file that does not load raises ERR_XML_ERROR.
    CXMLFileDocument(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map, bool allowMissing);
    ~CXMLFileDocument() override;

    const Korv::CUnicodeString& GetPath() const { return m_path; }
    // Writes the document to its path as UTF-8, making missing folders first.
    void Save();

private:
    Korv::CUnicodeString m_path;
};
