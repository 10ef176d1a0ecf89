/*
 * Loads the part once and keeps its p:cm elements, through which texts are read and changed in the
 * loaded document; Save then writes that document out. A changed text reaches the file no earlier
 * than Save.
 */
#include "pptx/commentspart.h"

#include "oxml/oxmlcommon.h"
#include "oxml/oxmlnamespaces.h"

#include <korv/exception.h>

namespace OXml
{
CCommentsPart::CCommentsPart(const Korv::CUnicodeString& path) : m_document(path, PresentationMLNamespaces, false)
{
    const CXMLElement root = m_document.GetRoot();
    CheckFileData(!root.IsEmpty() && root.GetName() == u"p:cmLst");
    root.FindChildren(u"p:cm", m_comments);
}

const CXMLElement& CCommentsPart::At(int index) const
{
    // With two comments, 0 and 1 pass; -1 and 2 fail.
    if (index < 0 || index >= m_comments.GetSize())
        KORV_INTERNAL_ERROR();
    return m_comments[index];
}

Korv::CUnicodeString CCommentsPart::GetCommentText(int index) const
{
    return At(index).GetChild(u"p:text").GetText();
}

void CCommentsPart::SetCommentText(int index, const Korv::CUnicodeString& text)
{
    At(index).GetChild(u"p:text").SetText(text);
}

void CCommentsPart::Save()
{
    m_document.Save();
}
} // namespace OXml
