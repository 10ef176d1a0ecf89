/*
 * Pulls plain text out of a document by streaming its main part through a content handler, without
 * building a tree. One entry point extracts that part from a zip archive and parses it directly;
 * the other parses a single XML file, where an outer handler looks for the part and passes its
 * content to the same text handler. Both end early by throwing a user exception out of a callback,
 * which ParseUntilLimit absorbs. The text gathered so far stays in the handler, so it is read only
 * after the parse returns.
 */
#include "docx/docxpreviewreader.h"

#include "general/simplepackage.h"
#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"
#include "oxml/oxmlparseerrors.h"

#include <korv/exception.h>
#include <korv/file.h>
#include <xmltools/xmlparser.h>

namespace OXml
{
namespace
{
constexpr const char16_t* lineEnd = u"\r\n";
// Compared exactly with pkg:name, which carries a leading slash, unlike the archive entry name
// used for the zip form.
constexpr const char16_t* mainPartName = u"/word/document.xml";

class CDocxMainPartPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    explicit CDocxMainPartPreviewHandler(int limit) : m_limit(limit) {}

    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        IParsingContext* context = GetParsingContext();
        if (context->IsCurrentPath(u"w:r"))
        {
            Korv::CUnicodeString type;
            if (name == u"w:br")
            {
                // A break without a type is a text-wrapping one by default; page and column breaks
                // add nothing.
                if (!attributes.FindAttribute(u"w:type", type) || type == u"textWrapping")
                    Append(lineEnd);
            }
            else if (name == u"w:cr")
                Append(lineEnd);
            else if (name == u"w:tab")
                Append(u"\t");
        }
        else if (context->IsCurrentPath(u"w:p/w:pPr/w:rPr"))
        {
            // This w:del marks the paragraph's own end as deleted, not its text. The flag has to
            // last until the matching w:p ends.
            if (name == u"w:del")
                m_markDeleted = true;
        }
        else if (name == u"w:txbxContent")
            control.SetSkipElement(true);
    }
    void Characters(const Korv::CUnicodeString& text) override
    {
        if (GetParsingContext()->IsCurrentPath(u"w:t"))
            Append(text);
    }
    void EndElement(const Korv::CUnicodeString& name) override
    {
        if (name == u"w:p")
        {
            // A deleted mark joins the paragraph to the next one: "A" with a deleted mark, then
            // "B", gives "AB" and one line end.
            if (!m_markDeleted)
                Append(lineEnd);
            m_markDeleted = false;
        }
        else if (name == u"w:tr")
            Append(lineEnd);
    }
    Korv::CUnicodeString GetText() const
    {
        // Append checks the length only after adding, so the text can overshoot: with limit 5,
        // "abc" then "defg" holds 7 characters and is cut to "abcde". A negative limit means no
        // limit.
        if (m_limit >= 0 && m_text.Length() > m_limit)
            return m_text.Left(m_limit);
        return m_text;
    }

private:
    void Append(const Korv::CUnicodeString& text)
    {
        m_text += text;
        if (m_limit >= 0 && m_text.Length() >= m_limit)
            Korv::ThrowUserException();
    }

    int m_limit;
    Korv::CUnicodeString m_text;
    bool m_markDeleted = false;
};

// Hands the main part's subtree to the inner handler and stops the parse after it.
class CDocxXmlPreviewHandler : public CXMLParserDefaultContentHandler
{
public:
    explicit CDocxXmlPreviewHandler(CDocxMainPartPreviewHandler* inner) : m_inner(inner)
    {
        if (!inner)
            KORV_INTERNAL_ERROR();
    }
    void StartElement(const Korv::CUnicodeString& name, CXMLAttributesBase& attributes,
                      IElementParsingControl& control) override
    {
        // The main part has been handed over, so the next element seen here ends the parse and
        // later parts are not read.
        if (m_done)
            Korv::ThrowUserException();
        if (!(name == u"pkg:part"))
            return;
        const Korv::CUnicodeString partName = attributes.GetRequiredValue(u"pkg:name");
        if (partName == mainPartName)
        {
            control.SetChildHandler(m_inner.Get());
            m_done = true;
        }
        else
            control.SetSkipElement(true);
    }

private:
    Korv::CPtr<CDocxMainPartPreviewHandler> m_inner;
    bool m_done = false;
};

// Reaching the limit is no failure.
void ParseUntilLimit(IXMLParserContentHandler* handler, const CXMLNamespacesMap* map, const Korv::CUnicodeString& path)
{
    Korv::CFile input(path, Korv::CFile::modeReadShared);
    try
    {
        ParseKeepingErrors(handler, map, input);
    }
    catch (const Korv::CUserException&)
    {
    }
}
} // namespace

Korv::CUnicodeString ReadDocxPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    Quillex::CSimplePackage package(path);
    const Korv::CUnicodeString part = package.ExtractEntry(u"word/document.xml");
    CheckFileData(!part.IsEmpty());
    Korv::CPtr<CDocxMainPartPreviewHandler> handler(new CDocxMainPartPreviewHandler(maxLength));
    ParseUntilLimit(handler.Get(), WordprocessingMLNamespaces, part);
    return handler->GetText();
}

Korv::CUnicodeString ReadDocxXmlPreviewText(const Korv::CUnicodeString& path, int maxLength)
{
    Korv::CPtr<CDocxMainPartPreviewHandler> inner(new CDocxMainPartPreviewHandler(maxLength));
    Korv::CPtr<CDocxXmlPreviewHandler> outer(new CDocxXmlPreviewHandler(inner.Get()));
    ParseUntilLimit(outer.Get(), FlatPackageRelationshipsNamespaces, path);
    return inner->GetText();
}
} // namespace OXml
