#include "word/wordforeignstories.h"

#include "general/storage.h"
#include "general/storagefunctions.h"
#include "general/texttoolsformats.h"
#include "word/commentproperties.h"
#include "word/footnoteanchor.h"

#include <text/block.h>
#include <text/body.h>
#include <text/document.h>
#include <text/position.h>

#include <korv/exception.h>

#include <cstdio>

namespace Quillex
{
const std::array<const char16_t*, wordReferenceMarkCount> wordReferenceMarkNames = {
    footnoteAnchorClassName, endnoteAnchorAttributeName, commentAnchorAttributeName,
    docxStoryTypeAttributeName};

namespace
{
int KindOfWordPart(int partKind)
{
    switch (partKind)
    {
    case wordPartFootnote:
        return wordStoryFootnote;
    case wordPartEndnote:
        return wordStoryEndnote;
    case wordPartComment:
        return wordStoryComment;
    default:
        return wordStoryNone;
    }
}

int KindOfDocxStory(int story)
{
    switch (story)
    {
    case docxFootnote:
        return wordStoryFootnote;
    case docxEndnote:
        return wordStoryEndnote;
    case docxComment:
        return wordStoryComment;
    default:
        return wordStoryNone;
    }
}

int DocxStoryOfKind(int kind)
{
    return kind == wordStoryFootnote ? docxFootnote : kind == wordStoryEndnote ? docxEndnote : docxComment;
}

// Only a CIntStorage counts: a body that keeps another object under the name holds no story.
bool StoredInt(Text::IAttributedObject* object, const char16_t* name, int& value)
{
    auto* stored = dynamic_cast<CIntStorage*>(object->GetAttribute(name));
    if (!stored)
        return false;
    value = stored->value;
    return true;
}
} // namespace

bool ReadWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, std::size_t place,
                           CWordStoryMark& mark)
{
    if (!document || !at || place >= wordReferenceMarkCount)
        KORV_INTERNAL_ERROR();
    const char16_t* name = wordReferenceMarkNames[place];
    switch (place)
    {
    case 0:
    case 1:
        if (auto* anchor = dynamic_cast<CFootnoteAnchor*>(document->GetObjectAttribute(name, at)))
        {
            mark = {wordMarksWord, place == 0 ? wordStoryFootnote : wordStoryEndnote,
                    anchor->GetNoteNumber()};
            return true;
        }
        return false;
    case 2:
        if (int index = 0; TryGetIntStorageAt(at, name, index))
        {
            mark = {wordMarksWord, wordStoryComment, index};
            return true;
        }
        return false;
    default:
        if (int story = 0, id = 0; TryGetIntStorageAt(at, name, story) &&
                                   TryGetIntStorageAt(at, docxNoteIdAttributeName, id) &&
                                   KindOfDocxStory(story) != wordStoryNone)
        {
            mark = {wordMarksDocx, KindOfDocxStory(story), id};
            return true;
        }
        return false;
    }
}

bool ReadFirstWordReferenceMark(Text::ITextDocument* document, Text::ITextPosition* at, CWordStoryMark& mark)
{
    for (std::size_t place = 0; place < wordReferenceMarkCount; ++place)
        if (ReadWordReferenceMark(document, at, place, mark))
            return true;
    return false;
}

bool ReadWordStoryBodyMark(Text::IAuxBody* body, CWordStoryMark& mark)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    for (const char16_t* name : {auxPartStorageClassName, commentPartAttributeName})
        if (auto* part = dynamic_cast<CAuxPartStorage*>(body->GetAttribute(name)))
            if (const int kind = KindOfWordPart(part->GetPartKind()); kind != wordStoryNone)
            {
                mark = {wordMarksWord, kind, part->GetIndex()};
                return true;
            }
    int story = 0, id = 0;
    if (StoredInt(body, docxStoryTypeAttributeName, story) && StoredInt(body, docxNoteIdAttributeName, id) &&
        KindOfDocxStory(story) != wordStoryNone)
    {
        mark = {wordMarksDocx, KindOfDocxStory(story), id};
        return true;
    }
    return false;
}

int GetWordHeaderFooterSlot(Text::IAuxBody* body)
{
    constexpr int slots = 6;
    if (!body)
        return -1;
    if (int slot = -1; TryGetIntAttribute(body, headerFooterSlotAttributeName, slot))
        return slot >= 0 && slot < slots ? slot : -1;
    return GetDocxHeaderFooterSlot(body);
}

Korv::CUnicodeString FormatWordDateTime(long long value)
{
    const auto dttm = static_cast<unsigned long>(value);
    const unsigned minute = dttm & 0x3F, hour = (dttm >> 6) & 0x1F, day = (dttm >> 11) & 0x1F,
                   month = (dttm >> 16) & 0xF, year = 1900 + ((dttm >> 20) & 0x1FF);
    if (value <= 0 || day < 1 || month < 1 || month > 12 || hour > 23 || minute > 59)
        return {};
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:00", year, month, day, hour, minute);
    return Korv::CUnicodeString::FromUtf8(text);
}

CWordStoryFinder::CWordStoryFinder(Text::ITextDocument* document)
    : m_document(document), m_notes(document->GetBody(), auxPartStorageClassName),
      m_comments(CAuxPartIndex::Comments(document, commentPartAttributeName)), m_docxStories(document)
{
}

CWordStoryFinder::~CWordStoryFinder() = default;

CWordStory CWordStoryFinder::FindReference(Text::ITextPosition* at, unsigned finding) const
{
    for (std::size_t place = finding & findWordNotes ? 0 : 2; place < wordReferenceMarkCount; ++place)
    {
        CWordStoryMark mark;
        if (!ReadWordReferenceMark(m_document.Get(), at, place, mark))
            continue;
        if (mark.family == wordMarksDocx)
            return {mark, m_docxStories.Find(DocxStoryOfKind(mark.kind), mark.index)};
        if (mark.kind == wordStoryComment)
        {
            Text::IAuxBody* body = m_comments.Find(mark.index, wordPartComment);
            if (!body && (finding & findDocComments))
                body = m_notes.Find(mark.index, wordPartComment);
            return {mark, body};
        }
        if (Text::IAuxBody* body =
                m_notes.Find(mark.index, mark.kind == wordStoryFootnote ? wordPartFootnote : wordPartEndnote))
            return {mark, body};
    }
    return {};
}

void CWordStoryFinder::GetCommentProperties(Text::IAuxBody* body, Korv::CUnicodeString& author,
                                            Korv::CUnicodeString& date)
{
    if (!body)
        KORV_INTERNAL_ERROR();
    if (!m_readerMade)
    {
        m_readerMade = true;
        m_docxComments =
            Korv::DynamicCast<IKeptCommentReader>(Korv::DoCreateObject(docxCommentReaderClassName));
    }
    // What the RTF import kept (or another import's author), else what the kept DOCX package has.
    author = GetCommentPropertyText(body, u"atnauthor");
    date.Empty();
    if (long long dttm = 0; GetCommentPropertyText(body, u"atndate").Value(dttm))
        date = FormatWordDateTime(dttm);
    int id = 0;
    if (!author.IsEmpty() || !TryGetStoredValue(body, docxNoteIdAttributeName, id) || !m_docxComments)
        return;
    m_docxComments->Read(m_document.Get(), body, author, date);
}
} // namespace Quillex
