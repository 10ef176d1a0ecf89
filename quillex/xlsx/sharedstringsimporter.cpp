/*
 * Reads the shared strings into paragraphs and hands them out to cells by index. StartElement
 * appends a paragraph to m_strings for each si, so an index is the si's place in the part;
 * CopyString reads a paragraph's pieces at first use, keeps them in m_pieces and appends them to
 * the target.
 */
#include "xlsx/sharedstringsimporter.h"

#include "general/progresscallbacks.h"
#include "general/texttools.h"
#include "oxml/oxmlcommon.h"
#include "xlsx/textimporter.h"
#include "xlsx/xlsxtools.h"

#include <text/body.h>
#include <text/document.h>
#include <text/paragraph.h>

#include <korv/exception.h>

#include <algorithm>

namespace OXml
{
CSharedStringsImporter::CSharedStringsImporter(const CXlsxStyles& styles, IProgressCallback* progress)
    : m_styles(styles), m_progress(progress)
{
    m_document = Korv::CreateObject<Text::ITextDocument>(u"ZVK.Text.TextDocument");
    if (!m_document || !m_document->GetBody())
        KORV_INTERNAL_ERROR();
}

void CSharedStringsImporter::StartElement(const Korv::CUnicodeString& qualifiedName, CXMLAttributesBase& attributes,
                                          IElementParsingControl& control)
{
    if (qualifiedName == u"sst")
    {
        // uniqueCount is a hint for reserving: a missing, unreadable or non-positive one is passed
        // over, and the vector grows with the si elements really found.
        int count = 0;
        if (attributes.GetValueOrDefault(u"uniqueCount", u"").Value(count) && count > 0)
            m_strings.reserve(static_cast<size_t>(std::min(count, maxReservedStrings)));
    }
    else if (qualifiedName == u"si")
    {
        Korv::CPtr<Text::IParagraph> paragraph = Quillex::CreateChildParagraph(u"ZVK.Text.Paragraph", m_document->GetBody());
        control.SetChildHandler(new CTextImporter(m_styles, paragraph.Get()));
        m_strings.push_back(paragraph);
    }
    IParsingContext* context = GetParsingContext();
    if (!context)
        KORV_INTERNAL_ERROR();
    QlxUtils::CProgressStage::Report(m_progress, context->GetProgress());
}

void CSharedStringsImporter::CopyString(int index, Text::IParagraph* target) const
{
    if (!target)
        KORV_INTERNAL_ERROR();
    CheckFileData(index >= 0 && index < GetCount());
    // Sized on demand, since strings may have been added after the last call. An empty string also
    // ends up with an engaged optional, so it is not read back again.
    if (m_pieces.size() != m_strings.size())
        m_pieces.resize(m_strings.size());
    std::optional<std::vector<CRichTextPiece>>& pieces = m_pieces[static_cast<size_t>(index)];
    if (!pieces)
        pieces = ReadRichTextPieces(m_strings[static_cast<size_t>(index)].Get());
    AppendRichTextPieces(*pieces, target);
}
} // namespace OXml
