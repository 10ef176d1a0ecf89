#include "rtf/rtfbookmarkreader.h"

#include "general/rangedexport.h"
#include "rtf/rtfparser.h"
#include "rtf/rtfstorage.h"
#include "word/wordstorages.h"

#include <text/document.h>
#include <text/paragraph.h>
#include <text/position.h>

namespace Rtf
{
namespace
{
const CHandlerKey textKey(ET_Text);
const CHandlerKey groupEnd(ET_GroupEndAtDepth);

// The start's paragraph may have been dropped since, with an unfinished table.
bool IsStillInDocument(const Quillex::CBlockOffset& start, const Quillex::CWordTextTreeGenerator& generator)
{
    return start.GetParagraph() && start.GetParagraph()->GetDocument() == generator.GetDocument();
}
} // namespace

void CBookmarksReader::RegisterHandlers(CParser& parser)
{
    for (const char16_t* word : {u"bkmkstart", u"protstart", u"atrfstart"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CBookmarksReader::OnMarkStart);
    for (const char16_t* word : {u"bkmkend", u"protend", u"atrfend"})
        parser.AddHandler(CHandlerKey::Word(word), this, &CBookmarksReader::OnMarkEnd);
}

void CBookmarksReader::BeginName(CParser& parser, const Korv::CUnicodeString& prefix)
{
    parser.OverrideHandlers(textKey);
    parser.AddHandler(textKey, this, &CBookmarksReader::OnMarkNameText);
    m_name.Empty();
    m_prefix = prefix;
}

void CBookmarksReader::EndName(CParser& parser)
{
    parser.RemoveHandler(textKey, this, &CBookmarksReader::OnMarkNameText);
    parser.RestoreHandlers(textKey);
}

void CBookmarksReader::OnMarkStart(const CHandlerKey& event, CParser& parser)
{
    parser.AddHandler(groupEnd, this, &CBookmarksReader::OnMarkStartEnd);
    BeginName(parser, event.keyword.Left(event.keyword.Length() - 5)); // without "start"
}

void CBookmarksReader::OnMarkEnd(const CHandlerKey& event, CParser& parser)
{
    parser.AddHandler(groupEnd, this, &CBookmarksReader::OnMarkEndEnd);
    BeginName(parser, event.keyword.Left(event.keyword.Length() - 3)); // without "end"
}

void CBookmarksReader::OnMarkNameText(const CHandlerKey& event, CParser&)
{
    m_name += event.keyword;
}

void CBookmarksReader::OnMarkStartEnd(const CHandlerKey&, CParser& parser)
{
    EndName(parser);
    const Korv::CUnicodeString key = m_prefix + m_name;
    if (m_finished.Contains(key))
        return;
    Quillex::CBlockOffset start;
    m_generator.GetCurrentOffset(start);
    // Before any paragraph there is no place to start at.
    if (!start.GetParagraph())
        return;
    m_open.SetAt(key, start);
}

Korv::CPtr<Text::ITextRange> CBookmarksReader::MakeRange(const Quillex::CBlockOffset& from, CParser& parser)
{
    Text::ITextDocument* document = m_generator.GetDocument();
    Korv::CPtr<Text::ITextPosition> start = from.CreatePosition();
    Quillex::CBlockOffset at;
    m_generator.GetCurrentOffset(at);
    Korv::CPtr<Text::ITextPosition> end = at.CreatePosition();
    if (start->IsEqual(end.Get()))
    {
        if (start->GetOffset() > 0)
            start = document->CreateMovedPosition(start.Get(), -1);
        else
        {
            // An empty mark covers one object character.
            parser.Dispatch(CHandlerKey(ET_Text, Text::objectReplacementText));
            m_generator.GetCurrentOffset(at);
            end = at.CreatePosition();
            if (start->IsEqual(end.Get()))
                return nullptr;
        }
    }
    return document->CreateRange(start.Get(), end.Get());
}

void CBookmarksReader::OnMarkEndEnd(const CHandlerKey&, CParser& parser)
{
    EndName(parser);
    const Korv::CUnicodeString key = m_prefix + m_name;
    const Quillex::CBlockOffset* open = m_open.FindValue(key);
    if (m_name.IsEmpty() || !open)
        return;
    const Quillex::CBlockOffset start = *open;
    Korv::CPtr<Text::ITextRange> range;
    if (IsStillInDocument(start, m_generator))
        range = MakeRange(start, parser);
    if (range)
    {
        Text::ITextDocument* document = m_generator.GetDocument();
        if (m_prefix != u"bkmk")
            document->AddObjectAttribute(Quillex::rangedAttributeName,
                                         Korv::CPtr<CBookmarkStorage>(new CBookmarkStorage(m_name, m_prefix)).Get(),
                                         range->GetStart(), range->GetEnd());
        else if (m_name[0] == u'_')
            document->AddObjectAttribute(Quillex::rangedAttributeName,
                                         Korv::CPtr<Quillex::CHiddenBookmark>(new Quillex::CHiddenBookmark(m_name)).Get(),
                                         range->GetStart(), range->GetEnd());
        else
            document->CreateBookmark(range->GetStart(), range->GetEnd(), m_name);
    }
    m_finished.SetAt(key, true);
    m_open.RemoveKey(key);
}

void CXmlTagsReader::RegisterHandlers(CParser& parser)
{
    parser.AddHandler(CHandlerKey::Word(u"xmlopen"), this, &CXmlTagsReader::OnXmlOpen);
    parser.AddHandler(CHandlerKey::Word(u"xmlclose"), this, &CXmlTagsReader::OnXmlClose);
}

void CXmlTagsReader::OnXmlOpen(const CHandlerKey&, CParser& parser)
{
    // The tag's name, namespace and attributes are kept only as the group's source.
    const int from = parser.GetPosition();
    parser.SkipGroup();
    COpenTag tag;
    m_generator.GetCurrentOffset(tag.start);
    tag.record.name = u"xmlopen";
    tag.record.ignorable = true;
    parser.CopySource(from, parser.GetPosition(), tag.record.text);
    m_open.Add(std::move(tag));
}

void CXmlTagsReader::OnXmlClose(const CHandlerKey&, CParser& parser)
{
    if (m_open.IsEmpty())
        return;
    const Quillex::CBlockOffset from = m_open.Last().start;
    if (!IsStillInDocument(from, m_generator))
    {
        m_open.RemoveAt(m_open.GetSize() - 1);
        return;
    }
    Korv::CPtr<Text::ITextPosition> start = from.CreatePosition();
    Quillex::CBlockOffset at;
    m_generator.GetCurrentOffset(at);
    Korv::CPtr<Text::ITextPosition> end = at.CreatePosition();
    if (start->IsEqual(end.Get()))
    {
        // An empty tag covers one object character.
        parser.Dispatch(CHandlerKey(ET_Text, Text::objectReplacementText));
        m_generator.GetCurrentOffset(at);
        end = at.CreatePosition();
        if (start->IsEqual(end.Get()))
            return;
    }
    Korv::CPtr<CDestinationStorage> storage(new CDestinationStorage(m_open.Last().record));
    m_open.RemoveAt(m_open.GetSize() - 1);
    m_generator.GetDocument()->AddObjectAttribute(Quillex::rangedAttributeName, storage.Get(), start.Get(),
                                                  end.Get());
}
} // namespace Rtf
