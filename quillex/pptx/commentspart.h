// A slide's comments part: its p:cm elements in document order, read and rewritten in place.
#pragma once

#include "oxml/oxmlmarkuppreprocessor.h"

#include <korv/array.h>
#include <korv/string.h>

namespace OXml
{
class CCommentsPart
{
public:
    // A missing file is the file error; a root other than p:cmLst is "ERR_QLX_FILE_CORRUPT".
    explicit CCommentsPart(const Korv::CUnicodeString& path);

    const Korv::CUnicodeString& GetPath() const { return m_document.GetPath(); }
    int GetCount() const { return m_comments.GetSize(); }
    // The text of the comment's p:text ("ERR_XML_ERROR" when it has none). An index outside the
    // count is an internal error, here and below.
    Korv::CUnicodeString GetCommentText(int index) const;
    // Characters XML cannot carry are left out.
    void SetCommentText(int index, const Korv::CUnicodeString& text);
    void Save();

private:
    const CXMLElement& At(int index) const;

    COXmlFileDocument m_document;
    Korv::CArray<CXMLElement> m_comments;
};
} // namespace OXml
