#include "odf/odfforeignstories.h"

#include "docx/docxnotespart.h"
#include "docx/docxpackage.h"
#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "odf/elementdata.h"
#include "odf/odfnamespaces.h"
#include "rtf/rtfnotereaders.h"
#include "rtf/rtfstorage.h"
#include "word/footnoteanchor.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>
#include <korv/file.h>

#include <cstdio>
#include <string>

namespace Odf
{
using Korv::CUnicodeString;

const char16_t* const foreignReferenceMarks[foreignReferenceMarkCount] = {
    Quillex::footnoteAnchorClassName, Quillex::endnoteAnchorAttributeName, Quillex::commentAnchorAttributeName,
    Quillex::docxStoryTypeAttributeName};

namespace
{
constexpr const char16_t* docxPackageAttributeName = u"ZVK.Qlx.Docx.Package";

// A Word date and time (minutes, hours, day, month and years since 1900 in bit fields) as ISO 8601;
// empty for a value that names no date.
CUnicodeString FormatWordDateTime(long long value)
{
    const auto dttm = static_cast<unsigned long>(value);
    const unsigned minute = dttm & 0x3F, hour = (dttm >> 6) & 0x1F, day = (dttm >> 11) & 0x1F,
                   month = (dttm >> 16) & 0xF, year = 1900 + ((dttm >> 20) & 0x1FF);
    if (value <= 0 || day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:00", year, month, day, hour, minute);
    return CUnicodeString::FromUtf8(text);
}

CUnicodeString Roman(int number)
{
    static constexpr std::pair<int, const char16_t*> digits[] = {
        {1000, u"m"}, {900, u"cm"}, {500, u"d"}, {400, u"cd"}, {100, u"c"}, {90, u"xc"}, {50, u"l"},
        {40, u"xl"},  {10, u"x"},   {9, u"ix"},  {5, u"v"},    {4, u"iv"},  {1, u"i"}};
    CUnicodeString text;
    for (const auto& [value, digit] : digits)
        for (; number >= value; number -= value)
            text += digit;
    return text;
}
} // namespace

struct COdfForeignStories::CDocxComments
{
    std::unique_ptr<OXml::CDocxPackage> package; // null when the document keeps none
};

COdfForeignStories::COdfForeignStories(Text::ITextDocument* document)
    : m_document(document), m_notes(document->GetBody(), Quillex::auxPartStorageClassName),
      m_rtfComments(Quillex::CAuxPartIndex::Comments(document, Quillex::commentPartAttributeName)), m_docxStories(document)
{
}

COdfForeignStories::~COdfForeignStories() = default;

CForeignReference COdfForeignStories::FindReference(Text::ITextPosition* at) const
{
    if (!at)
        KORV_INTERNAL_ERROR();
    // Content kept from an OpenDocument source is written from its own element.
    if (m_document->GetObjectAttribute(auxIdAttributeName, at))
        return {};
    for (const auto& [name, kind, partKind] :
         {std::tuple{Quillex::footnoteAnchorClassName, foreignFootnote, Quillex::wordPartFootnote},
          std::tuple{Quillex::endnoteAnchorAttributeName, foreignEndnote, Quillex::wordPartEndnote}})
        if (auto* anchor = dynamic_cast<Quillex::CFootnoteAnchor*>(m_document->GetObjectAttribute(name, at)))
            if (Text::IAuxBody* body = m_notes.Find(anchor->GetNoteNumber(), partKind))
                return {kind, body};
    if (int index = 0; Quillex::TryGetIntStorageAt(at, Quillex::commentAnchorAttributeName, index))
    {
        Text::IAuxBody* body = m_rtfComments.Find(index, Quillex::wordPartComment);
        // The .doc importer marks its comments as it marks its notes.
        if (!body)
            body = m_notes.Find(index, Quillex::wordPartComment);
        return body ? CForeignReference{foreignComment, body} : CForeignReference{};
    }
    int story = 0, id = 0;
    if (!Quillex::TryGetIntStorageAt(at, Quillex::docxStoryTypeAttributeName, story) ||
        !Quillex::TryGetIntStorageAt(at, Quillex::docxNoteIdAttributeName, id))
        return {};
    const int kind = story == Quillex::docxFootnote  ? foreignFootnote
                     : story == Quillex::docxEndnote ? foreignEndnote
                     : story == Quillex::docxComment ? foreignComment
                                                     : foreignNone;
    Text::IAuxBody* body = kind == foreignNone ? nullptr : m_docxStories.Find(story, id);
    return body ? CForeignReference{kind, body} : CForeignReference{};
}

CUnicodeString COdfForeignStories::NextCitation(int kind)
{
    if (kind == foreignFootnote)
        return Korv::UnicodeStr(++m_footnotes);
    if (kind == foreignEndnote)
        return Roman(++m_endnotes);
    KORV_INTERNAL_ERROR();
}

bool COdfForeignStories::BeginStory(Text::IAuxBody* body)
{
    constexpr size_t maxNesting = 8;
    if (!body)
        KORV_INTERNAL_ERROR();
    return m_open.size() < maxNesting && m_open.insert(body).second;
}

void COdfForeignStories::EndStory(Text::IAuxBody* body)
{
    m_open.erase(body);
}

void COdfForeignStories::GetCommentProperties(Text::IAuxBody* body, CUnicodeString& author, CUnicodeString& date)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    author = Rtf::GetCommentPropertyText(body, u"atnauthor");
    date.Empty();
    if (long long dttm = 0; Rtf::GetCommentPropertyText(body, u"atndate").Value(dttm))
        date = FormatWordDateTime(dttm);
    int id = 0;
    if (!author.IsEmpty() || !Quillex::TryGetStoredValue(body, Quillex::docxNoteIdAttributeName, id))
        return;
    if (!m_docxComments)
    {
        // The DOCX importer keeps a comment's author and date in the comments part of its package.
        m_docxComments = std::make_unique<CDocxComments>();
        if (auto* kept = dynamic_cast<Quillex::CFileStorage*>(m_document->GetAttribute(docxPackageAttributeName)))
            m_docxComments->package = std::make_unique<OXml::CDocxPackage>(kept->bytes.Data(),
                                                                           static_cast<size_t>(kept->bytes.GetSize()));
    }
    OXml::CDocxNotesPart* comments = m_docxComments->package ? m_docxComments->package->GetCommentsPart() : nullptr;
    if (const CXMLElement item = comments ? comments->GetItem(id) : CXMLElement(); !item.IsEmpty())
    {
        item.FindAttribute(u"w:author", author);
        item.FindAttribute(u"w:date", date);
    }
}

COdfForeignStories::CHeaderFooterSlots COdfForeignStories::FindHeadersFooters() const
{
    CHeaderFooterSlots slots{};
    auto collect = [&](Text::IBlock* holder) {
        bool found = false;
        for (int i = 0; i < holder->GetAuxBodyCount(); ++i)
        {
            Text::IAuxBody* aux = holder->GetAuxBody(i);
            if (!aux || !aux->GetFirstChild() || aux->GetAttribute(auxIdAttributeName))
                continue;
            int slot = -1;
            if (!Quillex::TryGetIntAttribute(aux, Quillex::headerFooterSlotAttributeName, slot))
                slot = Quillex::GetDocxHeaderFooterSlot(aux);
            if (slot < 0 || slot >= static_cast<int>(slots.size()) || slots[static_cast<size_t>(slot)])
                continue;
            slots[static_cast<size_t>(slot)] = aux;
            found = true;
        }
        return found;
    };
    Text::IBody* body = m_document->GetBody();
    for (Text::IBlock* section = body->GetFirstChild(); section; section = section->GetNext())
        if (collect(section))
            return slots;
    collect(body);
    return slots;
}
} // namespace Odf
