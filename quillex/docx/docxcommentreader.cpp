/*
 * Fills a comment's author, initials and date from the comments part of a DOCX package kept as
 * bytes in an attribute of the text document. The note id stored on the body selects the item. The
 * opened package is held between calls and replaced when a call brings another document.
 */
#include "docx/docxcommentreader.h"

#include "docx/docxnotespart.h"
#include "docx/docxpackage.h"
#include "general/storage.h"
#include "general/storagefunctions.h"

#include <text/body.h>
#include <text/document.h>

#include <korv/exception.h>

#include <typeinfo>

namespace OXml
{
namespace
{
// Where the DOCX importer keeps the source package.
} // namespace

CDocxCommentReader::CDocxCommentReader() = default;
CDocxCommentReader::~CDocxCommentReader() = default;

void CDocxCommentReader::Read(Text::ITextDocument* document, Text::IAuxBody* body,
                              Quillex::CCommentProperties& properties)
{
    if (!document || !body)
        KORV_INTERNAL_ERROR();
    int id = 0;
    if (!Quillex::TryGetStoredValue(body, Quillex::docxNoteIdAttributeName, id))
        return;
    // Documents are told apart by address. The address is recorded even when no package is found,
    // so that search is not repeated.
    if (m_opened != document)
    {
        // Dropped first, so a document without a package never gets the previous one's comments.
        m_package.reset();
        m_opened = document;
        if (auto* kept = dynamic_cast<Quillex::CFileStorage*>(document->GetAttribute(docxPackageAttributeName)))
            m_package = std::make_unique<CDocxPackage>(kept->bytes.Data(),
                                                       static_cast<size_t>(kept->bytes.GetSize()));
    }
    CDocxNotesPart* comments = m_package ? m_package->GetCommentsPart() : nullptr;
    if (const CXMLElement item = comments ? comments->GetItem(id) : CXMLElement(); !item.IsEmpty())
    {
        item.FindAttribute(u"w:author", properties.author);
        item.FindAttribute(u"w:initials", properties.initials);
        item.FindAttribute(u"w:date", properties.date);
    }
}

void RegisterDocxCommentReader()
{
    Korv::RegisterClass<CDocxCommentReader>(Quillex::docxCommentReaderClassName);
}

void UnregisterDocxCommentReader()
{
    Korv::UnregisterCreateObjectFunction(typeid(CDocxCommentReader));
}
} // namespace OXml
