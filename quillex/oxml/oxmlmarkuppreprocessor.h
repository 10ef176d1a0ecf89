// Markup compatibility for every Office Open XML reader: the Fallback of each AlternateContent is
// taken and each Choice dropped, namespaces declared ignorable are dropped (ProcessContent unwraps
// named elements of them), an element of a MustUnderstand namespace stops the reading, and
// PreserveElements/PreserveAttributes are accepted without effect.
//
// Streaming readers parse through COXmlParser; DOM readers load through COXmlFileDocument. Both see
// only the kept elements, in the places and paths they would have had in a source without them.
#pragma once

#include "oxml/oxmlparseerrors.h"

#include <korv/file.h>
#include <xmltools/xmlattributes.h>
#include <xmltools/xmldocument.h>
#include <xmltools/xmlparser.h>

#include <utility>
#include <vector>

namespace OXml
{
enum TMarkupAction
{
    actionKeep = 0,   // delivered, without mc: attributes and attributes of ignorable namespaces
    actionSkip = 1,   // dropped with its subtree
    actionUnwrap = 2, // its tags dropped, its children in its place
};

class CMarkupPreprocessor : public virtual Korv::CFastObject
{
public:
    struct CElementState
    {
        std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> prefixes; // prefix -> URI
        std::vector<Korv::CUnicodeString> ignorable;
        std::vector<std::pair<Korv::CUnicodeString, Korv::CUnicodeString>> processContent; // URI, local name
        std::vector<Korv::CUnicodeString> mustUnderstand;
        bool holdsLists = false; // any of the three lists above is set
    };

    // Pushes the element's state and decides; a kept element loses its mc: attributes and those of
    // ignorable namespaces. The caller pops once for every push.
    TMarkupAction ProcessStartElement(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                                      CXMLAttributesBase& attributes);
    // The same decision with the attributes left as they are: `removed` receives, in rising order,
    // the indexes of those a kept element loses.
    TMarkupAction DecideStartElement(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                                     const CXMLAttributesBase& attributes, std::vector<int>& removed);
    void Pop();
    int GetDepth() const { return static_cast<int>(m_states.size()); }

private:
    void ReadDeclarations(CElementState& state, const CXMLAttributesBase& attributes);
    Korv::CUnicodeString ResolvePrefix(const Korv::CUnicodeString& prefix) const;
    TMarkupAction DecideElement(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName) const;
    bool IsIgnorable(const Korv::CUnicodeString& namespaceUri) const;

    std::vector<CElementState> m_states; // outermost first
    // With none, no namespace is ignorable nor must be understood: elements are kept as they are.
    int m_statesWithLists = 0;
    // The namespaces of the current element's attributes, by index; kept to spare allocations.
    std::vector<Korv::CUnicodeString> m_attributeUris;
};

// An mc: element's action: AlternateContent and Fallback unwrap, Choice is skipped.
TMarkupAction GetAlternateContentAction(const Korv::CUnicodeString& localName);

// Applies the rules in place to a document element (one without a parent element).
void PreprocessDocument(const CXMLElement& element);
void PreprocessDocument(const CXMLElement& element, CMarkupPreprocessor& preprocessor);

class CParserPreprocessor : public IXMLParserContentHandler, public virtual Korv::CFastObject
{
public:
    // The context the inner handler sees: the paths of the elements it was given.
    class CParsingContextWrapper : public IParsingContext, public virtual Korv::CFastObject
    {
    public:
        explicit CParsingContextWrapper(Korv::CUnicodeString path) : m_path(std::move(path)) {}
        void SetRealContext(IParsingContext* context);
        bool IsCurrentPath(const Korv::CUnicodeString& path) const override;
        bool IsRootLevel() const override;
        int GetProgress() const override;
        const Korv::CUnicodeString& GetPath() const { return m_path; }
        void Enter(const Korv::CUnicodeString& qualifiedName);
        void Leave(const Korv::CUnicodeString& qualifiedName);

    private:
        const IParsingContext& Real() const;

        Korv::CPtr<IParsingContext> m_real;
        Korv::CUnicodeString m_path;
    };

    CParserPreprocessor(IXMLParserContentHandler* inner, const CXMLNamespacesMap* map,
                        CMarkupPreprocessor* preprocessor, const Korv::CUnicodeString& startingPath);

    void SetParsingContext(IParsingContext* context) override;
    void StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override;
    void Characters(const Korv::CUnicodeString& text) override;
    void EndElement(const Korv::CUnicodeString& qualifiedName) override;
    void ProcessCollectedElement(const CXMLElement& element) override;
    void StartUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri,
                             CXMLAttributesBase& attributes, IElementParsingControl& control) override;
    void EndUnknownElement(const Korv::CUnicodeString& localName, const Korv::CUnicodeString& uri) override;
    void ProcessingInstruction(const Korv::CUnicodeString& target, const Korv::CUnicodeString& data) override;

private:
    void StartCore(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                   const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                   IElementParsingControl& control);
    void EndCore(const Korv::CUnicodeString& namespaceUri, const Korv::CUnicodeString& localName,
                 const Korv::CUnicodeString& qualifiedName);

    Korv::CPtr<IXMLParserContentHandler> m_inner;
    const CXMLNamespacesMap* m_map;
    Korv::CPtr<CMarkupPreprocessor> m_preprocessor;
    Korv::CPtr<CParsingContextWrapper> m_context;
    std::vector<bool> m_delivered;
    std::vector<int> m_removed; // StartCore's, kept to spare an allocation per element
};

// The parser of every streaming Office Open XML reader: markup compatibility in front of the
// handler, handler errors kept (see oxmlparseerrors.h).
class COXmlParser
{
public:
    COXmlParser(IXMLParserContentHandler* handler, const CXMLNamespacesMap* map);
    void Parse(Korv::CBaseFile& input);
    // Parses a part of an open package (oxml/packagefiles.h), or the file of the path when no
    // package holds it.
    void ParsePart(const Korv::CUnicodeString& path);

private:
    Korv::CPtr<CParserPreprocessor> m_first;
    const CXMLNamespacesMap* m_map;
};

// A part loaded as a DOM with markup compatibility applied once, when it is loaded. The part is
// read from its package (oxml/packagefiles.h), or from the file of the path when no package holds it.
class COXmlFileDocument : public CXMLBaseDocument
{
public:
    // A part that is not there raises the file-not-found exception, or with allowMissing leaves the
    // document empty; one that is there but does not load raises ERR_XML_ERROR.
    COXmlFileDocument(const Korv::CUnicodeString& path, const CXMLNamespacesMap* map, bool allowMissing);

    const Korv::CUnicodeString& GetPath() const { return m_path; }
    // Writes the document to its part as UTF-8.
    void Save();

private:
    Korv::CUnicodeString m_path;
};
} // namespace OXml
